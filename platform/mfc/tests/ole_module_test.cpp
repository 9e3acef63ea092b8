// Module states (AFX_MANAGE_STATE) and the application's OLE object count
// (AfxOleLockApp / AfxOleUnlockApp), as a served object's module uses them.

#include <gtest/gtest.h>

#include <thread>

#include "mfc/afxdisp.h"
#include "mfc/afxwin.h"

namespace {

AFX_MODULE_STATE* StateInside(AFX_MODULE_STATE* state) {
  AFX_MANAGE_STATE(state);
  return AfxGetModuleState();
}

TEST(ModuleState, ManageStateSwitchesForTheScopeAndRestoresAfterIt) {
  AFX_MODULE_STATE own(TRUE);
  AFX_MODULE_STATE* app = AfxGetAppModuleState();
  EXPECT_EQ(AfxGetModuleState(), app);
  EXPECT_EQ(AfxGetStaticModuleState(), app);
  EXPECT_EQ(StateInside(&own), &own);
  EXPECT_EQ(AfxGetModuleState(), app);
  {
    AFX_MANAGE_STATE(&own);
    // A nested switch to the program's state comes back to the outer one.
    EXPECT_EQ(StateInside(app), app);
    EXPECT_EQ(AfxGetModuleState(), &own);
    // Another thread still acts for the program.
    AFX_MODULE_STATE* other = nullptr;
    std::thread([&] { other = AfxGetModuleState(); }).join();
    EXPECT_EQ(other, app);
  }
  EXPECT_EQ(AfxGetModuleState(), app);
}

TEST(ModuleState, AnExceptionLeavingTheScopeRestoresTheState) {
  AFX_MODULE_STATE own(TRUE);
  try {
    AFX_MANAGE_STATE(&own);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
}

// AfxOleInit enters the apartment that the message filter needs; the
// filter puts back the one it replaced; AfxWinMain ends OLE after the
// application's own exit.
class OleApp : public CWinApp {
 public:
  COleMessageFilter filter;
  BOOL registered = FALSE;
  HRESULT afterExit = E_FAIL;
  BOOL InitInstance() override {
    if (!AfxOleInit()) return FALSE;
    filter.EnableBusyDialog(FALSE);
    filter.EnableNotRespondingDialog(FALSE);
    registered = filter.Register();
    return FALSE;
  }
  int ExitInstance() override {
    filter.Revoke();
    // OLE still runs here: a second initialisation only counts.
    afterExit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(afterExit)) CoUninitialize();
    return 7;
  }
};

TEST(OleInit, TheFilterNeedsTheApartmentAndOleEndsWithTheProgram) {
  COleMessageFilter early;
  EXPECT_FALSE(early.Register());
  {
    OleApp app;
    EXPECT_EQ(7, AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_TRUE(app.registered);
    EXPECT_FALSE(app.filter.IsRegistered());
    EXPECT_FALSE(app.filter.IsBusyDialogEnabled());
    EXPECT_EQ(S_FALSE, app.afterExit);
  }
  // OLE ended with AfxWinMain: the first initialisation is a new one.
  EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  CoUninitialize();
  EXPECT_FALSE(early.Register());
}

class OleLockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (!AfxOleCanExitApp()) AfxOleUnlockApp();
    AfxOleSetUserCtrl(TRUE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  static bool QuitPosted() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  }
};

TEST_F(OleLockTest, LocksCountAndAnUnbalancedUnlockStaysAtZero) {
  EXPECT_TRUE(AfxOleCanExitApp());
  AfxOleLockApp();
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  EXPECT_TRUE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  EXPECT_TRUE(AfxOleCanExitApp());
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
}

TEST_F(OleLockTest, TheLastUnlockKeepsAnApplicationTheUserControls) {
  CWinApp app("OleLock");
  AfxOleLockApp();
  AfxOleUnlockApp();
  EXPECT_FALSE(QuitPosted());
}

TEST_F(OleLockTest, TheLastUnlockEndsAServingApplication) {
  CWinApp app("OleLock");
  // Without a main window the loop is told to quit.
  AfxOleSetUserCtrl(FALSE);
  AfxOleLockApp();
  AfxOleUnlockApp();
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(AfxOleGetUserCtrl());

  // With one, the main window is destroyed.
  auto* wnd = new CWnd;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  app.m_pMainWnd = wnd;
  AfxOleSetUserCtrl(FALSE);
  AfxOleLockApp();
  AfxOleUnlockApp();
  EXPECT_EQ(wnd->GetSafeHwnd(), nullptr);
  app.m_pMainWnd = nullptr;
  delete wnd;
}

TEST_F(OleLockTest, ADisabledMainWindowIsKept) {
  CWinApp app("OleLock");
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr));
  app.m_pMainWnd = &wnd;
  AfxOleSetUserCtrl(FALSE);
  AfxOleLockApp();
  AfxOleUnlockApp();
  EXPECT_NE(wnd.GetSafeHwnd(), nullptr);
  app.m_pMainWnd = nullptr;
  wnd.DestroyWindow();
}

}  // namespace
