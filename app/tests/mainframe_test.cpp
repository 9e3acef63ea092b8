// The main frame over a copy of the sample installation, started as the
// program starts it: its layout with both sample skins, its size rules, the
// menu bar's keyboard, the caption buttons, skin switching, and the mode
// bar's worlds, scopes and posted commands.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/CQVMainFrame.h"
#include "shell/instance/QVInstance.h"
#include "app/QVUpdateWatcher.h"
#include "display/CQVHabView.h"
#include "mfc/CException.h"
#include "mfc/CMenu.h"
#include "navcontrols/CQVResultItem.h"
#include "navcontrols/CQVResultList.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "skinchooser/CQVSkinChooserDialog.h"
#include "startup_fixture.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using namespace qv::app::test;

namespace {

const char kGuiSkins[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI\\skins\\";

class MainFrameTest : public MainFrameFixture {
 protected:
  static void SetOption(const char* name, DWORD value) {
    COXRegistry key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE));
    ASSERT_TRUE(key.SetDWORDValue(name, value));
  }
  static CRect WindowRect(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
  }
  // The commands posted to the main window since the last call, in order.
  static std::vector<UINT> PostedCommands(HWND main) {
    std::vector<UINT> out;
    MSG msg;
    while (::PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE)) out.push_back(LOWORD(msg.wParam));
    return out;
  }
};

// Each sample skin: the rebars stand above the container, the status bar
// below it; the navigation bar shows home and the worlds 0 and 1 only; the
// caption is painted from the skin's bitmap and its close button from
// "btnQuit.bmp" at the rectangle the frame computes.
class MainFrameLayout : public MainFrameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainFrameLayout, BarsContainerAndCaptionWithTheSkin) {
  StartupTest::WriteString(QV_KEY_OPTIONS, QV_VAL_SKIN, GetParam());
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(CString(GetParam()), frame->GetFrameSkin().GetName());

  CRect menuRebar = WindowRect(frame->GetMenuReBar());
  CRect searchRebar = WindowRect(frame->GetSearchReBar());
  CRect container = WindowRect(*frame->GetViewContainer());
  CRect status = WindowRect(frame->GetStatusBar());
  EXPECT_LE(menuRebar.bottom, searchRebar.top + 1);
  EXPECT_LE(searchRebar.bottom, container.top + 1);
  EXPECT_LE(container.bottom, status.top + 1);
  EXPECT_GE(searchRebar.Height(), 43);
  EXPECT_TRUE(frame->GetModeBar().IsWindowVisible());
  EXPECT_TRUE(frame->GetTitleBand().IsWindowVisible());

  std::vector<int> shown;
  for (int i = 0; i < CQVNavigationBar::kButtonCount; ++i)
    if (frame->GetNavigationBar().GetButton(i).IsWindowVisible())
      shown.push_back(frame->GetNavigationBar().GetButton(i).GetDlgCtrlID());
  EXPECT_EQ((std::vector<int>{1014, 1017, 1018}), shown);

  // The menu bar keeps six popups after trimming.
  EXPECT_EQ(6, frame->GetMenuBar().GetButtonCount());

  ASSERT_NE(nullptr, frame->GetCaptionBitmap());
  CRect window = WindowRect(*frame);
  CRect close = frame->GetCloseRect();
  EXPECT_EQ(16, close.Width());
  EXPECT_EQ(14, close.Height());
  EXPECT_EQ(window.Width() - ::GetSystemMetrics(SM_CYFRAME) - 2 - 16, close.left);
  EXPECT_EQ(frame->GetCloseRect().left - 18, frame->GetMaximizeRect().left);
  EXPECT_EQ(frame->GetMaximizeRect().left - 16, frame->GetMinimizeRect().left);
  // The caption's colour at its left differs from the close button's face.
  frame->SendMessage(WM_NCPAINT);
  qv::testkit::run_until_idle();
  COLORREF caption = qv::testkit::pixel(window.left + 40, window.top + 2);
  COLORREF button = qv::testkit::pixel(window.left + close.CenterPoint().x, window.top + close.CenterPoint().y);
  EXPECT_NE(caption, button);
  EXPECT_NE(frame->GetFrameSkin().GetColor(7), COLORREF(0)) << "the skin has its colours";
}

INSTANTIATE_TEST_SUITE_P(SampleSkins, MainFrameLayout, ::testing::Values("d\xE9" "faut", "Oc\xE9" "an"));

// Stored sizes: a width beyond the screen opens at 80 % of it; a stored 0
// opens at the least the sizing allows; a close while minimised writes
// nothing, a close while restored writes the size.
TEST_F(MainFrameTest, StoredSizesAndWhatACloseWrites) {
  SetOption(QV_VAL_CX, 3000);
  SetOption(QV_VAL_CY, 0);
  SetOption(QV_VAL_MAX_SIZE, 0);
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  CRect r = WindowRect(*frame);
  EXPECT_EQ(static_cast<int>(::GetSystemMetrics(SM_CXSCREEN) * 0.8), r.Width());
  EXPECT_GE(r.Height(), 600);

  SetOption(QV_VAL_CX, 1234);
  frame->ShowWindow(SW_MINIMIZE);
  qv::testkit::run_until_idle();
  frame->SendMessage(WM_CLOSE);
  qv::testkit::run_until_idle();
  EXPECT_EQ(1234u, ReadDword(QV_KEY_OPTIONS, QV_VAL_CX));
}

TEST_F(MainFrameTest, ARestoredCloseWritesItsSize) {
  SetOption(QV_VAL_CX, 900);
  SetOption(QV_VAL_CY, 700);
  SetOption(QV_VAL_MAX_SIZE, 0);
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOMOVE | SWP_NOZORDER);
  frame->SendMessage(WM_CLOSE);
  qv::testkit::run_until_idle();
  EXPECT_EQ(1000u, ReadDword(QV_KEY_OPTIONS, QV_VAL_CX));
  EXPECT_EQ(720u, ReadDword(QV_KEY_OPTIONS, QV_VAL_CY));
  EXPECT_EQ(0u, ReadDword(QV_KEY_OPTIONS, QV_VAL_MAX_SIZE));
}

// Sizing stops at 800 x 600.
TEST_F(MainFrameTest, SizingStopsAt800By600) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  CRect r(100, 100, 300, 200);
  frame->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
  EXPECT_GE(r.Width(), 800);
  EXPECT_GE(r.Height(), 600);
}

// The skin command is offered only when there are two skins or more.
TEST_F(MainFrameTest, SkinCommandOnlyWithSeveralSkins) {
  auto hasSkinCommand = [](CQVMainFrame* frame) {
    CMenu* menu = CMenu::FromHandle(frame->GetMenuBar().GetMenuHandle());
    return CQVMainFrame::FindMenuContaining(menu, 32732) != nullptr;
  };
  ASSERT_TRUE(Start());
  ASSERT_NE(nullptr, Frame());
  EXPECT_TRUE(hasSkinCommand(Frame()));
  // Trimmed as the frame trims it: no world items, no tools, no updater.
  CMenu* menu = CMenu::FromHandle(Frame()->GetMenuBar().GetMenuHandle());
  for (UINT gone : {32704u, 32711u, 32740u, 32733u, 32737u, 32714u})
    EXPECT_EQ(nullptr, CQVMainFrame::FindMenuContaining(menu, gone)) << gone;
  ASSERT_NE(nullptr, menu->GetSubMenu(3));
  EXPECT_EQ(32750u, menu->GetSubMenu(3)->GetMenuItemID(0));
  ASSERT_NE(nullptr, menu->GetSubMenu(4));
  EXPECT_EQ(32900u, menu->GetSubMenu(4)->GetMenuItemID(0));
}

TEST_F(MainFrameTest, OneSkinLeavesNoSkinCommand) {
  fs::remove_all(m_prefix->host(std::string(kGuiSkins) + "Oc\xE9" "an"));
  ASSERT_TRUE(Start());
  ASSERT_NE(nullptr, Frame());
  CMenu* menu = CMenu::FromHandle(Frame()->GetMenuBar().GetMenuHandle());
  EXPECT_EQ(nullptr, CQVMainFrame::FindMenuContaining(menu, 32732));
  EXPECT_NE(nullptr, CQVMainFrame::FindMenuContaining(menu, 32730));
}

// Press on the close button, move out, release: nothing happens and the
// button is drawn normal again; press and release on it closes the viewer.
TEST_F(MainFrameTest, CloseButtonActsOnlyOnAReleaseInside) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  CRect window = WindowRect(*frame);
  CPoint close = frame->GetCloseRect().CenterPoint() + window.TopLeft();
  CPoint away(window.left + 200, window.top + 5);
  auto lparam = [](CPoint p) { return MAKELPARAM(p.x, p.y); };
  frame->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, lparam(close));
  EXPECT_EQ(1, frame->GetCloseState());
  frame->SendMessage(WM_NCHITTEST, 0, lparam(away));
  EXPECT_EQ(0, frame->GetCloseState());
  frame->SendMessage(WM_NCLBUTTONUP, HTCAPTION, lparam(away));
  qv::testkit::run_until_idle();
  ASSERT_TRUE(::IsWindow(frame->GetSafeHwnd()));

  HWND main = frame->GetSafeHwnd();
  frame->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, lparam(close));
  frame->SendMessage(WM_NCLBUTTONUP, HTCLOSE, lparam(close));
  EXPECT_FALSE(::IsWindow(main));
  MSG msg;
  bool quit = false;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

// Alt + a letter goes to the menu bar: "f" drops the first popup down.
TEST_F(MainFrameTest, AltLetterReachesTheMenuBar) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  bool tracked = false;
  int index = -1;
  qv::testkit::on_modal_idle([&] {
    tracked = frame->GetMenuBar().IsTracking();
    index = frame->GetMenuBar().GetCurrentIndex();
    qv::testkit::press_key(VK_ESCAPE);
  });
  MSG msg{frame->GetSafeHwnd(), WM_SYSCHAR, 'f', 0, 0, {0, 0}};
  EXPECT_TRUE(frame->PreTranslateMessage(&msg));
  qv::testkit::on_modal_idle(nullptr);
  EXPECT_TRUE(tracked);
  EXPECT_EQ(0, index);
}

// Another skin applied in the chooser (Apply, the chooser staying open)
// re-skins the windows at once (the caption bitmap, its pixels, the mode
// bar's tab), is remembered in the options and is the skin of the next
// start.
TEST_F(MainFrameTest, AnotherSkinLiveAndAfterARestart) {
  StartupTest::WriteString(QV_KEY_OPTIONS, QV_VAL_SKIN, "d\xE9" "faut");
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  CRect window = WindowRect(*frame);
  CRect bar = WindowRect(frame->GetModeBar());
  frame->SendMessage(WM_NCPAINT);
  qv::testkit::run_until_idle();
  COLORREF captionBefore = qv::testkit::pixel(window.left + 40, window.top + 3);
  COLORREF tabBefore = qv::testkit::pixel(bar.left + 3, bar.top + 3);
  HBITMAP bitmapBefore = frame->GetCaptionBitmap();

  // In the chooser: a click on the other skin, Apply, then OK (which now
  // reads "Fermer"). A click takes two idle turns: the pointer moves first.
  auto chooser = [frame]() -> HWND {
    CQVSkinChooserDialog* dlg = frame->GetSkinChooser();
    return dlg ? dlg->GetSafeHwnd() : nullptr;
  };
  auto entry = [&]() -> POINT {
    auto* list = static_cast<CQVResultList*>(
        CWnd::FromHandlePermanent(::GetDlgItem(chooser(), CQVSkinChooserDialog::kListId)));
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
      CString text;
      list->GetItem(i)->GetPlainText(text);
      if (text.Find("<B>Oc\xE9" "an</B>") != 0) continue;
      CRect r = list->GetItem(i)->GetRect();
      return qv::testkit::client_point(list->m_hWnd, r.left + 8, r.top + 4 - list->GetScrollOffset());
    }
    ADD_FAILURE() << "no entry for the other skin";
    return POINT{0, 0};
  };
  auto button = [&](int id) -> POINT {
    CRect r;
    ::GetWindowRect(::GetDlgItem(chooser(), id), &r);
    return POINT{r.CenterPoint().x, r.CenterPoint().y};
  };
  CString live;
  COLORREF captionLive = 0, tabLive = 0;
  POINT at{};
  std::vector<std::function<void()>> steps = {
      [&] { at = entry(), qv::testkit::move_to(at.x, at.y); },
      [&] { qv::testkit::click(at.x, at.y); },
      [&] { at = button(CQVSkinChooserDialog::kApplyId), qv::testkit::move_to(at.x, at.y); },
      [&] { qv::testkit::click(at.x, at.y); },
      [&] {
        live = frame->GetFrameSkin().GetName();
        frame->SendMessage(WM_NCPAINT);
        frame->UpdateWindow();
        captionLive = qv::testkit::pixel(window.left + 40, window.top + 3);
        tabLive = qv::testkit::pixel(bar.left + 3, bar.top + 3);
        at = button(IDOK), qv::testkit::move_to(at.x, at.y);
      },
      [&] { qv::testkit::click(at.x, at.y); },
  };
  size_t step = 0;
  int idle = 0;
  qv::testkit::on_modal_idle([&] {
    if (!chooser()) return;
    if (step < steps.size()) return steps[step++]();
    // A step that went astray must not leave the test waiting.
    if (++idle > 50) ::PostMessageA(chooser(), WM_COMMAND, IDCANCEL, 0);
  });
  frame->SendMessage(WM_COMMAND, 32732);
  qv::testkit::on_modal_idle(nullptr);
  EXPECT_EQ(steps.size(), step);
  EXPECT_EQ(CString("Oc\xE9" "an"), live) << "applied while the chooser was open";
  EXPECT_NE(captionBefore, captionLive);
  EXPECT_NE(tabBefore, tabLive);
  EXPECT_NE(bitmapBefore, frame->GetCaptionBitmap());
  EXPECT_EQ(nullptr, frame->GetSkinChooser());
  EXPECT_EQ(std::string("Oc\xE9" "an"), ReadString(QV_KEY_OPTIONS, QV_VAL_SKIN));

  // LoadSkin(null) leaves the windows the frame's own skin, the default
  // one, without a caption picture.
  frame->LoadSkin(nullptr);
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetCaptionBitmap());

  // The next start takes the remembered skin.
  frame->SendMessage(WM_CLOSE);
  qv::testkit::run_until_idle();
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  m_app->ExitInstance();
  AfxOleTerm();
  StopUpdateWatcher();
  m_app = std::make_unique<CQVExplorerApp>();
  m_app->m_strProgramFolder = kProductBin;
  ASSERT_TRUE(Start());
  ASSERT_NE(nullptr, Frame());
  EXPECT_EQ(CString("Oc\xE9" "an"), Frame()->GetFrameSkin().GetName());
}

// The mode bar: world 3 is offered only in explore mode, so SetWorld (3)
// posts search, browse and explore in that order; world 2 falls back to
// the simple scope; Enter in the field gives command 1000.
TEST_F(MainFrameTest, ModeBarWorldsScopesAndEnter) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  HWND main = frame->GetSafeHwnd();
  CQVModeBar& bar = frame->GetModeBar();
  PostedCommands(main);
  bar.SetWorld(3);
  EXPECT_EQ((std::vector<UINT>{1007, 1009, 1008}), PostedCommands(main));
  EXPECT_EQ(1, bar.GetMode());
  EXPECT_EQ(3, bar.GetWorld());
  EXPECT_EQ(-1, bar.GetSearchScope());

  bar.SetWorld(0);
  bar.SendMessage(WM_COMMAND, 3013);
  EXPECT_EQ(1, bar.GetSearchScope());
  bar.SetWorld(2);
  EXPECT_EQ(0, bar.GetSearchScope());
  EXPECT_FALSE(bar.GetButton(3013).IsWindowEnabled());
  bar.SetWorld(6);
  EXPECT_EQ(2, bar.GetMode());
  PostedCommands(main);

  bar.SetWorld(0);
  PostedCommands(main);
  qv::testkit::MessageSpy spy;
  spy.watch(main);
  bar.GetSearchField().SetFocus();
  qv::testkit::type_text("coeur");
  qv::testkit::press_key(VK_RETURN);
  qv::testkit::run_until_idle();
  EXPECT_EQ(CString("coeur"), frame->GetSearchText());
  bool ok = false;
  for (const qv::testkit::Recorded& r : spy.messages())
    if (r.message == WM_COMMAND && LOWORD(r.wParam) == 1000) ok = true;
  EXPECT_TRUE(ok) << spy.dump();

}

// An exception that escapes one of the frame's handlers (a history file
// that cannot be removed while the main window is destroyed) reaches the
// class library's standard report instead of passing unnoticed; what the
// handler did before it (the window state written) stands.
class ThrowingFrame : public CQVMainFrame {
 public:
  static IQVAppFrame* Make() { return new ThrowingFrame; }

 protected:
  void OnDestroy() override {
    CQVMainFrame::OnDestroy();
    AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, "C:\\History\\Coeur.0.2.vnx");
  }
};

TEST_F(MainFrameTest, AnExceptionOfAHandlerIsReported) {
  QVSetMainFrameFactory(&ThrowingFrame::Make);
  SetOption(QV_VAL_MAX_SIZE, 0);
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  frame->SetWindowPos(nullptr, 0, 0, 1010, 730, SWP_NOMOVE | SWP_NOZORDER);
  std::string report;
  qv::testkit::on_modal_idle([&] {
    HWND box = ::GetActiveWindow();
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[512] = "";
      ::GetWindowTextA(c, text, sizeof text);
      report += text;
    }
    qv::testkit::press_key(VK_RETURN);
  });
  HWND main = frame->GetSafeHwnd();
  frame->SendMessage(WM_CLOSE);
  qv::testkit::on_modal_idle(nullptr);
  qv::testkit::run_until_idle();
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_NE(std::string::npos, report.find("Coeur.0.2.vnx")) << report;
  EXPECT_EQ(1010u, ReadDword(QV_KEY_OPTIONS, QV_VAL_CX));
}

// The presentation assistant, another program's main window (a thread of
// its own here): it answers the window query for its number and counts the
// skin messages; while `hang` is set it stops answering inside the message
// until `release` is set.
class FakeAssistant {
 public:
  FakeAssistant() {
    s_self = this;
    m_thread = std::thread([this] { Run(); });
    ::WaitForSingleObject(m_ready, INFINITE);
  }
  ~FakeAssistant() {
    ::SetEvent(m_release);
    ::PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
    m_thread.join();
    ::CloseHandle(m_ready);
    ::CloseHandle(m_release);
    s_self = nullptr;
  }
  std::atomic<int> m_changes{0};
  std::atomic<bool> m_hang{false};

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == GET_WINDOW__VORNA_MSG) return wp == QV_PROGRAM_TALKBOARD && lp == reinterpret_cast<LPARAM>(hwnd) ? lp : 0;
    if (msg == WM_USER_CHANGESKIN) {
      ++s_self->m_changes;
      if (s_self->m_hang) ::WaitForSingleObject(s_self->m_release, INFINITE);
      return 0;
    }
    if (msg == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
  void Run() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "QVTestAssistant";
    ::RegisterClassA(&wc);
    m_hwnd = ::CreateWindowExA(0, wc.lpszClassName, "Assistant", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    ::SetEvent(m_ready);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
  }
  static inline FakeAssistant* s_self = nullptr;
  HANDLE m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND m_hwnd = nullptr;
  std::thread m_thread;
};

// Every skin change is forwarded to a running assistant; a hung assistant
// costs the viewer its time-out, not a hang.
TEST_F(MainFrameTest, SkinChangesReachTheAssistantWhichCannotHangTheViewer) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  FakeAssistant assistant;
  frame->LoadSkin(&frame->GetFrameSkin());
  EXPECT_EQ(1, assistant.m_changes.load());

  assistant.m_hang = true;
  const auto start = std::chrono::steady_clock::now();
  frame->LoadSkin(&frame->GetFrameSkin());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(::IsWindow(frame->GetSafeHwnd()));
  // The message did reach it (a loaded machine may have been slow to run it).
  for (int i = 0; i < 3000 && assistant.m_changes < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(2, assistant.m_changes.load());
}

}  // namespace
