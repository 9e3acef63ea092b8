// Mouse and keyboard input: activation and WM_SETCURSOR before buttons,
// double clicks, capture, wheel routing, cursors, keys and characters, the
// move and size loops and the caption buttons.

#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    spy.ignore(WM_NCHITTEST);
    spy.ignore(WM_PAINT);
    spy.ignore(WM_NCPAINT);
    spy.ignore(WM_ERASEBKGND);
    spy.ignore(WM_GETTEXT);
    spy.ignore(WM_MOUSEMOVE);
    spy.ignore(WM_NCMOUSEMOVE);
  }
  MessageSpy spy;
};

TEST_F(InputTest, ClickOnInactiveWindowActivatesBeforeTheButtonMessages) {
  HWND a = popup(100, 100, 100, 100);
  HWND b = popup(300, 100, 100, 100);
  run_until_idle();
  ASSERT_EQ(b, GetActiveWindow());
  move_to(150, 150);
  spy.watch(a);
  click(150, 150);
  EXPECT_EQ(a, GetActiveWindow());
  EXPECT_EQ("", spy.compare({
                    {WM_MOUSEACTIVATE, sent | wparam | lparam, reinterpret_cast<WPARAM>(a), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                    {WM_WINDOWPOSCHANGING, sent},
                    {WM_WINDOWPOSCHANGED, sent},
                    {WM_NCACTIVATE, sent | wparam, TRUE},
                    {WM_ACTIVATE, sent | wparam, WA_CLICKACTIVE},
                    {WM_SETFOCUS, sent | defwinproc},
                    {WM_SETCURSOR, sent | lparam, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                    {WM_LBUTTONDOWN, posted | wparam | lparam, MK_LBUTTON, MAKELPARAM(50, 50)},
                    {WM_LBUTTONUP, posted | wparam | lparam, 0, MAKELPARAM(50, 50)},
                }));
  // A second click on the active window: no activation.
  spy.clear();
  click(150, 150);
  advance(1000);
  EXPECT_EQ("", spy.compare({{WM_SETCURSOR, sent}, {WM_LBUTTONDBLCLK, posted}, {WM_LBUTTONUP, posted}}));
}

TEST_F(InputTest, MouseActivateCanRefuseAndEat) {
  HWND a = popup(100, 100, 100, 100);
  HWND b = popup(300, 100, 100, 100);
  run_until_idle();
  int downs = 0;
  g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == a && m == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    if (h == a && m == WM_LBUTTONDOWN) ++downs;
    return std::nullopt;
  };
  click(150, 150);
  EXPECT_EQ(b, GetActiveWindow());
  EXPECT_EQ(0, downs);
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyleTimeAndPlace) {
  HWND dbl = popup(100, 100, 100, 100);
  HWND plain = popup(300, 100, 100, 100, 0, "QVPlain");
  run_until_idle();
  spy.watch(dbl);
  spy.watch(plain);
  spy.ignore(WM_SETCURSOR);
  spy.ignore(WM_LBUTTONUP);
  spy.ignore(WM_MOUSEACTIVATE);
  spy.ignore(WM_ACTIVATE);
  spy.ignore(WM_NCACTIVATE);
  spy.ignore(WM_SETFOCUS);
  spy.ignore(WM_KILLFOCUS);
  spy.ignore(WM_WINDOWPOSCHANGING);
  spy.ignore(WM_WINDOWPOSCHANGED);
  click(150, 150);
  advance(GetDoubleClickTime());
  click(151, 151);  // within the time and the 4 x 4 rectangle
  click(151, 151);  // a third click starts over
  advance(GetDoubleClickTime() + 1);
  click(151, 151);  // too late
  advance(10);
  click(155, 151);  // too far
  double_click(350, 150);  // no CS_DBLCLKS
  EXPECT_EQ("", spy.compare({
                    {WM_LBUTTONDOWN, posted, 0, 0, dbl},
                    {WM_LBUTTONDBLCLK, posted, 0, 0, dbl},
                    {WM_LBUTTONDOWN, posted, 0, 0, dbl},
                    {WM_LBUTTONDOWN, posted, 0, 0, dbl},
                    {WM_LBUTTONDOWN, posted, 0, 0, dbl},
                    {WM_LBUTTONDOWN, posted, 0, 0, plain},
                    {WM_LBUTTONDOWN, posted, 0, 0, plain},
                }));
}

TEST_F(InputTest, CaptureGetsTheMouseEverywhere) {
  HWND a = popup(100, 100, 100, 100);
  HWND b = popup(300, 100, 100, 100);
  run_until_idle();
  SetCapture(a);
  spy.watch(a);
  spy.watch(b);
  click(350, 150);
  EXPECT_EQ("", spy.compare({
                    {WM_LBUTTONDOWN, posted | lparam, 0, MAKELPARAM(250, 50), a},
                    {WM_LBUTTONUP, posted | lparam, 0, MAKELPARAM(250, 50), a},
                }));
  ReleaseCapture();
  spy.clear();
  click(350, 150);
  EXPECT_EQ(b, spy.messages().empty() ? nullptr : spy.messages().back().hwnd);
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToItsParents) {
  HWND top = popup(100, 100, 200, 200);
  HWND c = child(top, 10, 10, 50, 50);
  run_until_idle();
  SetFocus(c);
  int parent_wheels = 0;
  short delta = 0;
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == top && m == WM_MOUSEWHEEL) {
      ++parent_wheels;
      delta = GET_WHEEL_DELTA_WPARAM(w);
      return 0;
    }
    return std::nullopt;
  };
  move_to(500, 500);  // the pointer elsewhere: the wheel still goes to the focus
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(1, parent_wheels);
  EXPECT_EQ(-WHEEL_DELTA, delta);
}

TEST_F(InputTest, CursorsFromTheClassAndTheFrame) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  run_until_idle();
  move_to(150, 180);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), GetCursor());
  move_to(101, 180);  // left border
  EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZEWE), GetCursor());
  move_to(150, 101);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZENS), GetCursor());
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZENS), SetCursor(hand));
  EXPECT_EQ(hand, GetCursor());
  EXPECT_EQ(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCE(1)));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(150, p.x);
  EXPECT_EQ(-1, ShowCursor(FALSE));
  EXPECT_EQ(0, ShowCursor(TRUE));
  (void)h;
}

TEST_F(InputTest, HitTestTransparentPassesToTheWindowBelow) {
  HWND top = popup(100, 100, 200, 200);
  HWND over = child(top, 0, 0, 100, 100, 1);
  run_until_idle();
  g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == over && m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  EXPECT_EQ(top, WindowFromPoint(POINT{150, 150}));
  EXPECT_EQ(over, ChildWindowFromPoint(top, POINT{50, 50}));
  EXPECT_EQ(top, ChildWindowFromPoint(top, POINT{150, 150}));
  EXPECT_EQ(nullptr, ChildWindowFromPoint(top, POINT{250, 150}));
  ShowWindow(over, SW_HIDE);
  EXPECT_EQ(top, ChildWindowFromPointEx(top, POINT{50, 50}, CWP_SKIPINVISIBLE));
}

TEST_F(InputTest, KeysCharactersAndKeyState) {
  HWND top = popup(100, 100, 200, 200);
  HWND c = child(top, 10, 10, 50, 50);
  run_until_idle();
  SetFocus(c);
  std::string chars;
  bool shift_seen = false;
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == c && m == WM_CHAR) chars += static_cast<char>(w);
    if (h == c && m == WM_KEYDOWN && w == 'A' && (GetKeyState(VK_SHIFT) & 0x8000)) shift_seen = true;
    return std::nullopt;
  };
  spy.watch(c);
  type_text("Ab\xE9");
  EXPECT_EQ("Ab\xE9", chars);
  EXPECT_TRUE(shift_seen);
  auto msgs = spy.messages();
  ASSERT_GE(msgs.size(), 3u);
  EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), msgs[0].message);
  EXPECT_EQ(static_cast<WPARAM>(VK_SHIFT), msgs[0].wParam);
  EXPECT_EQ(0x2A, (msgs[0].lParam >> 16) & 0xFF);  // scan code
  // Key up: transition and previous-state bits.
  spy.clear();
  press_key(VK_RETURN);
  msgs = spy.messages();
  ASSERT_EQ(3u, msgs.size());
  EXPECT_EQ(static_cast<UINT>(WM_CHAR), msgs[1].message);
  EXPECT_EQ(static_cast<WPARAM>('\r'), msgs[1].wParam);
  EXPECT_EQ(0xC0000000u, static_cast<uint32_t>(msgs[2].lParam) & 0xC0000000u);
  EXPECT_EQ(0, GetKeyState(VK_RETURN) & 0x8000);
}

TEST_F(InputTest, AltF4ClosesTheTopLevelWindow) {
  HWND top = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  HWND c = child(top, 10, 10, 50, 50);
  run_until_idle();
  SetFocus(c);
  key_down(VK_MENU);
  press_key(VK_F4);
  key_up(VK_MENU);
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindow) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr, 0, 0, "Drag me");
  run_until_idle();
  spy.watch(h);
  spy.ignore(WM_SETCURSOR);
  spy.ignore(WM_GETMINMAXINFO);
  spy.ignore(WM_WINDOWPOSCHANGING);
  spy.ignore(WM_WINDOWPOSCHANGED);
  spy.ignore(WM_NCCALCSIZE);
  spy.ignore(WM_MOVE);
  spy.ignore(WM_CAPTURECHANGED);
  int step = 0;
  on_modal_idle([&] {
    // The loop runs inside the button press: move twice, then let go.
    if (step == 0) qv::user::inject_mouse_move(POINT{180, 130});
    if (step == 1) qv::user::inject_mouse_move(POINT{250, 160});
    if (step == 2) qv::user::inject_mouse_button(qv::user::MouseButton::Left, false);
    ++step;
  });
  move_to(150, 110);
  press();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(200, r.left);
  EXPECT_EQ(150, r.top);
  EXPECT_EQ(400, r.right);
  EXPECT_EQ("", spy.compare({
                    {WM_NCLBUTTONDOWN, posted | wparam, HTCAPTION},
                    {WM_SYSCOMMAND, sent | defwinproc | wparam, SC_MOVE + HTCAPTION},
                    {WM_ENTERSIZEMOVE, sent | defwinproc},
                    {WM_MOVING, sent | defwinproc},
                    {WM_MOVING, sent | defwinproc},
                    {WM_MOVING, sent | defwinproc},
                    {WM_EXITSIZEMOVE, sent | defwinproc},
                }));
}

TEST_F(InputTest, DraggingTheBorderSizesWithinTheTrackingLimits) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  run_until_idle();
  g_handler = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{150, 100};
      return 0;
    }
    return std::nullopt;
  };
  int step = 0;
  on_modal_idle([&] {
    if (step == 0) qv::user::inject_mouse_move(POINT{350, 180});
    if (step == 1) qv::user::inject_mouse_button(qv::user::MouseButton::Left, false);
    ++step;
  });
  move_to(299, 180);  // right border
  press();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(251, r.right - r.left);
  step = 0;
  on_modal_idle([&] {
    if (step == 0) qv::user::inject_mouse_move(POINT{120, 180});
    if (step == 1) qv::user::inject_mouse_button(qv::user::MouseButton::Left, false);
    ++step;
  });
  move_to(350, 180);
  press();
  GetWindowRect(h, &r);
  EXPECT_EQ(150, r.right - r.left);  // the minimum tracking width
  // Escape puts the window back.
  step = 0;
  on_modal_idle([&] {
    if (step == 0) qv::user::inject_mouse_move(POINT{400, 180});
    if (step == 1) qv::user::inject_key(VK_ESCAPE, true);
    ++step;
  });
  move_to(249, 180);
  press();
  GetWindowRect(h, &r);
  EXPECT_EQ(150, r.right - r.left);
  qv::user::inject_key(VK_ESCAPE, false);
  release();
}

TEST_F(InputTest, CaptionCloseButton) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  run_until_idle();
  RECT r;
  GetWindowRect(h, &r);
  POINT close{r.right - 12, r.top + 12};
  ASSERT_EQ(HTCLOSE, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)));
  // Pressing and releasing elsewhere does not close.
  move_to(close.x, close.y);
  press();
  move_to(r.left + 50, r.top + 50);
  release();
  EXPECT_TRUE(IsWindow(h));
  click(close.x, close.y);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(InputTest, BeepOnAClickOnADisabledWindow) {
  HWND h = popup(100, 100, 100, 100);
  run_until_idle();
  EnableWindow(h, FALSE);
  int downs = 0;
  g_handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) ++downs;
    return std::nullopt;
  };
  click(150, 150);
  EXPECT_EQ(0, downs);
  EXPECT_EQ(1u, qv::user::beeps().size());
}

}  // namespace
