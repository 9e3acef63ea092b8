// The view container: the panels' maximum widths by the container's width,
// the strips shown once, the 4-pixel bands of the client area, and what it
// passes on to the main frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "display/CQVHabView.h"
#include "display/CQVViewContainer.h"
#include "gdi/font.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "layout/sidepanel/CQVSidePanel.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinApp.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVTree.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// The literal is split after \xE9 because the following "d" is a hexadecimal digit and would
// otherwise be read as part of the escape.
const char kGui[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI\\";
const char kRes[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\RES\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

// A PNG of the screen into the folder QV_PANES_SCREENSHOTS names (nothing
// without it), for looking at.
void SaveScreenshot(const char* name) {
  const char* folder = std::getenv("QV_PANES_SCREENSHOTS");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  EXPECT_TRUE(qv::testkit::screenshot(fs::path(folder) / name));
}

// A notification the frame heard: the header and the two words behind it.
struct Heard {
  UINT_PTR id;
  int code;
  HWND from;
  int first;
  int second;
};

// The container's parent in these tests. It records the notifications and title messages passed up
// to it and treats them as handled, so nothing goes on to the framework.
class Frame : public CFrameWnd {
 public:
  std::vector<Heard> heard;
  std::vector<LPARAM> titles;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // The record is read beyond its NMHDR, so whoever notifies this frame must pass a complete
    // QV_RESULTLIST_NOTIFY, never a bare header.
    const auto* record = reinterpret_cast<const QV_RESULTLIST_NOTIFY*>(lParam);
    heard.push_back(Heard{wParam, static_cast<int>(record->hdr.code), record->hdr.hwndFrom, record->nSelection,
                          record->nReserved});
    *pResult = 0;
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The test for 0 keeps WM_NULL from matching if the title message has no id yet;
    // RegisterCommonMessages runs in SetUp.
    if (message != 0 && message == WM_USER_CHANGETITLE) {
      titles.push_back(lParam);
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  // CFrameWnd deletes itself here. This frame is a member of the fixture, so that would free
  // memory that was never allocated on its own.
  void PostNcDestroy() override {}
};

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    fs::copy_file(Sample() / "registry.reg", prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
    // Only what the container needs is copied: the skins, the resource library and two tag
    // catalogues. The sample mirrors the prefix, so a path relative to the prefix root also finds
    // the source.
    for (const std::string& windows : {std::string(kGui) + "skins", std::string(kRes) + "QVExplorerVorna2_Res040c.so",
                                       std::string(kSharedData) + "Tag.Cat", std::string(kSharedData) + "TagDalvignne.Cat"}) {
      const fs::path to = prefix->host(windows);
      fs::create_directories(to.parent_path());
      fs::copy(Sample() / fs::relative(to, prefix->path()), to,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    resources = LoadLibraryA((std::string(kRes) + "QVExplorerVorna2_Res040c.dll").c_str());
    ASSERT_NE(resources, nullptr);
    // MFC looks up resources in this library from here on. TearDown resets the handle before it
    // frees the library, so no lookup can go to an unloaded module.
    AfxSetResourceHandle(resources);
    clock = std::make_unique<qv::testkit::VirtualClock>();
    ASSERT_TRUE(RegisterCommonMessages());
    // A successful CoInitialize must be matched by one CoUninitialize, also when it returns
    // S_FALSE because COM was already running. The flag keeps TearDown from undoing a call that
    // failed.
    com = SUCCEEDED(CoInitialize(nullptr));
    skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\d\xE9" "faut");
    ASSERT_TRUE(frame.Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(10, 10, 1050, 610)));
    // The frame starts at 10, 10, so this puts the mouse outside it and no panel reacts to a
    // pointer resting over it.
    qv::testkit::move_to(1, 1);
  }
  void TearDown() override {
    // The container is a child of the frame and goes first. The handle tests let TearDown run
    // after a SetUp that stopped halfway.
    if (container.GetSafeHwnd()) container.DestroyWindow();
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    qv::testkit::run_until_idle();
    if (com) CoUninitialize();
    clock.reset();
    AfxSetResourceHandle(nullptr);
    if (resources) FreeLibrary(resources);
    prefix.reset();
    qv::gdi::set_test_font(false);
  }
  void Create(int width, int height) {
    ASSERT_TRUE(container.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, height),
                                 &frame, 0xE900));
    // The skin is lent, not given: the fixture keeps it. Running the queue afterwards lets the
    // layout and the first painting finish before a test looks.
    container.SetSkin(skin.get());
    qv::testkit::run_until_idle();
  }
  // Each panel's maximum window width: the minimum plus half of what the
  // central view's minimum leaves.
  void ExpectMaxWidths(int width) {
    CQVSidePanel* left = container.GetLeftPanel();
    CQVSidePanel* right = container.GetRightPanel();
    const int minLeft = left->GetMinTrackSize().cx, minRight = right->GetMinTrackSize().cx;
    // 250 is the minimum width of the central view. If both panels had a minimum of 200, a width
    // of 1000 would leave 350, half of that is 175, and each panel could grow to 375. In a
    // container too narrow for the minimums half turns negative, and the maximum falls back to the
    // minimum.
    const int half = (width - (minLeft + 250 + minRight)) / 2;
    EXPECT_EQ(left->GetMaxTrackSize().cx, std::max(minLeft + half, minLeft)) << width;
    EXPECT_EQ(right->GetMaxTrackSize().cx, std::max(minRight + half, minRight)) << width;
  }

  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  std::unique_ptr<qv::testkit::VirtualClock> clock;
  // Declared before frame and container, so it is destroyed after them and the container's pointer
  // to it stays valid.
  std::unique_ptr<CQVSkin> skin;
  HMODULE resources = nullptr;
  bool com = false;
  Frame frame;
  CQVViewContainer container;
};

TEST_F(ContainerTest, PanelsAndTheirMinimumSizes) {
  Create(1000, 500);
  ASSERT_NE(container.GetLeftPanel(), nullptr);
  ASSERT_NE(container.GetRightPanel(), nullptr);
  EXPECT_EQ(container.GetLeftPanel()->GetSide(), SIDEPANEL_LEFT);
  EXPECT_EQ(container.GetRightPanel()->GetSide(), SIDEPANEL_RIGHT);
  EXPECT_EQ(container.GetHabView()->GetDlgCtrlID(), 110);
  // The panels of the navigation panes live in the side panels.
  EXPECT_EQ(container.GetNavPanes()->GetResultView()->GetParent(), container.GetLeftPanel());
  EXPECT_EQ(container.GetNavPanes()->GetMapDocView()->GetParent(), container.GetRightPanel());
  const CSize left = container.GetLeftPanel()->GetMinTrackSize(), right = container.GetRightPanel()->GetMinTrackSize();
  // The widths stand side by side, but the heights are added up as well: both panels, 150 for the
  // central view and 8 for the two bands of 4 pixels. A negative panel height counts as 0.
  EXPECT_EQ(container.GetMinTrackSize(),
            CSize(left.cx + 250 + right.cx, std::max(left.cy, 0) + 150 + std::max(right.cy, 0) + 8));
  // The argument is the pinned state: FALSE gives the text that offers pinning, TRUE the one that
  // offers release.
  EXPECT_EQ(container.GetLeftTips().GetText(FALSE), "\xC9pingler le panneau de gauche");
  EXPECT_EQ(container.GetRightTips().GetText(TRUE), "Lib\xE9rer le panneau de droite");
}

TEST_F(ContainerTest, MaximumWidthsFollowTheContainerWidth) {
  Create(1000, 500);
  ExpectMaxWidths(1000);
  // One width below and one above the starting 1000, so the limits are seen to shrink and to grow
  // with the window.
  for (int width : {900, 1030}) {
    container.MoveWindow(CRect(0, 0, width, 500));
    qv::testkit::run_until_idle();
    ExpectMaxWidths(width);
  }
  // Narrower than the three minimums: each panel keeps its minimum.
  container.MoveWindow(CRect(0, 0, 600, 500));
  qv::testkit::run_until_idle();
  CQVSidePanel* left = container.GetLeftPanel();
  EXPECT_EQ(left->GetMaxTrackSize().cx, left->GetMinTrackSize().cx);
  EXPECT_EQ(container.GetRightPanel()->GetMaxTrackSize().cx, container.GetRightPanel()->GetMinTrackSize().cx);
  // Unchanged limits change nothing.
  CRect client;
  container.GetClientRect(&client);
  // The move has already applied these limits. The return value tells whether anything changed, so
  // a repeated call with the same client size gives FALSE.
  EXPECT_FALSE(container.UpdatePanelLimits(TRUE, client.Width(), client.Height()));
}

TEST_F(ContainerTest, SidePanelsShownTwiceRedrawOnce) {
  Create(1000, 500);
  // Both strips start hidden, which is what a flush retracted panel means here. Showing them
  // clears that state.
  EXPECT_TRUE(container.GetLeftPanel()->IsFlushRetract());
  qv::testkit::MessageSpy spy;
  spy.watch(container.GetSafeHwnd());
  container.SetSidePanelsShown(TRUE, TRUE);
  qv::testkit::run_until_idle();
  auto paints = [&] {
    int n = 0;
    for (const auto& m : spy.messages())
      if (m.message == WM_PAINT) ++n;
    return n;
  };
  EXPECT_GT(paints(), 0);
  EXPECT_FALSE(container.GetLeftPanel()->IsFlushRetract());
  EXPECT_FALSE(container.GetRightPanel()->IsFlushRetract());
  // The paints of the first call are dropped, so the next count belongs to the repeated call
  // alone: an unchanged state must not cause a repaint.
  spy.clear();
  container.SetSidePanelsShown(TRUE, TRUE);
  qv::testkit::run_until_idle();
  EXPECT_EQ(paints(), 0);
  SaveScreenshot("container.png");
  // The first argument is for the left strip and the second for the right, so each can be hidden
  // alone.
  container.SetSidePanelsShown(TRUE, FALSE);
  EXPECT_TRUE(container.GetRightPanel()->IsFlushRetract());
  EXPECT_FALSE(container.GetLeftPanel()->IsFlushRetract());
}

// The central view (and so the renderer it sizes) never runs under a
// panel: beside the closed strips, the pinned right panel and, once the
// strips are hidden again, to the container's edges.
TEST_F(ContainerTest, CentralViewStaysBesideThePanels) {
  Create(1000, 500);
  CQVHabView* view = container.GetHabView();
  CQVSidePanel* left = container.GetLeftPanel();
  CQVSidePanel* right = container.GetRightPanel();
  // Window rectangles come in screen coordinates. In the container's client coordinates the edges
  // of view and panels can be compared directly.
  auto inContainer = [&](CWnd* wnd) {
    CRect r;
    wnd->GetWindowRect(&r);
    container.ScreenToClient(&r);
    return r;
  };
  CRect client;
  container.GetClientRect(&client);
  auto expectBeside = [&](const char* step, int leftEdge, int rightEdge) {
    const CRect r = inContainer(view);
    EXPECT_EQ(r.left, leftEdge) << step;
    EXPECT_EQ(r.right, rightEdge) << step;
    CRect client;
    view->GetClientRect(&client);
    // The client area is as wide as the window itself, so the view has no side borders and its
    // content gets the full space between the panels.
    EXPECT_EQ(client.Width(), rightEdge - leftEdge) << step;
  };
  expectBeside("hidden", client.left, client.right);

  container.SetSidePanelsShown(TRUE, TRUE);
  qv::testkit::run_until_idle();
  ASSERT_GT(right->GetFrameThickness().left, 0);
  // A closed panel shows just its left frame edge. If that edge were 20 pixels wide in a client
  // area of 1000, the panel would start at 980 and the view would end there.
  EXPECT_EQ(inContainer(right).left, client.right - right->GetFrameThickness().left);
  expectBeside("strips", inContainer(left).right, inContainer(right).left);

  right->SetPinned(TRUE, TRUE);
  qv::testkit::run_until_idle();
  expectBeside("pinned", inContainer(left).right, inContainer(right).left);
  // Makes sure that pinning really opened the panel. Otherwise the check above would also pass
  // with the closed strip.
  EXPECT_LT(inContainer(right).left, client.right - right->GetFrameThickness().left);

  // Unpinning goes back to the strips, not to the hidden state, which takes the separate call
  // below.
  container.UnpinSidePanels();
  qv::testkit::run_until_idle();
  expectBeside("unpinned", inContainer(left).right, inContainer(right).left);

  container.SetSidePanelsShown(FALSE, FALSE);
  qv::testkit::run_until_idle();
  expectBeside("hidden again", client.left, client.right);
}

// The client area lies 4 pixels inside the window at the top and the
// bottom, where the container draws two bands of two lines in the skin's
// border colours.
TEST_F(ContainerTest, ClientAreaBetweenTwoBands) {
  Create(1000, 500);
  CRect window, client;
  container.GetWindowRect(&window);
  container.GetClientRect(&client);
  EXPECT_EQ(client.Width(), window.Width());
  // A window 500 high has a client area of 492, with 4 pixels taken at each end.
  EXPECT_EQ(client.Height(), window.Height() - 8);
  CPoint origin(0, 0);
  container.ClientToScreen(&origin);
  EXPECT_EQ(origin.y, window.top + 4);
  // A wParam of 1 asks for the whole frame to be painted, not just a region, so both bands are
  // fresh when the pixels are read.
  container.SendMessage(WM_NCPAINT, 1, 0);
  const int x = window.left + 500;
  const int rows[8] = {0, 1, 2, 3, window.Height() - 4, window.Height() - 3, window.Height() - 2,
                       window.Height() - 1};
  // Skin colour numbers, matched by position with the rows above. In a window 500 high, rows 0 to
  // 3 show colours 1, 0, 3 and 2, and rows 496 to 499 show 0, 1, 4 and 4.
  const int colours[8] = {1, 0, 3, 2, 0, 1, 4, 4};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(qv::testkit::pixel(x, window.top + rows[i]), skin->GetColor(colours[i])) << "row " << rows[i];
}

// A list's notification goes on whole, from the container; a header of an
// unknown sender goes on with zeros behind it.
TEST_F(ContainerTest, NotificationsGoOnWhole) {
  Create(1000, 500);
  CQVResultList list(TRUE);
  ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(300, 10, 500, 200), &container, 146));
  list.AddItem("Un", 0, 2, -1, nullptr);
  list.AddItem("Deux", 0, 2, -1, nullptr);
  list.Invalidate();
  list.UpdateWindow();
  list.SetCurSel(1, TRUE);
  ASSERT_EQ(frame.heard.size(), 1u);
  EXPECT_EQ(frame.heard[0].id, 146u);
  EXPECT_EQ(frame.heard[0].code, NM_CLICK);
  // The container puts itself in as the sender but keeps the list's id and code. The frame can
  // thus tell the lists apart only by id.
  EXPECT_EQ(frame.heard[0].from, container.GetSafeHwnd());
  EXPECT_EQ(frame.heard[0].first, 1);

  // Only a header lies on the stack here, and its sender is the frame, not a list. The container
  // must not read past it and sends zeros, because the frame always reads the longer record.
  NMHDR bare{frame.GetSafeHwnd(), 147, static_cast<UINT>(NM_CLICK)};
  container.SendMessage(WM_NOTIFY, 147, reinterpret_cast<LPARAM>(&bare));
  ASSERT_EQ(frame.heard.size(), 2u);
  EXPECT_EQ(frame.heard[1].from, container.GetSafeHwnd());
  EXPECT_EQ(frame.heard[1].first, 0);
  EXPECT_EQ(frame.heard[1].second, 0);
  // Other controls' notifications stay with the container.
  NMHDR other{frame.GetSafeHwnd(), 500, static_cast<UINT>(NM_CLICK)};
  container.SendMessage(WM_NOTIFY, 500, reinterpret_cast<LPARAM>(&other));
  // 146 and 147 are passed on, 500 is not, so the container chooses by control id.
  EXPECT_EQ(frame.heard.size(), 2u);
  list.DestroyWindow();

  static const char kTitle[] = "Titre";
  container.SendMessage(WM_USER_CHANGETITLE, 0, reinterpret_cast<LPARAM>(kTitle));
  // The pointer itself arrives, not a copy of the text, so the sender must keep the text alive
  // during the call.
  EXPECT_EQ(frame.titles, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(kTitle)}));
}

TEST_F(ContainerTest, SidePanelCommands) {
  Create(1000, 500);
  CQVSidePanel* left = container.GetLeftPanel();
  container.SlideOutLeftPanel();
  EXPECT_EQ(left->GetState(), SIDEPANEL_FLOATING);
  // -1 means that no countdown runs: a panel slid out by command stays open until
  // ResumeLeftPanelAutoHide starts one.
  EXPECT_EQ(left->GetHideCountdown(), -1);
  container.ResumeLeftPanelAutoHide();
  EXPECT_GT(left->GetHideCountdown(), 0);
  left->SetPinned(TRUE, TRUE);
  // Sliding out must not turn a pinned panel into a floating one.
  container.SlideOutLeftPanel();
  EXPECT_TRUE(left->IsPinned());
  container.UnpinSidePanels();
  EXPECT_FALSE(left->IsPinned());
  EXPECT_FALSE(container.GetRightPanel()->IsPinned());
}

}  // namespace

