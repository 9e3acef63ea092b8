// The application's message loop: idle processing, WM_QUIT and its exit
// code, the program start, modal loops and the wait cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/msgbox.h"
#include "mfc/afxwin.h"
#include "testkit/testkit.h"
#include "user/user.h"

namespace {

using namespace qv::testkit;

class MainWnd : public CWnd {
 public:
  std::vector<std::string>* log = nullptr;
  UINT_PTR quit_on_timer = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER && log) log->push_back("msg" + std::to_string(message - WM_USER));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnTimer(UINT_PTR nIDEvent) override {
    if (log) log->push_back("timer");
    if (nIDEvent == quit_on_timer) {
      KillTimer(nIDEvent);
      AfxPostQuitMessage(9);
    }
  }
};

class LoopApp : public CWinApp {
 public:
  std::vector<std::string> log;
  int quit_code = 3;
  LoopApp() : CWinApp("LoopTest") {}
  BOOL OnIdle(LONG lCount) override {
    log.push_back("idle" + std::to_string(lCount));
    BOOL more = CWinApp::OnIdle(lCount);
    if (lCount == 1 && quit_code >= 0) ::PostQuitMessage(quit_code);
    return more;
  }
};

struct AppTest : ::testing::Test {
  VirtualClock clock;
  void TearDown() override { on_modal_idle(nullptr); }
};

TEST_F(AppTest, RunProcessesPostedMessagesThenIdlesAndEndsWithTheQuitCode) {
  LoopApp app;
  EXPECT_EQ(&app, AfxGetApp());
  EXPECT_EQ(&app, AfxGetThread());
  EXPECT_STREQ("LoopTest", app.m_pszAppName);
  MainWnd wnd;
  wnd.log = &app.log;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  app.m_pMainWnd = &wnd;
  EXPECT_EQ(&wnd, AfxGetMainWnd());
  wnd.PostMessage(WM_USER + 1);
  wnd.PostMessage(WM_USER + 2);
  EXPECT_EQ(3, app.Run());
  EXPECT_EQ((std::vector<std::string>{"msg1", "msg2", "idle0", "idle1"}), app.log);
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), app.m_msgCur.message);
  app.m_pMainWnd = nullptr;
}

TEST_F(AppTest, MessagesAfterIdleStartANewIdlePeriod) {
  LoopApp app;
  app.quit_code = -1;
  MainWnd wnd;
  wnd.log = &app.log;
  wnd.quit_on_timer = 5;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  app.m_pMainWnd = &wnd;
  wnd.SetTimer(5, 100, nullptr);
  // The loop waits once idle is over; the wait hands the time to the timer.
  on_modal_idle([] { advance(100); });
  EXPECT_EQ(9, app.Run());
  EXPECT_EQ((std::vector<std::string>{"idle0", "idle1", "timer"}), app.log);
  app.m_pMainWnd = nullptr;
}

TEST_F(AppTest, DestroyingTheMainWindowEndsTheLoop) {
  LoopApp app;
  app.quit_code = -1;
  auto* wnd = new MainWnd;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  app.m_pMainWnd = wnd;
  wnd->PostMessage(WM_CLOSE);  // DefWindowProc destroys it
  EXPECT_EQ(0, app.Run());
  EXPECT_EQ(nullptr, app.m_pMainWnd);
  delete wnd;
}

class StartApp : public CWinApp {
 public:
  BOOL init_result = TRUE;
  int exits = 0;
  BOOL InitInstance() override {
    auto* wnd = new MainWnd;
    if (!wnd->CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr)) return FALSE;
    m_pMainWnd = wnd;
    owned = wnd;
    if (init_result) wnd->PostMessage(WM_CLOSE);
    return init_result;
  }
  int ExitInstance() override {
    ++exits;
    return CWinApp::ExitInstance();
  }
  ~StartApp() override { delete owned; }
  CWnd* owned = nullptr;
};

TEST_F(AppTest, WinMainRunsInitInstanceAndTheLoop) {
  StartApp app;
  char cmd[] = "-x file";
  EXPECT_EQ(0, AfxWinMain(nullptr, nullptr, cmd, SW_SHOW));
  EXPECT_STREQ("-x file", app.m_lpCmdLine);
  EXPECT_NE(nullptr, AfxGetInstanceHandle());
  EXPECT_EQ(1, app.exits);
}

TEST_F(AppTest, WinMainWithFailedInitDestroysTheMainWindowAndExits) {
  StartApp app;
  app.init_result = FALSE;
  AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW);
  EXPECT_EQ(1, app.exits);
  ASSERT_NE(nullptr, app.owned);
  EXPECT_EQ(nullptr, app.owned->m_hWnd);
  // The main window's end posted WM_QUIT; nobody else must see it.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class ModalWnd : public CWnd {
 public:
  int kicks = 0;
  int end_at = 3;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KICKIDLE) {
      ++kicks;
      if (kicks == end_at) EndModalLoop(5);
      return TRUE;  // more idle work
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(AppTest, ModalLoopRunsUntilEndModalLoopAndShowsTheWindowOnIdle) {
  ModalWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(5, wnd.RunModalLoop(MLF_SHOWONIDLE));
  EXPECT_EQ(3, wnd.kicks);
  EXPECT_TRUE(wnd.IsWindowVisible());
  EXPECT_FALSE(wnd.ContinueModal());
}

TEST_F(AppTest, QuitInsideAModalLoopEndsItAndIsPassedOn) {
  ModalWnd wnd;
  wnd.end_at = 0;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ::PostQuitMessage(4);
  EXPECT_EQ(-1, wnd.RunModalLoop(MLF_NOKICKIDLE));
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(4u, msg.wParam);
}

TEST_F(AppTest, WaitCursorShowsTheHourglassWhileAlive) {
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
  ::SetCursor(arrow);
  {
    CWaitCursor outer;
    EXPECT_EQ(wait, ::GetCursor());
    {
      CWaitCursor inner;
      EXPECT_EQ(wait, ::GetCursor());
    }
    EXPECT_EQ(wait, ::GetCursor());  // still counted
    ::SetCursor(arrow);
    outer.Restore();
    EXPECT_EQ(wait, ::GetCursor());
  }
  EXPECT_EQ(arrow, ::GetCursor());
  EXPECT_EQ(0, qv::mfc::wait_cursor_count());
}

}  // namespace

namespace {

class EatingParent : public CWnd {
 public:
  int eaten = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_USER + 5) {
      ++eaten;
      return TRUE;
    }
    return FALSE;
  }
};

class CountingWnd : public CWnd {
 public:
  int got = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 5 || message == WM_USER + 6) ++got;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(AppTest, PumpMessageOffersMessagesToTheParentsPreTranslateMessage) {
  LoopApp app;
  EatingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  CountingWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
  app.m_pMainWnd = &parent;
  child.PostMessage(WM_USER + 5);
  child.PostMessage(WM_USER + 6);
  EXPECT_TRUE(app.PumpMessage());
  EXPECT_TRUE(app.PumpMessage());
  EXPECT_EQ(1, parent.eaten);
  EXPECT_EQ(1, child.got);
  app.m_pMainWnd = nullptr;
  run_until_idle();
}

class ThrowingWnd : public CWnd {
 protected:
  int OnCreate(LPCREATESTRUCT) override { AfxThrowResourceException(); }
};

// The handler's exception is reported to the reader (the class library's
// standard box, captioned with the application's name) and ends the message.
TEST_F(AppTest, AnExceptionInOnCreateFailsTheCreationAndIsReported) {
  LoopApp app;
  qv::dialogs::clear_answered_message_boxes();
  ThrowingWnd wnd;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  const auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("LoopTest", boxes[0].caption);
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION | MB_SYSTEMMODAL), boxes[0].type);
}

// A file exception reports its cause and file; a user exception is not
// reported again.
TEST_F(AppTest, ReportErrorShowsTheExceptionsOwnMessage) {
  LoopApp app;
  qv::dialogs::clear_answered_message_boxes();
  CFileException file(CFileException::fileNotFound, 2, "C:\\res\\lib.dll");
  EXPECT_EQ(IDOK, file.ReportError());
  CException bare;
  EXPECT_EQ(IDOK, bare.ReportError(MB_OK | MB_ICONSTOP));
  const auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].text.find("lib.dll")) << boxes[0].text;
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), boxes[0].type);
  EXPECT_NE(std::string::npos, boxes[1].text.find("internal error")) << boxes[1].text;
  EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes[1].type);
  EXPECT_EQ(IDYES, AfxMessageBox("Question ?", MB_YESNO));
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), qv::dialogs::answered_message_boxes().back().type);
}

}  // namespace
