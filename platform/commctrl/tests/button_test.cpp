/*
 * Drives buttons and statics with simulated mouse and keyboard input or direct messages, then
 * checks the control's state, its pixels and what it told its parent. Controls are created through
 * make, which runs the queue until idle, so the first paint is over before a test looks at
 * anything. Notifications and draw requests gather in g_notes and g_draws, which start empty in
 * each test but grow through it; a test therefore compares the full list or clears it before the
 * step it wants to judge.
 */
#include "ctltest.h"

namespace {

using ctltest::ControlTest;
using ctltest::g_draws;

class ButtonTest : public ControlTest {};

TEST_F(ButtonTest, ClickReportsOnlyWhenReleasedInside) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 80, 24, 7, "OK");
  // The button is 80 wide, so client x 200 is off it while y stays level.
  POINT in = at(b, 10, 10), out = at(b, 200, 10);
  qv::testkit::move_to(in.x, in.y);
  qv::testkit::press();
  EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  EXPECT_EQ(GetCapture(), b);
  // The press captured the mouse, so the button still hears of moves outside itself and can drop
  // its pushed look.
  qv::testkit::move_to(out.x, out.y);
  EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  qv::testkit::release();
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(GetCapture(), nullptr);

  click(b, 5, 5);
  ASSERT_EQ(codes(), std::vector<UINT>{BN_CLICKED});
  EXPECT_EQ(ctltest::g_notes[0].id, 7);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(ButtonTest, SpaceKeyAndBmClick) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 80, 24, 3, "Go");
  SetFocus(b);
  qv::testkit::key_down(VK_SPACE);
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  qv::testkit::key_up(VK_SPACE);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(codes(), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ButtonTest, DialogCodesByType) {
  struct Case {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (auto& c : cases) {
    HWND b = make(WC_BUTTON, c.style, 0, 0, 50, 20, 1, "x");
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
    DestroyWindow(b);
  }
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 0, 0, 50, 20, 1, "x");
  SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // BM_SETSTYLE may change only the button's type bits; the window bits beside them, such as
  // WS_CHILD, have to survive.
  EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & WS_CHILD, WS_CHILD);
}

TEST_F(ButtonTest, AutoCheckBoxAndThreeState) {
  HWND c = make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 10, 100, 20, 1, "Check");
  click(c, 5, 10);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  // No time passes between these clicks, so they can arrive as a double click; the second must
  // toggle the box all the same.
  click(c, 5, 10);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  HWND plain = make(WC_BUTTON, BS_CHECKBOX, 10, 40, 100, 20, 2, "Manual");
  click(plain, 5, 10);
  EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // the parent decides
  HWND tri = make(WC_BUTTON, BS_AUTO3STATE, 10, 70, 100, 20, 3, "Tri");
  for (UINT want : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
    click(tri, 5, 10);
    EXPECT_EQ(SendMessageA(tri, BM_GETCHECK, 0, 0), static_cast<LRESULT>(want));
  }
  SendMessageA(c, BM_SETCHECK, BST_INDETERMINATE, 0);  // two-state boxes take it as checked
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonTest, AutoRadioUnchecksItsGroupOnly) {
  HWND r1 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1, "A");
  HWND r2 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 30, 100, 20, 2, "B");
  HWND r3 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 50, 100, 20, 3, "C");
  // WS_GROUP starts a new group here. Membership follows creation order, so r1 to r3 form the
  // first group and must be made before this one.
  HWND g2 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 20, 4, "Other group");
  // Both groups start with a checked button: r1 must lose its mark to r3, g2 must keep it.
  SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(g2, BM_SETCHECK, BST_CHECKED, 0);
  click(r3, 5, 10);
  EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(g2, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonTest, OwnerDrawnStates) {
  HWND b = make(WC_BUTTON, BS_OWNERDRAW, 10, 10, 60, 20, 9, "Own");
  ASSERT_FALSE(g_draws.empty());
  EXPECT_EQ(g_draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(g_draws.back().CtlID, 9u);
  EXPECT_EQ(g_draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(g_draws.back().rcItem.right, 60);
  g_draws.clear();
  SendMessageA(b, BM_SETSTATE, TRUE, 0);
  ASSERT_FALSE(g_draws.empty());
  EXPECT_EQ(g_draws.back().itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_TRUE(g_draws.back().itemState & ODS_SELECTED);
  // Releasing before the clear throws away this redraw, so the focus draw below is judged alone
  // and without ODS_SELECTED.
  SendMessageA(b, BM_SETSTATE, FALSE, 0);
  g_draws.clear();
  SetFocus(b);
  ASSERT_FALSE(g_draws.empty());
  EXPECT_EQ(g_draws.back().itemAction, static_cast<UINT>(ODA_FOCUS));
  EXPECT_TRUE(g_draws.back().itemState & ODS_FOCUS);
  EXPECT_FALSE(g_draws.back().itemState & ODS_SELECTED);
  EnableWindow(b, FALSE);
  g_draws.clear();
  // Disabling may draw by itself; the list is cleared after it and a full repaint forced, so the
  // entry read shows the lasting state.
  InvalidateRect(b, nullptr, TRUE);
  qv::testkit::run_until_idle();
  ASSERT_FALSE(g_draws.empty());
  EXPECT_TRUE(g_draws.back().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, PushButtonLooksRaisedThenSunken) {
  // An empty caption keeps text off the centre pixel (30, 12), which must show the plain face;
  // pixel (0, 0) lies on the bevel.
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 60, 24, 1, "");
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(qv::testkit::client_pixel(b, 30, 12), face);
  EXPECT_EQ(qv::testkit::client_pixel(b, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  SendMessageA(b, BM_SETSTATE, TRUE, 0);
  qv::testkit::run_until_idle();
  EXPECT_EQ(qv::testkit::client_pixel(b, 0, 0), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(ButtonTest, StaticNotifiesClicksWithSsNotifyOnly) {
  HWND quiet = make(WC_STATIC, SS_LEFT, 10, 10, 80, 20, 5, "Quiet");
  HWND loud = make(WC_STATIC, SS_LEFT | SS_NOTIFY, 10, 40, 80, 20, 6, "Loud");
  click(quiet, 5, 5);
  EXPECT_TRUE(codes().empty());
  click(loud, 5, 5);
  qv::testkit::advance(1000);  // no double click with the click before
  POINT p = at(loud, 5, 5);
  qv::testkit::double_click(p.x, p.y);
  auto v = codes();
  // A double click may add an STN_CLICKED of its own first, so only the ends of the list are
  // fixed.
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v.front(), static_cast<UINT>(STN_CLICKED));
  EXPECT_EQ(v.back(), static_cast<UINT>(STN_DBLCLK));
}

TEST_F(ButtonTest, StaticBitmapAndColours) {
  HWND s = make(WC_STATIC, SS_BITMAP, 10, 10, 100, 100, 5);
  HBITMAP bm = CreateBitmap(8, 6, 1, 32, nullptr);
  EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
  EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bm));
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(rc.right, 8);  // the control takes the bitmap's size
  EXPECT_EQ(rc.bottom, 6);
  EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_ICON, 0), 0);  // wrong type for a bitmap static

  static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(red);
    return std::nullopt;
  };
  // The hook has to be in place first, because make already paints the control and asks for its
  // brush.
  HWND t = make(WC_STATIC, SS_CENTER, 10, 150, 60, 20, 8, "");
  EXPECT_EQ(qv::testkit::client_pixel(t, 3, 3), RGB(255, 0, 0));
  // The static goes before the bitmap it still shows.
  DestroyWindow(s);
  DeleteObject(bm);
}

}  // namespace
