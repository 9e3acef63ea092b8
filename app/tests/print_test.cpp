// Printing from the main frame over a copy of the sample installation: the
// print options dialog's parts by what the view and the panes hold and its
// clicks, the print command printing each chosen part once, the light
// viewer's document printed without the dialog, and the page set-up that
// later prints start from.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CQVMainFrame.h"
#include "dialogs/commdlg.h"
#include "dialogs/dialog.h"
#include "display/CQVArticleExport.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "docref/QVDocRef.h"
#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/dialogs/CQVPrintOptionsDialog.h"
#include "shell/common/QVConstants.h"
#include "startup_fixture.h"
#include "testkit/testkit.h"
#include "user/winuser.h"

namespace fs = std::filesystem;
using namespace qv::app::test;

namespace {

const char kHeart[] = "c\x9Cur";

// A box's state as the dialog shows it.
struct Box {
  bool enabled;
  bool checked;
  bool operator==(const Box&) const = default;
};
constexpr Box kOn{true, true}, kOff{false, false}, kClear{true, false};
constexpr UINT kBoxes[] = {CQVPrintOptionsDialog::kBoxAll, CQVPrintOptionsDialog::kBoxDocument,
                           CQVPrintOptionsDialog::kBoxResults, CQVPrintOptionsDialog::kBoxPath,
                           CQVPrintOptionsDialog::kBoxOutline};

class PrintCommandTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    m_saved = qv::gdi::printer_settings();
    // A coarse printer keeps the pages small; the page geometry is the
    // export's own tests' business.
    auto s = m_saved;
    s.dpi_x = s.dpi_y = 100;
    qv::gdi::set_printer_settings(s);
  }
  void TearDown() override {
    MainFrameFixture::TearDown();
    qv::gdi::set_printer_settings(m_saved);
  }
  CQVNavPanes* Panes() const { return Frame()->GetViewContainer()->GetNavPanes(); }

  // An article shown from a search for "cœur"; the document's title.
  void ShowArticle() {
    Frame()->SetSearchText(kHeart);
    Frame()->SendMessage(WM_COMMAND, 1000);
    qv::testkit::run_until_idle();
    CQVSearchClient* client = Frame()->GetSearchClient();
    CQVDocRef ref;
    int row = -1;
    for (int i = 0; i < client->GetResultArray().GetSize() && row < 0; ++i)
      if (client->GetResult(i, &ref)) row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Panes()->GetResultsList()->SetCurSel(row, TRUE));
    qv::testkit::run_until_idle();
    ASSERT_NE(nullptr, Frame()->GetViewContainer()->GetHabView()->GetRenderer());
    ASSERT_GT(Panes()->GetResultsList()->GetItemCount(), 0);
  }
  // An outline of the given number of headings; an empty path list.
  void SetPanes(int headings) {
    CQVOutline* outline = Panes()->GetOutline();
    ASSERT_NE(nullptr, outline);
    outline->DeleteAllItems();
    for (int i = 0; i < headings; ++i) outline->AddItem("Partie " + CString(std::to_string(i + 1).c_str()), 1, 0, "a");
    if (CQVResultList* path = Panes()->GetMapDocList()) path->DeleteAllItems();
  }
  // Each modal window in turn gets the next action; the print options
  // dialog is recognised and handed to `options`.
  void Answer(std::vector<std::function<void(HWND)>> actions) {
    auto queue = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(actions));
    auto last = std::make_shared<HWND>(nullptr);
    m_modals.clear();
    qv::testkit::on_modal_idle([this, queue, last] {
      HWND active = GetActiveWindow();
      if (!active || active == *last || active == Frame()->GetSafeHwnd() || queue->empty()) return;
      *last = active;
      m_modals.push_back(dynamic_cast<CQVPrintOptionsDialog*>(CWnd::FromHandlePermanent(active)) ? "options"
                                                                                                : "other");
      auto action = queue->front();
      queue->erase(queue->begin());
      action(active);
    });
  }
  static std::map<UINT, Box> Boxes(HWND dialog) {
    std::map<UINT, Box> boxes;
    for (UINT id : kBoxes) {
      HWND box = GetDlgItem(dialog, static_cast<int>(id));
      boxes[id] = Box{box && IsWindowEnabled(box) != FALSE, IsDlgButtonChecked(dialog, static_cast<int>(id)) != 0};
    }
    return boxes;
  }
  static std::map<UINT, Box> Expect(Box all, Box document, Box results, Box path, Box outline) {
    return {{CQVPrintOptionsDialog::kBoxAll, all},
            {CQVPrintOptionsDialog::kBoxDocument, document},
            {CQVPrintOptionsDialog::kBoxResults, results},
            {CQVPrintOptionsDialog::kBoxPath, path},
            {CQVPrintOptionsDialog::kBoxOutline, outline}};
  }
  // The options dialog over the frame's view container (or none), its boxes
  // as it opens, then `act` before it closes with `close`.
  std::map<UINT, Box> OpenOptions(CQVPrintOptionsDialog& dialog, std::function<void(HWND)> act, int close) {
    std::map<UINT, Box> opened;
    Answer({[&](HWND box) {
      opened = Boxes(box);
      if (act) act(box);
      PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(close), 0);
    }});
    dialog.DoModal();
    return opened;
  }
  static void Click(HWND dialog, UINT id) { SendMessageA(GetDlgItem(dialog, static_cast<int>(id)), BM_CLICK, 0, 0); }
  static void Press(HWND box, int id) { PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  static void Enter(HWND) { qv::testkit::press_key(VK_RETURN); }
  static void SetThreshold(DWORD value) {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.SetDWORDValue("MIN_IMPRIM", value));
  }
  // The printed documents' file names, sorted.
  std::vector<std::string> Printed() const {
    std::vector<std::string> names;
    const fs::path folder = m_prefix->path() / "printer";
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  qv::gdi::PrinterSettings m_saved;
  std::vector<std::string> m_modals;
};

// The parts with nothing to print are disabled and unchecked as the dialog
// opens: an outline of two headings and an empty path list, then no results
// list in search mode 1 (three parts: "all" goes too); without a view
// container everything stays on.
TEST_F(PrintCommandTest, OptionsDisableWhatCannotPrint) {
  ASSERT_TRUE(Start());
  ShowArticle();
  SetPanes(2);
  CQVMainFrame* frame = Frame();
  {
    CQVPrintOptionsDialog dialog(CQVPrintOptionsDialog::kTemplate, frame->GetSkin(), frame,
                                 frame->GetViewContainer());
    dialog.SetSkin(frame->GetSkin());
    EXPECT_EQ(Expect(kOn, kOn, kOn, kOff, kOff), OpenOptions(dialog, nullptr, IDCANCEL));
  }
  {
    CQVPrintOptionsDialog dialog(CQVPrintOptionsDialog::kTemplate, frame->GetSkin(), frame,
                                 frame->GetViewContainer());
    dialog.SetSearchMode(1);
    EXPECT_EQ(Expect(kOff, kOn, kOff, kOff, kOff), OpenOptions(dialog, nullptr, IDCANCEL));
  }
  {
    SetPanes(3);
    CQVPrintOptionsDialog dialog(CQVPrintOptionsDialog::kTemplate, frame->GetSkin(), frame,
                                 frame->GetViewContainer());
    EXPECT_EQ(Expect(kOn, kOn, kOn, kOff, kOn), OpenOptions(dialog, nullptr, IDCANCEL));
  }
  {
    CQVPrintOptionsDialog dialog(CQVPrintOptionsDialog::kTemplate, frame->GetSkin(), frame, nullptr);
    EXPECT_EQ(Expect(kOn, kOn, kOn, kOn, kOn), OpenOptions(dialog, nullptr, IDCANCEL));
    EXPECT_EQ(IDOK, [&] {
      Answer({[](HWND box) { Press(box, IDOK); }});
      return dialog.DoModal();
    }());
    EXPECT_TRUE(dialog.GetPrintAll() && dialog.GetPrintDocument() && dialog.GetPrintResults() &&
                dialog.GetPrintPath() && dialog.GetPrintOutline());
  }
}

// "All" clears every part, then checks again only the enabled ones; a part
// cleared clears "all"; the flags follow the boxes.
TEST_F(PrintCommandTest, OptionsClicks) {
  ASSERT_TRUE(Start());
  ShowArticle();
  SetPanes(2);
  CQVMainFrame* frame = Frame();
  CQVPrintOptionsDialog dialog(CQVPrintOptionsDialog::kTemplate, frame->GetSkin(), frame, frame->GetViewContainer());
  std::vector<std::map<UINT, Box>> steps;
  OpenOptions(
      dialog,
      [&](HWND box) {
        Click(box, CQVPrintOptionsDialog::kBoxAll);
        steps.push_back(Boxes(box));
        Click(box, CQVPrintOptionsDialog::kBoxAll);
        steps.push_back(Boxes(box));
        Click(box, CQVPrintOptionsDialog::kBoxDocument);
        steps.push_back(Boxes(box));
        Click(box, CQVPrintOptionsDialog::kBoxDocument);
        steps.push_back(Boxes(box));
      },
      IDOK);
  ASSERT_EQ(4u, steps.size());
  EXPECT_EQ(Expect(kClear, kClear, kClear, kOff, kOff), steps[0]) << "all cleared";
  EXPECT_EQ(Expect(kOn, kOn, kOn, kOff, kOff), steps[1]) << "all again: the enabled parts";
  EXPECT_EQ(Expect(kClear, kClear, kOn, kOff, kOff), steps[2]) << "a part cleared clears all";
  EXPECT_EQ(Expect(kClear, kOn, kOn, kOff, kOff), steps[3]) << "a part checked again leaves all clear";
  EXPECT_FALSE(dialog.GetPrintAll());
  EXPECT_TRUE(dialog.GetPrintDocument());
  EXPECT_TRUE(dialog.GetPrintResults());
  EXPECT_FALSE(dialog.GetPrintPath());
  EXPECT_FALSE(dialog.GetPrintOutline());
}

// The print command: the options dialog once, then one page set-up and one
// document per chosen part (the document and the results; the outline of
// two headings and the empty path list are not offered), each a document of
// its own named after its title; the dialog is gone afterwards. Cancel
// prints nothing. The light viewer's document prints without the dialog.
TEST_F(PrintCommandTest, PrintCommandPrintsEachChosenPart) {
  ASSERT_TRUE(Start());
  SetThreshold(1000);
  ShowArticle();
  SetPanes(2);
  CQVMainFrame* frame = Frame();

  Answer({[](HWND box) { Press(box, IDCANCEL); }});
  frame->SendMessage(WM_COMMAND, 1013);
  qv::testkit::run_until_idle();
  EXPECT_EQ(std::vector<std::string>{"options"}, m_modals);
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(nullptr, frame->GetPrintOptions());

  Answer({[](HWND box) { Press(box, IDOK); }, Enter, Enter});
  frame->SendMessage(WM_COMMAND, 32722);
  qv::testkit::run_until_idle();
  EXPECT_EQ((std::vector<std::string>{"options", "other", "other"}), m_modals);
  EXPECT_EQ(nullptr, frame->GetPrintOptions());
  EXPECT_TRUE(frame->IsWindowEnabled());
  const std::vector<std::string> printed = Printed();
  ASSERT_EQ(2u, printed.size()) << ::testing::PrintToString(printed);
  // The document under the title band's text, the results under the search.
  const std::string search = static_cast<LPCSTR>(frame->GetSearchText());
  const std::string title = static_cast<LPCSTR>(frame->GetTitleBand().GetText());
  EXPECT_EQ(1, std::count(printed.begin(), printed.end(), search + ".pdf"));
  EXPECT_EQ(1, std::count(printed.begin(), printed.end(), title + ".pdf"));

  // The light viewer: another document, printed alone.
  CQVSearchClient* client = frame->GetSearchClient();
  CQVDocRef ref;
  int idl = -1;
  for (int i = client->GetResultArray().GetSize() - 1; i >= 0 && idl < 0; --i)
    if (client->GetResult(i, &ref)) idl = ref.m_nIDL;
  ASSERT_GE(idl, 0);
  frame->SendMessage(WM_POPUPWITHIDL, static_cast<WPARAM>(idl), 0);
  qv::testkit::run_until_idle();
  CQVHabLight* light = frame->GetLightViewer();
  ASSERT_NE(nullptr, light);
  ASSERT_FALSE(light->GetCaptionText().IsEmpty());
  frame->SetCommandTarget("LIGHTHABVIEW");
  Answer({Enter});
  frame->SendMessage(WM_COMMAND, 1013);
  qv::testkit::run_until_idle();
  EXPECT_EQ(std::vector<std::string>{"other"}, m_modals);
  EXPECT_EQ(3u, Printed().size());
}

// The page set-up command keeps what the reader chose, whatever the button,
// and later prints start from it: a landscape choice prints landscape
// pages. The stored set-up keeps its own device blocks.
TEST_F(PrintCommandTest, PageSetupIsKeptForLaterPrints) {
  ASSERT_TRUE(Start());
  SetThreshold(1000);
  ShowArticle();
  CQVMainFrame* frame = Frame();
  Answer({[](HWND box) {
    CheckRadioButton(box, IDC_PSD_PORTRAIT, IDC_PSD_LANDSCAPE, IDC_PSD_LANDSCAPE);
    qv::testkit::press_key(VK_RETURN);
  }});
  frame->SendMessage(WM_COMMAND, 32723);
  qv::testkit::run_until_idle();
  ASSERT_NE(nullptr, frame->GetPageSetup().hDevMode);
  {
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(frame->GetPageSetup().hDevMode));
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(DMORIENT_LANDSCAPE, mode->dmOrientation);
    GlobalUnlock(frame->GetPageSetup().hDevMode);
  }
  // Cancelled the second time: the stored set-up is still a landscape one.
  Answer({[](HWND box) { Press(box, IDCANCEL); }});
  frame->SendMessage(WM_COMMAND, 32723);
  qv::testkit::run_until_idle();
  {
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(frame->GetPageSetup().hDevMode));
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(DMORIENT_LANDSCAPE, mode->dmOrientation);
    GlobalUnlock(frame->GetPageSetup().hDevMode);
  }
  // The print's own page set-up starts landscape: Enter keeps it.
  CQVPrintOptionsDialog* seen = nullptr;
  Answer({[&](HWND box) {
            for (UINT id : {CQVPrintOptionsDialog::kBoxOutline, CQVPrintOptionsDialog::kBoxPath,
                            CQVPrintOptionsDialog::kBoxResults})
              if (IsDlgButtonChecked(box, static_cast<int>(id))) Click(box, id);
            seen = frame->GetPrintOptions();
            Press(box, IDOK);
          },
          Enter});
  frame->SendMessage(WM_COMMAND, 1013);
  qv::testkit::run_until_idle();
  EXPECT_NE(nullptr, seen);
  const std::vector<std::string> printed = Printed();
  ASSERT_EQ(1u, printed.size());
  HDC dc = frame->GetExport().GetPrinterDC();
  ASSERT_NE(nullptr, dc);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)) << "landscape";
}

}  // namespace
