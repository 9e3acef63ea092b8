// Window objects: creation, painting, destruction order, handle maps and
// subclassing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

// Records the handlers it sees, in order.
class LogWnd : public CWnd {
 public:
  std::vector<std::string>* log = nullptr;
  int create_result = 0;
  std::string create_name;
  HWND hwnd_in_create = nullptr;

 protected:
  void note(const char* s) {
    if (log) log->push_back(s);
  }
  BOOL OnNcCreate(LPCREATESTRUCT cs) override {
    note("NcCreate");
    return CWnd::OnNcCreate(cs);
  }
  int OnCreate(LPCREATESTRUCT cs) override {
    note("Create");
    hwnd_in_create = m_hWnd;
    create_name = cs->lpszName ? cs->lpszName : "";
    int r = CWnd::OnCreate(cs);
    return create_result ? create_result : r;
  }
  void OnDestroy() override {
    note("Destroy");
    CWnd::OnDestroy();
  }
  void OnNcDestroy() override {
    note("NcDestroy");
    CWnd::OnNcDestroy();
  }
  void PostNcDestroy() override { note("PostNcDestroy"); }
};

class PaintWnd : public CWnd {
 public:
  int paints = 0;
  COLORREF colour = RGB(200, 30, 40);

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    ++paints;
    CRect rc;
    GetClientRect(&rc);
    CBrush brush(colour);
    dc.FillRect(&rc, &brush);
  }
};

struct WndTest : ::testing::Test {
  VirtualClock clock;
  void TearDown() override { run_until_idle(); }
};

TEST_F(WndTest, CreateSendsCreateToTheObjectAndPaintGoesThroughCPaintDC) {
  PaintWnd wnd;
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                   static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(wnd.CreateEx(0, cls, "paint", WS_POPUP | WS_VISIBLE, 20, 30, 60, 40, nullptr, nullptr));
  EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
  run_until_idle();
  EXPECT_GE(wnd.paints, 1);
  EXPECT_EQ(RGB(200, 30, 40), client_pixel(wnd.m_hWnd, 5, 5));
  EXPECT_EQ(RGB(200, 30, 40), client_pixel(wnd.m_hWnd, 59, 39));
  {
    CClientDC dc(&wnd);
    EXPECT_EQ(RGB(200, 30, 40), dc.GetPixel(10, 10));
    dc.SetPixel(1, 1, RGB(0, 0, 255));
  }
  EXPECT_EQ(RGB(0, 0, 255), client_pixel(wnd.m_hWnd, 1, 1));
  // A new colour reaches the screen through the next paint.
  wnd.colour = RGB(10, 120, 10);
  wnd.Invalidate();
  wnd.UpdateWindow();
  EXPECT_EQ(RGB(10, 120, 10), client_pixel(wnd.m_hWnd, 1, 1));
  // Registering the same attributes again answers the same class.
  EXPECT_STREQ(cls, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                        static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))));
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(nullptr, wnd.m_hWnd);
}

TEST_F(WndTest, ChildOfTheDefaultClassSeesItsWholeLifeInOrder) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  char cls[32] = {};
  ::GetClassNameA(parent.m_hWnd, cls, sizeof(cls));
  EXPECT_STREQ(AFX_WND_CLASS, cls);

  std::vector<std::string> log;
  LogWnd child;
  child.log = &log;
  MessageSpy spy;
  spy.watch_all();
  ASSERT_TRUE(child.Create(nullptr, "kid", WS_VISIBLE, CRect(10, 10, 50, 40), &parent, 7));
  HWND h = child.m_hWnd;
  EXPECT_EQ(h, child.hwnd_in_create);
  EXPECT_EQ("kid", child.create_name);
  EXPECT_EQ(7, child.GetDlgCtrlID());
  EXPECT_TRUE(child.GetStyle() & WS_CHILD);
  EXPECT_EQ(&parent, child.GetParent());
  EXPECT_EQ(&child, parent.GetDlgItem(7));
  EXPECT_EQ("", spy.compare({
                    {WM_NCCREATE, sent, 0, 0, h},
                    {WM_NCCALCSIZE, sent, 0, 0, h},
                    {WM_CREATE, sent, 0, 0, h},
                    {WM_SIZE, sent | lparam, 0, MAKELPARAM(40, 30), h},
                    {WM_MOVE, sent | lparam, 0, MAKELPARAM(10, 10), h},
                    {WM_PARENTNOTIFY, sent | wparam | lparam, WM_CREATE | (7 << 16), reinterpret_cast<LPARAM>(h),
                     parent.m_hWnd},
                    {WM_SHOWWINDOW, sent | wparam, TRUE, 0, h},
                    {WM_WINDOWPOSCHANGING, sent, 0, 0, h},
                    {WM_ERASEBKGND, sent | optional, 0, 0, h},
                    {WM_WINDOWPOSCHANGED, sent, 0, 0, h},
                }))
      << spy.dump();
  run_until_idle();
  spy.clear();
  log.clear();
  EXPECT_TRUE(child.DestroyWindow());
  EXPECT_EQ("", spy.compare({
                    {WM_PARENTNOTIFY, sent | wparam, WM_DESTROY | (7 << 16), 0, parent.m_hWnd},
                    {WM_SHOWWINDOW, sent | optional, 0, 0, h},
                    {WM_WINDOWPOSCHANGING, sent | optional, 0, 0, h},
                    {WM_WINDOWPOSCHANGED, sent | optional, 0, 0, h},
                    {WM_DESTROY, sent, 0, 0, h},
                    {WM_NCDESTROY, sent, 0, 0, h},
                }))
      << spy.dump();
  EXPECT_EQ((std::vector<std::string>{"Destroy", "NcDestroy", "PostNcDestroy"}), log);
  EXPECT_EQ(nullptr, child.m_hWnd);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(WndTest, CreateFailingInOnCreateCleansUpTheObject) {
  std::vector<std::string> log;
  LogWnd wnd;
  wnd.log = &log;
  wnd.create_result = -1;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("NcCreate", log.front());
  EXPECT_EQ("PostNcDestroy", log.back());

  // An unknown class fails before any window exists: PostNcDestroy still runs.
  log.clear();
  wnd.create_result = 0;
  EXPECT_FALSE(wnd.CreateEx(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"PostNcDestroy"}), log);
}

class SelfDeletingWnd : public CWnd {
 public:
  static int deleted;
  ~SelfDeletingWnd() override { ++deleted; }

 protected:
  void PostNcDestroy() override { delete this; }
};
int SelfDeletingWnd::deleted = 0;

TEST_F(WndTest, AutoDeletingWindowDeletesItselfAfterTheLastMessage) {
  SelfDeletingWnd::deleted = 0;
  auto* p = new SelfDeletingWnd;
  ASSERT_TRUE(p->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = p->m_hWnd;
  ::PostMessageA(h, WM_CLOSE, 0, 0);  // DefWindowProc destroys the window
  run_until_idle();
  EXPECT_EQ(1, SelfDeletingWnd::deleted);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

TEST_F(WndTest, DestroyingABoundObjectDestroysItsWindow) {
  HWND h;
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    h = wnd.m_hWnd;
  }
  EXPECT_FALSE(::IsWindow(h));
}

LRESULT CALLBACK ForeignProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return 42;
  if (m == WM_USER + 1) return 1;
  return ::DefWindowProcA(h, m, w, l);
}

HWND make_foreign(HWND parent = nullptr, int id = 0) {
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ForeignProc;
    wc.lpszClassName = "WndTestForeign";
    return ::RegisterClassA(&wc);
  }();
  EXPECT_NE(0, atom);
  DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
  return ::CreateWindowExA(0, "WndTestForeign", "", style, 0, 0, 20, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

TEST_F(WndTest, FromHandleGivesTemporariesForForeignWindowsAndTheObjectForBoundOnes) {
  HWND foreign = make_foreign();
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
  CWnd* temp = CWnd::FromHandle(foreign);
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(foreign, temp->m_hWnd);
  EXPECT_EQ(temp, CWnd::FromHandle(foreign));
  EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

  CWnd bound;
  ASSERT_TRUE(bound.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(&bound, CWnd::FromHandle(bound.m_hWnd));
  EXPECT_EQ(&bound, CWnd::FromHandlePermanent(bound.m_hWnd));

  // Freeing the temporaries leaves the window alone.
  AfxLockTempMaps();
  EXPECT_TRUE(AfxUnlockTempMaps());
  EXPECT_TRUE(::IsWindow(foreign));
  // Locked maps are not freed until the last unlock.
  AfxLockTempMaps();
  AfxLockTempMaps();
  EXPECT_FALSE(AfxUnlockTempMaps());
  EXPECT_TRUE(AfxUnlockTempMaps());
  ::DestroyWindow(foreign);
}

class SubWnd : public CWnd {
 public:
  std::vector<UINT> seen;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) seen.push_back(message);
    if (message == WM_USER + 1) return 7;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(WndTest, SubclassWindowRoutesThroughTheObjectAndUnsubclassRestores) {
  HWND foreign = make_foreign();
  auto original = ::GetWindowLongPtrA(foreign, GWLP_WNDPROC);
  SubWnd sub;
  ASSERT_TRUE(sub.SubclassWindow(foreign));
  EXPECT_FALSE(sub.SubclassWindow(foreign));  // already bound
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&AfxWndProc), ::GetWindowLongPtrA(foreign, GWLP_WNDPROC));
  EXPECT_EQ(42, ::SendMessageA(foreign, WM_USER, 0, 0));  // Default reaches the old procedure
  EXPECT_EQ(7, ::SendMessageA(foreign, WM_USER + 1, 0, 0));
  EXPECT_EQ((std::vector<UINT>{WM_USER, WM_USER + 1}), sub.seen);
  EXPECT_EQ(foreign, sub.UnsubclassWindow());
  EXPECT_EQ(nullptr, sub.m_hWnd);
  EXPECT_EQ(original, ::GetWindowLongPtrA(foreign, GWLP_WNDPROC));
  EXPECT_EQ(1, ::SendMessageA(foreign, WM_USER + 1, 0, 0));
  EXPECT_EQ(2u, sub.seen.size());
  ::DestroyWindow(foreign);
}

TEST_F(WndTest, SubclassDlgItemBindsTheChildOfThatId) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  HWND item = make_foreign(parent.m_hWnd, 12);
  SubWnd sub;
  EXPECT_FALSE(sub.SubclassDlgItem(13, &parent));
  ASSERT_TRUE(sub.SubclassDlgItem(12, &parent));
  EXPECT_EQ(item, sub.m_hWnd);
  EXPECT_EQ(&sub, parent.GetDlgItem(12));
  EXPECT_EQ(&sub, parent.GetDescendantWindow(12, TRUE));
  EXPECT_EQ(42, parent.SendDlgItemMessage(12, WM_USER));
  // Destroying the subclassed window unbinds it.
  parent.DestroyWindow();
  EXPECT_EQ(nullptr, sub.m_hWnd);
  EXPECT_FALSE(::IsWindow(item));
}

TEST_F(WndTest, WindowMembersReachTheWindow) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "first", WS_POPUP, 10, 20, 100, 50, nullptr, nullptr));
  CString text;
  wnd.GetWindowText(text);
  EXPECT_STREQ("first", text);
  wnd.SetWindowText("caf\xe9");
  wnd.GetWindowText(text);
  EXPECT_STREQ("caf\xe9", text);
  EXPECT_EQ(4, wnd.GetWindowTextLength());
  CRect rc;
  wnd.GetWindowRect(&rc);
  EXPECT_EQ(CRect(10, 20, 110, 70), rc);
  wnd.MoveWindow(5, 6, 30, 40);
  wnd.GetClientRect(&rc);
  EXPECT_EQ(CRect(0, 0, 30, 40), rc);
  CPoint pt(1, 2);
  wnd.ClientToScreen(&pt);
  EXPECT_EQ(CPoint(6, 8), pt);
  wnd.ScreenToClient(&pt);
  EXPECT_EQ(CPoint(1, 2), pt);
  EXPECT_TRUE(wnd.ModifyStyle(0, WS_BORDER));
  EXPECT_FALSE(wnd.ModifyStyle(0, WS_BORDER));
  EXPECT_TRUE(wnd.GetStyle() & WS_BORDER);
  EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(wnd.IsWindowVisible());
  wnd.ShowWindow(SW_SHOW);
  EXPECT_TRUE(wnd.IsWindowVisible());
  wnd.EnableWindow(FALSE);
  EXPECT_FALSE(wnd.IsWindowEnabled());
  wnd.EnableWindow(TRUE);
  EXPECT_EQ(&wnd, wnd.GetTopLevelParent());
  EXPECT_EQ(nullptr, wnd.GetParentFrame());
}

}  // namespace

namespace {

class CountCreate : public CWnd {
 public:
  int creates = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override {
    ++creates;
    return CWnd::OnCreate(cs);
  }
};

class NestingWnd : public CountCreate {
 public:
  CountCreate inner;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override {
    if (CountCreate::OnCreate(cs) == -1) return -1;
    // A window made while this one is being made is bound to its own object.
    return inner.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 5, 5), this, 3) ? 0 : -1;
  }
};

TEST(WndNesting, WindowCreatedInOnCreateIsBoundToItsOwnObject) {
  VirtualClock clock;
  NestingWnd outer;
  ASSERT_TRUE(outer.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(1, outer.creates);
  EXPECT_EQ(1, outer.inner.creates);
  EXPECT_EQ(&outer.inner, CWnd::FromHandlePermanent(outer.inner.m_hWnd));
  EXPECT_EQ(&outer, outer.inner.GetParent());
  // The next plain window is not bound to anything.
  HWND plain = ::CreateWindowExA(0, AFX_WND_CLASS, "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(plain));
  ::DestroyWindow(plain);
  run_until_idle();
}

}  // namespace
