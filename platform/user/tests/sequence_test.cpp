// Message sequences of creating, showing, sizing, activating and destroying
// windows, and of capture and focus changes.

#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

class SequenceTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    spy.ignore(WM_GETTEXT);
    spy.ignore(WM_GETICON);
    spy.ignore(WM_NCHITTEST);
    spy.ignore(WM_SETCURSOR);
    spy.ignore(WM_PAINT);
    spy.ignore(WM_NCPAINT);
    spy.ignore(WM_ERASEBKGND);
  }
  MessageSpy spy;
};

TEST_F(SequenceTest, CreateVisibleChild) {
  HWND parent = popup(0, 0, 200, 200);
  run_until_idle();
  spy.watch_all();
  HWND c = child(parent, 10, 10, 50, 50, 7);
  EXPECT_EQ("", spy.compare({
                    {WM_NCCREATE, sent, 0, 0, c},
                    {WM_NCCALCSIZE, sent | wparam, FALSE, 0, c},
                    {WM_CREATE, sent, 0, 0, c},
                    {WM_SIZE, sent | wparam | lparam, SIZE_RESTORED, MAKELPARAM(50, 50), c},
                    {WM_MOVE, sent | lparam, 0, MAKELPARAM(10, 10), c},
                    {WM_PARENTNOTIFY, sent | wparam, MAKEWPARAM(WM_CREATE, 7), 0, parent},
                    {WM_SHOWWINDOW, sent | wparam, TRUE, 0, c},
                    {WM_WINDOWPOSCHANGING, sent | wparam,
                     SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER, 0, c},
                    {WM_WINDOWPOSCHANGED, sent | wparam,
                     SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOCLIENTSIZE |
                         SWP_NOCLIENTMOVE,
                     0, c},
                }));
}

TEST_F(SequenceTest, CreateVisibleOverlappedActivatesIt) {
  spy.watch_all();
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  EXPECT_EQ("", spy.compare({
                    {WM_GETMINMAXINFO, sent},
                    {WM_NCCREATE, sent},
                    {WM_NCCALCSIZE, sent | wparam, FALSE},
                    {WM_CREATE, sent},
                    {WM_SIZE, sent | wparam, SIZE_RESTORED},
                    {WM_MOVE, sent},
                    {WM_SHOWWINDOW, sent | wparam, TRUE},
                    {WM_WINDOWPOSCHANGING, sent | wparam, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER},
                    {WM_ACTIVATEAPP, sent | wparam, TRUE},
                    {WM_NCACTIVATE, sent | wparam, TRUE},
                    {WM_ACTIVATE, sent | wparam, WA_ACTIVE},
                    {WM_SETFOCUS, sent | defwinproc},
                    {WM_WINDOWPOSCHANGED, sent},
                }))
      << spy.dump();
  EXPECT_EQ(h, GetActiveWindow());
  EXPECT_EQ(h, GetFocus());
}

TEST_F(SequenceTest, ShowHideAndMoveChild) {
  HWND parent = popup(0, 0, 200, 200);
  HWND c = make("QVTest", WS_CHILD, 0, 0, 20, 20, parent, 3);
  run_until_idle();
  spy.watch(c);
  ShowWindow(c, SW_SHOW);
  EXPECT_EQ("", spy.compare({{WM_SHOWWINDOW, sent | wparam, TRUE}, {WM_WINDOWPOSCHANGING, sent}, {WM_WINDOWPOSCHANGED, sent}}));
  spy.clear();
  ShowWindow(c, SW_SHOW);  // already visible: nothing
  EXPECT_EQ("", spy.compare({}));
  MoveWindow(c, 5, 6, 30, 40, TRUE);
  EXPECT_EQ("", spy.compare({
                    {WM_WINDOWPOSCHANGING, sent | wparam, SWP_NOZORDER | SWP_NOACTIVATE},
                    {WM_NCCALCSIZE, sent | wparam, TRUE},
                    {WM_WINDOWPOSCHANGED, sent | wparam, SWP_NOZORDER | SWP_NOACTIVATE},
                    {WM_MOVE, sent | defwinproc | lparam, 0, MAKELPARAM(5, 6)},
                    {WM_SIZE, sent | defwinproc | wparam | lparam, SIZE_RESTORED, MAKELPARAM(30, 40)},
                }));
  spy.clear();
  SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ("", spy.compare({
                    {WM_WINDOWPOSCHANGING, sent},
                    {WM_WINDOWPOSCHANGED, sent | wparam,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE},
                }));
  spy.clear();
  ShowWindow(c, SW_HIDE);
  EXPECT_EQ("", spy.compare({
                    {WM_SHOWWINDOW, sent | wparam, FALSE},
                    {WM_WINDOWPOSCHANGING, sent | wparam, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER},
                    {WM_WINDOWPOSCHANGED, sent},
                }));
}

TEST_F(SequenceTest, MaximizeAndRestore) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  run_until_idle();
  spy.watch(h);
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_EQ("", spy.compare({
                    {WM_GETMINMAXINFO, sent},
                    {WM_WINDOWPOSCHANGING, sent},
                    {WM_GETMINMAXINFO, sent | defwinproc | optional},
                    {WM_NCCALCSIZE, sent | wparam, TRUE},
                    {WM_WINDOWPOSCHANGED, sent},
                    {WM_MOVE, sent | defwinproc},
                    {WM_SIZE, sent | defwinproc | wparam, SIZE_MAXIMIZED},
                }));
  spy.clear();
  ShowWindow(h, SW_RESTORE);
  EXPECT_EQ("", spy.compare({
                    {WM_WINDOWPOSCHANGING, sent},
                    {WM_GETMINMAXINFO, sent | defwinproc},
                    {WM_NCCALCSIZE, sent | wparam, TRUE},
                    {WM_WINDOWPOSCHANGED, sent},
                    {WM_MOVE, sent | defwinproc},
                    {WM_SIZE, sent | defwinproc | wparam, SIZE_RESTORED},
                }));
}

TEST_F(SequenceTest, ActivationBetweenPopups) {
  HWND a = popup(0, 0, 100, 100, WS_CAPTION);
  HWND b = popup(50, 50, 100, 100, WS_CAPTION);
  run_until_idle();
  ASSERT_EQ(b, GetActiveWindow());
  spy.watch(a);
  spy.watch(b);
  SetActiveWindow(a);
  EXPECT_EQ("", spy.compare({
                    {WM_NCACTIVATE, sent | wparam, FALSE, 0, b},
                    {WM_ACTIVATE, sent | wparam | lparam, WA_INACTIVE, reinterpret_cast<LPARAM>(a), b},
                    {WM_WINDOWPOSCHANGING, sent | wparam, SWP_NOSIZE | SWP_NOMOVE, 0, a},
                    {WM_WINDOWPOSCHANGED, sent, 0, 0, a},
                    {WM_NCACTIVATE, sent | wparam, TRUE, 0, a},
                    {WM_ACTIVATE, sent | wparam | lparam, WA_ACTIVE, reinterpret_cast<LPARAM>(b), a},
                    {WM_KILLFOCUS, sent | wparam, reinterpret_cast<WPARAM>(a), 0, b},
                    {WM_SETFOCUS, sent | defwinproc | wparam, reinterpret_cast<WPARAM>(b), 0, a},
                }));
  EXPECT_EQ(a, GetTopWindow(nullptr));
}

TEST_F(SequenceTest, DestroyChildAndParentOrder) {
  HWND parent = popup(0, 0, 200, 200);
  HWND c = child(parent, 0, 0, 50, 50, 9);
  HWND cc = child(c, 0, 0, 10, 10, 1);
  run_until_idle();
  spy.watch_all();
  DestroyWindow(c);
  EXPECT_EQ("", spy.compare({
                    {WM_PARENTNOTIFY, sent | wparam, MAKEWPARAM(WM_DESTROY, 9), 0, parent},
                    {WM_SHOWWINDOW, sent | wparam, FALSE, 0, c},
                    {WM_WINDOWPOSCHANGING, sent, 0, 0, c},
                    {WM_WINDOWPOSCHANGED, sent, 0, 0, c},
                    {WM_DESTROY, sent, 0, 0, c},
                    {WM_DESTROY, sent, 0, 0, cc},
                    {WM_NCDESTROY, sent, 0, 0, cc},
                    {WM_NCDESTROY, sent, 0, 0, c},
                }));
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(cc));
}

TEST_F(SequenceTest, DestroyActivePopupWithOwnedWindow) {
  HWND owner = popup(0, 0, 200, 200);
  HWND owned = make("QVTest", WS_POPUP, 10, 10, 50, 50, owner);
  run_until_idle();
  ASSERT_EQ(owner, GetActiveWindow());
  spy.watch(owner);
  spy.watch(owned);
  DestroyWindow(owner);
  EXPECT_EQ("", spy.compare({
                    {WM_WINDOWPOSCHANGING, sent | wparam,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE, 0, owner},
                    {WM_WINDOWPOSCHANGED, sent, 0, 0, owner},
                    {WM_NCACTIVATE, sent | wparam, FALSE, 0, owner},
                    {WM_ACTIVATE, sent | wparam, WA_INACTIVE, 0, owner},
                    // to every top-level window of the thread
                    {WM_ACTIVATEAPP, sent | wparam, FALSE},
                    {WM_ACTIVATEAPP, sent | wparam, FALSE},
                    {WM_KILLFOCUS, sent, 0, 0, owner},
                    {WM_DESTROY, sent, 0, 0, owned},
                    {WM_NCDESTROY, sent, 0, 0, owned},
                    {WM_DESTROY, sent, 0, 0, owner},
                    {WM_NCDESTROY, sent, 0, 0, owner},
                }));
  EXPECT_EQ(nullptr, GetActiveWindow());
  EXPECT_EQ(nullptr, GetFocus());
}

TEST_F(SequenceTest, CaptureChanges) {
  HWND a = popup(0, 0, 100, 100);
  HWND b = popup(0, 0, 100, 100);
  spy.watch(a);
  spy.watch(b);
  EXPECT_EQ(nullptr, SetCapture(a));
  EXPECT_EQ(a, SetCapture(b));
  EXPECT_EQ(b, GetCapture());
  ReleaseCapture();
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ("", spy.compare({
                    {WM_CAPTURECHANGED, sent | lparam, 0, reinterpret_cast<LPARAM>(b), a},
                    {WM_CAPTURECHANGED, sent | lparam, 0, 0, b},
                }));
}

TEST_F(SequenceTest, FocusChanges) {
  HWND top = popup(0, 0, 200, 200);
  HWND c1 = child(top, 0, 0, 50, 50, 1);
  HWND c2 = child(top, 60, 0, 50, 50, 2);
  run_until_idle();
  SetFocus(c1);
  spy.watch_all();
  EXPECT_EQ(c1, SetFocus(c2));
  EXPECT_EQ(c2, SetFocus(c2));  // no change, no messages
  EXPECT_EQ("", spy.compare({
                    {WM_KILLFOCUS, sent | wparam, reinterpret_cast<WPARAM>(c2), 0, c1},
                    {WM_SETFOCUS, sent | wparam, reinterpret_cast<WPARAM>(c1), 0, c2},
                }));
  spy.clear();
  // Hiding the focus window gives the focus to its parent.
  ShowWindow(c2, SW_HIDE);
  EXPECT_EQ(top, GetFocus());
  // Disabling a window takes the focus away from it.
  SetFocus(c1);
  EnableWindow(c1, FALSE);
  EXPECT_EQ(nullptr, GetFocus());
}

}  // namespace
