// Message cracking: each message reaches its handler with the arguments
// taken apart as the class library defines them, and the handler's answer
// is the message's result.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

class CrackWnd : public CWnd {
 public:
  std::string last;
  HBRUSH brush = nullptr;

 protected:
  void rec(const char* name, long a = 0, long b = 0, long c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%s %ld %ld %ld", name, a, b, c);
    last = buf;
  }
  void OnSize(UINT t, int cx, int cy) override { rec("Size", t, cx, cy); }
  void OnMove(int x, int y) override { rec("Move", x, y); }
  void OnTimer(UINT_PTR id) override { rec("Timer", static_cast<long>(id)); }
  void OnLButtonDown(UINT f, CPoint p) override { rec("LDown", f, p.x, p.y); }
  void OnMouseMove(UINT f, CPoint p) override { rec("Move2", f, p.x, p.y); }
  BOOL OnMouseWheel(UINT f, short z, CPoint p) override {
    rec("Wheel", f, z, p.x * 1000 + p.y);
    return TRUE;
  }
  void OnKeyDown(UINT ch, UINT rep, UINT fl) override { rec("KeyDown", ch, rep, fl); }
  void OnChar(UINT ch, UINT rep, UINT fl) override { rec("Char", ch, rep, fl); }
  void OnSysCommand(UINT id, LPARAM l) override { rec("SysCmd", id, static_cast<long>(l)); }
  LRESULT OnNcHitTest(CPoint p) override {
    rec("HitTest", p.x, p.y);
    return HTCAPTION;
  }
  BOOL OnEraseBkgnd(CDC* pDC) override {
    rec("Erase", pDC != nullptr);
    return 5;
  }
  BOOL OnSetCursor(CWnd* pWnd, UINT hit, UINT msg) override {
    rec("SetCursor", pWnd == this, hit, msg);
    return TRUE;
  }
  int OnMouseActivate(CWnd*, UINT hit, UINT msg) override {
    rec("MouseActivate", hit, msg);
    return MA_NOACTIVATE;
  }
  UINT OnGetDlgCode() override {
    rec("DlgCode");
    return DLGC_WANTALLKEYS;
  }
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override { rec("Activate", state, other != nullptr, minimized); }
  void OnShowWindow(BOOL show, UINT status) override { rec("Show", show, status); }
  void OnContextMenu(CWnd* pWnd, CPoint p) override { rec("Context", pWnd == this, p.x, p.y); }
  void OnNcLButtonDown(UINT hit, CPoint p) override { rec("NcLDown", hit, p.x, p.y); }
  HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT type) override {
    rec("CtlColor", pDC != nullptr, type);
    return brush;
  }
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { rec("HScroll", code, pos, bar != nullptr); }
  BOOL OnNcActivate(BOOL active) override {
    rec("NcActivate", active);
    return TRUE;
  }
};

TEST(Crack, MessagesReachTheirHandlersWithTheirArguments) {
  VirtualClock clock;
  CrackWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  HDC hdc = ::GetDC(w.m_hWnd);
  w.brush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* expect;
    LRESULT result;
  };
  const LPARAM self = reinterpret_cast<LPARAM>(w.m_hWnd);
  const Case cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), "Size 2 300 200", 0},
      {WM_MOVE, 0, MAKELPARAM(-5 & 0xFFFF, 7), "Move -5 7 0", 0},
      {WM_TIMER, 42, 0, "Timer 42 0 0", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, 4), "LDown 5 3 4", 0},
      {WM_MOUSEMOVE, 0, MAKELPARAM(-2 & 0xFFFF, -3 & 0xFFFF), "Move2 0 -2 -3", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120 & 0xFFFF), MAKELPARAM(11, 12), "Wheel 8 -120 11012", TRUE},
      {WM_KEYDOWN, VK_F5, MAKELPARAM(3, KF_REPEAT | 0x3F), "KeyDown 116 3 16447", 0},
      {WM_CHAR, 'a', MAKELPARAM(1, 0x1E), "Char 97 1 30", 0},
      {WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(1, 2), "SysCmd 61536 131073 0", 0},
      {WM_NCHITTEST, 0, MAKELPARAM(50, 60), "HitTest 50 60 0", HTCAPTION},
      {WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0, "Erase 1 0 0", 5},
      {WM_SETCURSOR, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "SetCursor 1 1 512", TRUE},
      {WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "MouseActivate 1 513 0", MA_NOACTIVATE},
      {WM_GETDLGCODE, 0, 0, "DlgCode 0 0 0", DLGC_WANTALLKEYS},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "Activate 2 0 1", 0},
      {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "Show 1 3 0", 0},
      {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(9, 8), "Context 1 9 8", 0},
      {WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(20, 30), "NcLDown 2 20 30", 0},
      {WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc), self, "CtlColor 1 3 0", reinterpret_cast<LRESULT>(w.brush)},
      {WM_HSCROLL, MAKEWPARAM(5, 77), 0, "HScroll 5 77 0", 0},
      {WM_NCACTIVATE, FALSE, 0, "NcActivate 0 0 0", TRUE},
  };
  for (const Case& c : cases) {
    w.last.clear();
    EXPECT_EQ(c.result, w.SendMessage(c.msg, c.wp, c.lp)) << c.expect;
    EXPECT_EQ(c.expect, w.last);
  }
  ::ReleaseDC(w.m_hWnd, hdc);
  run_until_idle();
}

}  // namespace

namespace {

class ClickWnd : public CWnd {
 public:
  std::vector<CPoint> downs, ups;
  UINT_PTR timer_fired = 0;

 protected:
  void OnLButtonDown(UINT, CPoint p) override {
    downs.push_back(p);
    SetCapture();
  }
  void OnLButtonUp(UINT, CPoint p) override {
    ups.push_back(p);
    ReleaseCapture();
  }
  void OnTimer(UINT_PTR id) override {
    timer_fired = id;
    KillTimer(id);
  }
};

TEST(Crack, InjectedInputAndTimersArriveInClientCoordinates) {
  VirtualClock clock;
  ClickWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 50, 80, 60, nullptr, nullptr));
  run_until_idle();
  POINT p = client_point(w.m_hWnd, 10, 20);
  click(p.x, p.y);
  ASSERT_EQ(1u, w.downs.size());
  EXPECT_EQ(CPoint(10, 20), w.downs[0]);
  ASSERT_EQ(1u, w.ups.size());
  EXPECT_EQ(CPoint(10, 20), w.ups[0]);
  EXPECT_EQ(nullptr, CWnd::GetCapture());
  w.SetTimer(77, 250, nullptr);
  advance(249);
  EXPECT_EQ(0u, w.timer_fired);
  advance(1);
  EXPECT_EQ(77u, w.timer_fired);
}

}  // namespace
