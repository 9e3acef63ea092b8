#include "kernel/settings.h"
#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

TEST_F(WindowTest, ClassRegistrationAndCreationErrors) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TestProc;
  wc.lpszClassName = "qvtest";  // names compare without case
  EXPECT_EQ(0, RegisterClassA(&wc));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), GetLastError());
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "QVTEST", &info));
  EXPECT_EQ(info.lpfnWndProc, &TestProc);
  EXPECT_EQ(16, info.cbWndExtra);

  EXPECT_EQ(nullptr, make("NoSuchClass", WS_POPUP, 0, 0, 10, 10));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
  EXPECT_EQ(nullptr, make("QVTest", WS_CHILD, 0, 0, 10, 10));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD), GetLastError());

  wc.lpszClassName = "QVTemp";
  ASSERT_NE(0, RegisterClassA(&wc));
  HWND h = make("QVTemp", WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(UnregisterClassA("QVTemp", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS), GetLastError());
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("QVTemp", nullptr));
  // The handle of a destroyed window is refused, not reused silently.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(SetWindowTextA(h, "x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(WindowTest, TreeOwnersAndLookups) {
  HWND top = popup(10, 10, 300, 200);
  HWND a = child(top, 0, 0, 50, 50, 101);
  HWND b = child(top, 60, 0, 50, 50, 102);
  HWND aa = child(a, 0, 0, 10, 10, 201);
  HWND owned = make("QVTest", WS_POPUP, 0, 0, 20, 20, a);  // owner is a's top-level window

  EXPECT_EQ(top, GetParent(a));
  EXPECT_EQ(nullptr, GetParent(top));
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(top, GA_PARENT));
  EXPECT_EQ(top, GetAncestor(aa, GA_ROOT));
  EXPECT_EQ(top, GetWindow(owned, GW_OWNER));
  EXPECT_EQ(top, GetParent(owned));  // a popup's "parent" is its owner
  // Children are added below their siblings: the first created is on top.
  EXPECT_EQ(a, GetWindow(top, GW_CHILD));
  EXPECT_EQ(b, GetWindow(a, GW_HWNDNEXT));
  EXPECT_EQ(a, GetWindow(b, GW_HWNDPREV));
  EXPECT_TRUE(IsChild(top, aa));
  EXPECT_FALSE(IsChild(top, owned));
  EXPECT_EQ(b, GetDlgItem(top, 102));
  EXPECT_EQ(102, GetDlgCtrlID(b));
  EXPECT_EQ(nullptr, GetDlgItem(top, 999));
  SetWindowTextA(b, "Second");
  EXPECT_EQ(b, FindWindowExA(top, nullptr, "qvtest", "Second"));
  EXPECT_EQ(b, FindWindowExA(top, a, nullptr, nullptr));

  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ((std::vector<HWND>{a, aa, b}), seen);

  // The owned popup goes when its owner does.
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(aa));
}

TEST_F(WindowTest, LongsPropertiesTextAndSubclassing) {
  HWND h = popup(0, 0, 100, 100);
  EXPECT_EQ(0, SetWindowLongPtrA(h, GWLP_USERDATA, 1234));
  EXPECT_EQ(1234, GetWindowLongPtrA(h, GWLP_USERDATA));
  SetWindowLongPtrA(h, 8, 77);
  EXPECT_EQ(77, GetWindowLongPtrA(h, 8));
  SetLastError(0);
  EXPECT_EQ(0, GetWindowLongPtrA(h, 12));  // 8 bytes at 12 overrun the 16 extra bytes
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
  EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_VISIBLE), GetWindowLongA(h, GWL_STYLE));

  EXPECT_TRUE(SetPropA(h, "Thing", reinterpret_cast<HANDLE>(5)));
  EXPECT_EQ(reinterpret_cast<HANDLE>(5), GetPropA(h, "THING"));
  EXPECT_EQ(reinterpret_cast<HANDLE>(5), RemovePropA(h, "thing"));
  EXPECT_EQ(nullptr, GetPropA(h, "Thing"));

  EXPECT_TRUE(SetWindowTextA(h, "Caption \xE9t\xE9"));
  char buf[64];
  EXPECT_EQ(11, GetWindowTextA(h, buf, sizeof buf));
  EXPECT_STREQ("Caption \xE9t\xE9", buf);
  EXPECT_EQ(4, GetWindowTextA(h, buf, 5));  // cut to the buffer
  EXPECT_STREQ("Capt", buf);
  EXPECT_EQ(11, GetWindowTextLengthA(h));

  // Subclassing: the new procedure sees messages first and calls the old one.
  static WNDPROC old_proc;
  static int seen = 0;
  old_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) ++seen;
        return CallWindowProcA(old_proc, hw, m, w, l);
      })));
  EXPECT_EQ(old_proc, &TestProc);
  g_handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) return 42;
    return std::nullopt;
  };
  EXPECT_EQ(42, SendMessageA(h, WM_USER, 0, 0));
  EXPECT_EQ(1, seen);
}

TEST_F(WindowTest, CreateParamsAndFailedCreation) {
  int marker = 0;
  void* got = nullptr;
  g_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_CREATE) {
      got = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
      return -1;
    }
    return std::nullopt;
  };
  MessageSpy spy;
  spy.watch_all();
  HWND h = CreateWindowExA(0, "QVTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &marker);
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(&marker, got);
  EXPECT_EQ("", spy.compare({{WM_NCCREATE, sent}, {WM_NCCALCSIZE, sent}, {WM_CREATE, sent},
                             {WM_DESTROY, sent}, {WM_NCDESTROY, sent}}));
}

TEST_F(WindowTest, GeometryAndCoordinates) {
  RECT r{0, 0, 200, 100};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ((RECT{-4, -23, 204, 104}).top, r.top);
  EXPECT_EQ(-4, r.left);
  EXPECT_EQ(204, r.right);
  EXPECT_EQ(104, r.bottom);

  HWND top = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  RECT wr, cr;
  GetWindowRect(top, &wr);
  GetClientRect(top, &cr);
  EXPECT_EQ(100, wr.left);
  EXPECT_EQ(300 - 8, cr.right);
  EXPECT_EQ(200 - 8 - 19, cr.bottom);
  HWND c = make("QVTest", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 50, 50, top, 1, WS_EX_CLIENTEDGE);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(100 + 4 + 10 + 1 + 2, p.x);
  EXPECT_EQ(50 + 4 + 19 + 20 + 1 + 2, p.y);
  POINT q{0, 0};
  MapWindowPoints(c, top, &q, 1);
  EXPECT_EQ(13, q.x);
  EXPECT_EQ(23, q.y);

  MoveWindow(c, 30, 40, 60, 70, TRUE);
  GetWindowRect(c, &wr);
  EXPECT_EQ(60, wr.right - wr.left);

  // Maximised: the work area, the frame outside it.
  ShowWindow(top, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(top));
  GetWindowRect(top, &wr);
  EXPECT_EQ(-4, wr.left);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) + 4, wr.right);
  ShowWindow(top, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(top));
  ShowWindow(top, SW_RESTORE);  // back to maximised, as it was before
  EXPECT_TRUE(IsZoomed(top));
  ShowWindow(top, SW_RESTORE);
  GetWindowRect(top, &wr);
  EXPECT_EQ((RECT{100, 50, 400, 250}).right, wr.right);
  EXPECT_EQ(50, wr.top);

  // Deferred positions land together.
  HDWP d = BeginDeferWindowPos(2);
  d = DeferWindowPos(d, c, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(c, &wr);
  RECT pc;
  GetWindowRect(top, &pc);
  EXPECT_EQ(pc.left + 4 + 1, wr.left);
}

TEST_F(WindowTest, ZOrderAndTopmost) {
  HWND t = popup(0, 0, 50, 50, 0);
  SetWindowPos(t, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND a = popup(0, 0, 50, 50);
  HWND b = popup(0, 0, 50, 50);
  // A new window goes on top, but below the topmost one.
  EXPECT_EQ(t, GetTopWindow(nullptr));
  EXPECT_EQ(b, GetWindow(t, GW_HWNDNEXT));
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(b, GetWindow(t, GW_HWNDLAST));
  BringWindowToTop(b);
  EXPECT_EQ(b, GetWindow(t, GW_HWNDNEXT));
  EXPECT_TRUE(GetWindowLongA(t, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(a, GetWindow(t, GW_HWNDLAST));
}

TEST_F(WindowTest, ScreenSizeSetting) {
  qv::settings::set_override("ScreenSize", "800x600");
  EXPECT_TRUE(qv::user::apply_screen_size_setting());
  EXPECT_EQ(800, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(600, GetSystemMetrics(SM_CYSCREEN));
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(800, work.right);
  RECT d;
  GetWindowRect(GetDesktopWindow(), &d);
  EXPECT_EQ(600, d.bottom);
  qv::settings::set_override("ScreenSize", "huge");
  EXPECT_FALSE(qv::user::apply_screen_size_setting());
  EXPECT_EQ(800, GetSystemMetrics(SM_CXSCREEN));
  qv::settings::set_override("ScreenSize", "1024x768");
  EXPECT_TRUE(qv::user::apply_screen_size_setting());
  qv::settings::clear_override("ScreenSize");
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &ncm, 0));
  EXPECT_EQ(18, ncm.iCaptionHeight);
  ncm.cbSize = 100;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &ncm, 0));
}

}  // namespace

namespace {

using namespace wintest;
using namespace qv::testkit;

HWND g_hooked = nullptr;
HHOOK g_hook = nullptr;
WNDPROC g_before = nullptr;
std::vector<UINT> g_first_msgs;

LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_first_msgs.push_back(m);
  return CallWindowProcA(g_before, h, m, w, l);
}

LRESULT CALLBACK CbtHook(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND && !g_hooked) {
    // The class library subclasses here, before the window hears anything.
    g_hooked = reinterpret_cast<HWND>(w);
    g_before = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(g_hooked, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    EXPECT_STREQ("Hooked", reinterpret_cast<CBT_CREATEWNDA*>(l)->lpcs->lpszName);
  }
  return CallNextHookEx(g_hook, code, w, l);
}

TEST_F(WindowTest, CbtHookSeesCreationFirst) {
  g_hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, qv::user::current_thread_id());
  ASSERT_TRUE(g_hook);
  HWND h = make("QVTest", WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0, "Hooked");
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
  EXPECT_EQ(h, g_hooked);
  ASSERT_FALSE(g_first_msgs.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), g_first_msgs.front());
  EXPECT_EQ(nullptr, SetWindowsHookExA(7 /* WH_MOUSE */, CbtHook, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), GetLastError());
}

TEST_F(WindowTest, QueueFiltersQuitAndNotify) {
  HWND a = popup(0, 0, 10, 10);
  HWND b = popup(0, 0, 10, 10);
  run_until_idle();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);  // a thread message
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), m.message);
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 3), m.message);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(b, m.hwnd);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(a, m.hwnd);
  PostQuitMessage(3);
  EXPECT_EQ(0, GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(3u, m.wParam);
  // Same-thread notifications are plain sends.
  int got = 0;
  g_handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER + 9) ++got;
    if (msg == WM_ENABLE) got += 10;
    return std::nullopt;
  };
  EXPECT_TRUE(SendNotifyMessageA(a, WM_USER + 9, 0, 0));
  EXPECT_EQ(1, got);
  EXPECT_FALSE(EnableWindow(a, FALSE));
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_TRUE(EnableWindow(a, TRUE));
  EXPECT_EQ(21, got);
}

TEST_F(WindowTest, MouseLeaveAndOwnDC) {
  HWND a = popup(100, 100, 50, 50);
  run_until_idle();
  move_to(120, 120);
  int leaves = 0;
  g_handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_MOUSELEAVE) ++leaves;
    return std::nullopt;
  };
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a, 0};
  EXPECT_TRUE(TrackMouseEvent(&tme));
  move_to(125, 125);
  EXPECT_EQ(0, leaves);
  move_to(300, 300);
  EXPECT_EQ(1, leaves);
  move_to(120, 120);
  move_to(300, 300);
  EXPECT_EQ(1, leaves);  // tracking ends with the first WM_MOUSELEAVE

  WNDCLASSA wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = TestProc;
  wc.lpszClassName = "QVOwnDC";
  static ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(0, atom);
  HWND o = popup(0, 0, 20, 20, 0, "QVOwnDC");
  HDC d1 = GetDC(o);
  SetTextColor(d1, RGB(1, 2, 3));
  ReleaseDC(o, d1);
  HDC d2 = GetDC(o);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(RGB(1, 2, 3), GetTextColor(d2));  // a class DC keeps its attributes
  ReleaseDC(o, d2);
}

}  // namespace

namespace {

using namespace wintest;

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = popup(0, 0, 100, 100);
  HWND owned = make("QVTest", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
  HWND other = popup(0, 0, 100, 100);
  ASSERT_EQ(other, GetTopWindow(nullptr));
  BringWindowToTop(owner);
  EXPECT_EQ(owned, GetTopWindow(nullptr));
  EXPECT_EQ(owner, GetWindow(owned, GW_HWNDNEXT));
  EXPECT_EQ(other, GetWindow(owner, GW_HWNDNEXT));
  SetActiveWindow(owned);
  SetActiveWindow(other);
  EXPECT_EQ(owned, GetLastActivePopup(owner));
}

}  // namespace
