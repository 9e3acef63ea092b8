// The list dialog from template 163 of the sample installation's resource
// library: its rows and width, where it opens, its painting, and how it
// closes (OK only for a click that picks a row).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "commctrl/commctrl.h"
#include "dialogs/dialog.h"
#include "display/CQVListDialog.h"
#include "gdi/font.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CFrameWnd.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// The literal is split after \xE9 because a hex escape takes in the hex digits that follow, so the
// d of "dia" would otherwise become part of it.
const char kVorna[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\";

// The sample installation lies under QV_BINARY_DIR, or under the current directory when the
// variable is not set.
fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

class CPlainFrame : public CFrameWnd {
 protected:
  // MFC's frame deletes itself here. This one is a member of the fixture, so the empty body keeps
  // DestroyWindow in TearDown from deleting an object that is not on the heap.
  void PostNcDestroy() override {}
};

class ListDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    fs::copy_file(Sample() / "registry.reg", prefix->path() / "registry.reg");
    for (const std::string& part : {std::string(kVorna) + "DATA\\GUI\\skins", std::string(kVorna) + "RES"}) {
      const fs::path to = prefix->host(part);
      fs::create_directories(to.parent_path());
      // The source is the target's path relative to the prefix, so the sample must have the same
      // folder layout as the prefix. Only the parent folder is made beforehand; the recursive copy
      // creates the last one.
      fs::copy(Sample() / fs::relative(to, prefix->path()), to, fs::copy_options::recursive);
    }
    clock = std::make_unique<qv::testkit::VirtualClock>();
    ASSERT_TRUE(qv::dialogs::register_classes());
    ASSERT_TRUE(RegisterCommonMessages());
    CoInitialize(nullptr);
    resources = LoadLibraryA((std::string(kVorna) + "RES\\QVExplorerVorna2_Res040c.dll").c_str());
    ASSERT_NE(resources, nullptr);
    // MFC looks up templates and strings through this handle. TearDown sets it back to null before
    // it frees the library, so it does not go on naming an unloaded module.
    AfxSetResourceHandle(resources);
    skin = std::make_unique<CQVSkin>(CString(kVorna) + "DATA\\GUI\\skins\\d\xE9" "faut");
    ASSERT_TRUE(frame.Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400)));
  }
  void TearDown() override {
    // The hook goes first: its steps hold references to locals of the test body, which no longer
    // exist at this point.
    qv::testkit::on_modal_idle(nullptr);
    // TearDown also runs after a failed assertion in SetUp, when the frame may have no window yet.
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    qv::testkit::run_until_idle();
    CWnd::DeleteTempMap();
    skin.reset();
    AfxSetResourceHandle(nullptr);
    if (resources) FreeLibrary(resources);
    CoUninitialize();
    clock.reset();
    prefix.reset();
    qv::gdi::set_test_font(false);
  }
  // Steps run one per idle turn of the dialog's modal loop.
  void Script(std::vector<std::function<void()>> steps) {
    // The steps and the index live in shared pointers because the hook runs after Script has
    // returned, and copies of the lambda must advance the same index.
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    qv::testkit::on_modal_idle([shared, at] {
      // The index moves on before the step runs, so a nested idle turn gets the next step and not
      // the same one again. After the last step the hook does nothing, so one of the steps must
      // close the dialog.
      if (*at < shared->size()) (*shared)[(*at)++]();
    });
  }
  // A point of a row of the dialog's list, in screen coordinates.
  static POINT RowPoint(CQVListDialog& dialog, int row) {
    CQVCheckList& list = dialog.GetList();
    const RECT* r = list.GetRowRect(row);
    EXPECT_NE(r, nullptr);
    // EXPECT_NE does not stop the function, so a row without a rectangle gives the point 0,0
    // instead of a null dereference.
    return qv::testkit::client_point(list.GetSafeHwnd(), r ? r->left + 20 : 0, r ? (r->top + r->bottom) / 2 : 0);
  }

  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  std::unique_ptr<qv::testkit::VirtualClock> clock;
  std::unique_ptr<CQVSkin> skin;
  HMODULE resources = nullptr;
  CPlainFrame frame;
};

TEST_F(ListDialogTest, RowsTitleAndWidth) {
  // The text before the first bar is the title, and empty parts make no row: "T||a||b|" has 2
  // rows. The width is at least 23 characters; a row of 40 raises it to 40, and a title of 25 to
  // 28, three more than its length.
  const struct {
    CString text;
    std::string title;
    UINT rows;
    int width;  // characters
  } cases[] = {
      {"Corrections|heart|hearth", "Corrections", 2, 23},
      {"Sans barre", "Sans barre", 0, 23},
      {"T||a||b|", "T", 2, 23},
      {"T|" + CString('r', 40), "T", 1, 40},
      {CString('t', 25) + "|x", std::string(25, 't'), 1, 28},
      {"", "", 0, 23},
  };
  for (const auto& c : cases) {
    // Each case needs a new dialog: the width never shrinks, so the 40 of one case would spoil the
    // 28 and 23 of the next ones.
    CQVListDialog dialog(skin.get(), &frame);
    dialog.SetItems(c.text);
    EXPECT_EQ(std::string(dialog.GetTitle()), c.title) << c.text;
    EXPECT_EQ(dialog.GetList().GetItemCount(), c.rows) << c.text;
    EXPECT_EQ(dialog.GetWidthChars(), c.width) << c.text;
  }
  // Rows carry their text; the width only grows.
  CQVListDialog dialog(skin.get(), &frame);
  dialog.SetItems("T|" + CString('r', 40));
  dialog.SetItems("U|court");
  EXPECT_EQ(std::string(dialog.GetList().GetItemText(1)), "court");
  // On its own, "U|court" would give the minimum of 23; the 40 comes from the first list.
  EXPECT_EQ(dialog.GetWidthChars(), 40);
}

TEST_F(ListDialogTest, OpensWhereAskedAndAsWideAsItsRows) {
  // At 6 pixels a character, 23 characters make 138 pixels and 40 make 240. The height stays 150
  // for both.
  for (const auto& [text, width] : {std::pair<CString, int>{"Corrections|heart|hearth", 138},
                                    std::pair<CString, int>{"T|" + CString('r', 40), 240}}) {
    CQVListDialog dialog(skin.get(), &frame);
    dialog.SetPosition(CPoint(40, 60));
    dialog.SetItems(text);
    CRect shown;
    Script({[&] {
      GetWindowRect(GetActiveWindow(), &shown);
      // Posted rather than sent, so the dialog handles the command after this step has returned.
      PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, CRect(40, 60, 40 + width, 60 + 150)) << text;
  }
}

TEST_F(ListDialogTest, OkOnlyForAClickThatPicksARow) {
  CQVListDialog dialog(skin.get(), &frame);
  dialog.SetItems("alzeimer|alzheimer|alsheimer");
  bool openAfterStrayNotes = false;
  Script({
      [&] {
        // Notifications that pick nothing leave the dialog open.
        HWND list = dialog.GetList().GetSafeHwnd();
        // The notification is sent straight to the dialog without a mouse click on the list, so no
        // row has been picked when its code arrives.
        NMHDR hdr{list, CQVListDialog::kListId, static_cast<UINT>(NM_CLICK)};
        dialog.SendMessage(WM_NOTIFY, CQVListDialog::kListId, reinterpret_cast<LPARAM>(&hdr));
        hdr.code = static_cast<UINT>(NM_DBLCLK);
        dialog.SendMessage(WM_NOTIFY, CQVListDialog::kListId, reinterpret_cast<LPARAM>(&hdr));
        hdr.code = WM_MINIMIZE_LIST;
        dialog.SendMessage(WM_NOTIFY, CQVListDialog::kListId, reinterpret_cast<LPARAM>(&hdr));
        // Read inside the step, since the window is gone once DoModal has returned.
        openAfterStrayNotes = IsWindowVisible(dialog.GetSafeHwnd()) != FALSE;
      },
      [&] {
        const POINT p = RowPoint(dialog, 1);
        qv::testkit::click(p.x, p.y);
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(openAfterStrayNotes);
  // RowPoint counts rows from 0 and GetSelection from 1, which leaves 0 free for "no row". The
  // first word is the title, so row 1 is "alsheimer" and the selection is 2.
  EXPECT_EQ(dialog.GetSelection(), 2);

  // The close button: IDCANCEL, and no row.
  CQVListDialog closed(skin.get(), &frame);
  closed.SetItems("alzeimer|alzheimer");
  Script({[&] {
    HWND button = GetDlgItem(closed.GetSafeHwnd(), CQVListDialog::kCloseId);
    CRect r;
    GetWindowRect(button, &r);
    qv::testkit::click(r.CenterPoint().x, r.CenterPoint().y);
  }});
  EXPECT_EQ(closed.DoModal(), IDCANCEL);
  EXPECT_EQ(closed.GetSelection(), 0);
}

TEST_F(ListDialogTest, PaintsItsBandsInTheSkinsColours) {
  CQVListDialog dialog(skin.get(), &frame);
  dialog.SetPosition(CPoint(10, 10));
  dialog.SetItems("Corrections|heart|hearth");
  COLORREF band = 0, frameLine = 0, background = 0;
  Script({[&] {
    HWND h = dialog.GetSafeHwnd();
    // Paints what is still pending, so that the pixels read below are the dialog's own.
    UpdateWindow(h);
    CRect client;
    GetClientRect(h, &client);
    band = qv::testkit::client_pixel(h, client.right - 3, 33);
    frameLine = qv::testkit::client_pixel(h, 0, 100);
    background = qv::testkit::client_pixel(h, client.right - 3, client.bottom - 3);
    PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  }});
  dialog.DoModal();
  // The expected colours come from the same skin object the dialog was given, so the test holds no
  // colour values of its own.
  EXPECT_EQ(band, skin->GetColor(24));
  EXPECT_EQ(frameLine, skin->GetColor(31));
  EXPECT_EQ(background, skin->GetColor(32));
}

}  // namespace
