// Painting: update regions, erasing, clipping of children and siblings,
// window regions (painting and hit testing), scrolling, DCs.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// Each window paints its own colour (GWLP_USERDATA) and counts its paints.
class PaintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_handler = [this](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_PAINT) return std::nullopt;
      ++paints[h];
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      last_ps[h] = ps;
      RECT rc;
      GetClientRect(h, &rc);
      HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(h, GWLP_USERDATA)));
      FillRect(dc, &rc, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    };
  }
  HWND colored(HWND h, COLORREF c) {
    SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    InvalidateRect(h, nullptr, TRUE);
    return h;
  }
  std::map<HWND, int> paints;
  std::map<HWND, PAINTSTRUCT> last_ps;
};

TEST_F(PaintTest, InvalidationUpdateRegionAndWmPaintWhenIdle) {
  HWND h = colored(popup(100, 100, 200, 100), kRed);
  run_until_idle();
  EXPECT_EQ(1, paints[h]);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(kRed, client_pixel(h, 5, 5));

  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ((RECT{10, 5, 40, 20}).left, u.left);
  EXPECT_EQ(40, u.right);
  EXPECT_EQ(5, u.top);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(COMPLEXREGION, GetUpdateRgn(h, r, FALSE));
  DeleteObject(r);
  ValidateRect(h, &a);
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(30, u.left);
  // WM_PAINT comes only once the queue holds nothing else.
  PostMessageA(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER), m.message);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_PAINT), m.message);
  DispatchMessageA(&m);
  EXPECT_EQ(2, paints[h]);
  EXPECT_EQ(30, last_ps[h].rcPaint.left);
  EXPECT_FALSE(last_ps[h].fErase);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  // UpdateWindow paints at once; with nothing to paint it sends nothing.
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
  EXPECT_EQ(3, paints[h]);
  UpdateWindow(h);
  EXPECT_EQ(3, paints[h]);
  // A hidden window has nothing to paint.
  ShowWindow(h, SW_HIDE);
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

// A procedure that validates its client area only (ValidateRect) while its
// frame is invalid too gets one WM_PAINT, its frame painted, and no more.
TEST_F(PaintTest, ValidatingTheClientAreaOnlyEndsWithTheFramePainted) {
  HWND h = popup(100, 100, 100, 100, WS_BORDER, "QVPlain");
  run_until_idle();
  paints[h] = 0;
  int ncpaints = 0;
  g_handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (w != h) return std::nullopt;
    if (m == WM_NCPAINT) ++ncpaints;
    if (m != WM_PAINT) return std::nullopt;
    ++paints[w];
    ValidateRect(w, nullptr);
    return 0;
  };
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  MSG m;
  for (int i = 0; i < 100 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&m);
  EXPECT_EQ(1, paints[h]);
  EXPECT_EQ(1, ncpaints);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PaintTest, EraseWithClassBrushAndFEraseWhenNotErased) {
  // QVTest has the white window brush; QVPlain has none.
  g_handler = nullptr;
  HWND h = popup(100, 100, 50, 50);
  run_until_idle();
  EXPECT_EQ(RGB(255, 255, 255), client_pixel(h, 10, 10));
  HWND p = popup(200, 100, 50, 50, 0, "QVPlain");
  bool fErase = false;
  g_handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT && w == p) {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      fErase = ps.fErase;
      EndPaint(w, &ps);
      return 0;
    }
    return std::nullopt;
  };
  InvalidateRect(p, nullptr, TRUE);
  run_until_idle();
  EXPECT_TRUE(fErase);  // no brush: the background is still to be erased
}

TEST_F(PaintTest, ClipChildrenAndSiblings) {
  HWND clip = colored(popup(0, 0, 200, 200, WS_CLIPCHILDREN), kBlue);
  HWND noclip = colored(popup(300, 0, 200, 200), kBlue);
  HWND c1 = colored(child(clip, 10, 10, 50, 50), kGreen);
  HWND c2 = colored(child(noclip, 10, 10, 50, 50), kGreen);
  run_until_idle();
  EXPECT_EQ(kGreen, client_pixel(c1, 5, 5));
  EXPECT_EQ(kGreen, client_pixel(c2, 5, 5));
  // Only the parents repaint.
  RedrawWindow(clip, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  RedrawWindow(noclip, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(kGreen, client_pixel(c1, 5, 5));
  EXPECT_EQ(kBlue, client_pixel(c2, 5, 5));
  EXPECT_EQ(kBlue, client_pixel(clip, 100, 100));

  // Siblings: the lower one, with WS_CLIPSIBLINGS, does not paint over the upper one.
  HWND top = colored(popup(0, 300, 200, 200), kBlue);
  HWND upper = colored(child(top, 0, 0, 60, 60, 1, WS_CLIPSIBLINGS), kRed);
  HWND lower = colored(child(top, 30, 30, 60, 60, 2, WS_CLIPSIBLINGS), kGreen);
  run_until_idle();
  RedrawWindow(lower, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(kRed, client_pixel(upper, 40, 40));  // overlap: the upper sibling shows
  EXPECT_EQ(kGreen, client_pixel(lower, 40, 40));
}

TEST_F(PaintTest, WindowRegionClipsPaintingAndHitTesting) {
  HWND below = colored(popup(100, 100, 100, 100), kBlue);
  HWND h = colored(popup(100, 100, 100, 100), kRed);
  HRGN r = CreateRectRgn(0, 0, 50, 100);  // left half only
  ASSERT_TRUE(SetWindowRgn(h, r, TRUE));
  run_until_idle();
  EXPECT_EQ(kRed, pixel(120, 150));
  EXPECT_EQ(kBlue, pixel(170, 150));
  EXPECT_EQ(h, WindowFromPoint(POINT{120, 150}));
  EXPECT_EQ(below, WindowFromPoint(POINT{170, 150}));
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(SIMPLEREGION, GetWindowRgn(h, got));
  RECT box;
  GetRgnBox(got, &box);
  EXPECT_EQ(50, box.right);
  DeleteObject(got);
  SetWindowRgn(h, nullptr, TRUE);
  run_until_idle();
  EXPECT_EQ(kRed, pixel(170, 150));
  EXPECT_EQ(h, WindowFromPoint(POINT{170, 150}));
}

TEST_F(PaintTest, MovingAWindowRepaintsWhatItUncovers) {
  HWND below = colored(popup(0, 0, 300, 300), kBlue);
  HWND h = colored(popup(50, 50, 50, 50), kRed);
  run_until_idle();
  EXPECT_EQ(kRed, pixel(60, 60));
  MoveWindow(h, 200, 200, 50, 50, TRUE);
  run_until_idle();
  EXPECT_EQ(kBlue, pixel(60, 60));
  EXPECT_EQ(kRed, pixel(210, 210));
  DestroyWindow(h);
  run_until_idle();
  EXPECT_EQ(kBlue, pixel(210, 210));
  DestroyWindow(below);
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), pixel(210, 210));
}

TEST_F(PaintTest, AMovedWindowCarriesItsPixels) {
  HWND h = popup(20, 20, 100, 60, 0, "QVPlain");
  // Columns and rows in colours that tell them apart.
  g_handler = [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) SetPixel(dc, x, y, RGB(x, y, 7));
    EndPaint(w, &ps);
    return 0;
  };
  InvalidateRect(h, nullptr, FALSE);
  run_until_idle();
  g_handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT || m == WM_ERASEBKGND) return 1;  // leave the update region
    return std::nullopt;
  };
  // Right and down, then left and up past the screen's left edge.
  ASSERT_TRUE(SetWindowPos(h, nullptr, 33, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  for (int x : {0, 1, 50, 98, 99})
    for (int y : {0, 30, 59}) EXPECT_EQ(RGB(x, y, 7), pixel(33 + x, 25 + y)) << x << "," << y;
  ASSERT_TRUE(SetWindowPos(h, nullptr, -10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  for (int x : {10, 11, 60, 99})
    for (int y : {0, 59}) EXPECT_EQ(RGB(x, y, 7), pixel(-10 + x, 20 + y)) << x << "," << y;
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  HWND h = popup(0, 0, 100, 100, 0, "QVPlain");
  // Rows of the window in colours that tell them apart.
  g_handler = [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    for (int y = 0; y < 100; ++y) {
      RECT r{0, y, 100, y + 1};
      HBRUSH b = CreateSolidBrush(RGB(y, 0, 0));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(w, &ps);
    return 0;
  };
  InvalidateRect(h, nullptr, FALSE);
  run_until_idle();
  EXPECT_EQ(RGB(50, 0, 0), pixel(10, 50));
  g_handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT || m == WM_ERASEBKGND) return 1;  // leave the update region
    return std::nullopt;
  };
  RECT upd;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(SIMPLEREGION, ScrollWindowEx(h, 0, -10, nullptr, nullptr, rgn, &upd, SW_INVALIDATE));
  EXPECT_EQ(RGB(60, 0, 0), pixel(10, 50));  // content moved up by 10
  EXPECT_EQ(90, upd.top);
  EXPECT_EQ(100, upd.bottom);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(90, u.top);
  DeleteObject(rgn);
  ValidateRect(h, nullptr);
  // Children move with ScrollWindow when no rectangle is given.
  HWND c = child(h, 10, 10, 20, 20);
  ScrollWindow(h, 5, 0, nullptr, nullptr);
  RECT cr;
  GetWindowRect(c, &cr);
  EXPECT_EQ(15, cr.left);
}

TEST_F(PaintTest, WindowDCsAndLocking) {
  HWND h = popup(100, 100, 100, 100, WS_BORDER, "QVPlain");
  run_until_idle();
  HDC dc = GetDC(h);
  EXPECT_EQ(h, WindowFromDC(dc));
  RECT r{0, 0, 10, 10};
  HBRUSH g = CreateSolidBrush(kGreen);
  FillRect(dc, &r, g);
  ReleaseDC(h, dc);
  EXPECT_EQ(kGreen, pixel(101, 101));  // the client origin lies inside the border
  EXPECT_NE(kGreen, pixel(100, 100));
  HDC wdc = GetWindowDC(h);
  FillRect(wdc, &r, g);
  ReleaseDC(h, wdc);
  EXPECT_EQ(kGreen, pixel(100, 100));

  // Nothing reaches the screen from a locked window.
  HWND other = popup(300, 100, 50, 50, 0, "QVPlain");
  run_until_idle();
  ASSERT_TRUE(LockWindowUpdate(other));
  EXPECT_FALSE(LockWindowUpdate(h));
  dc = GetDC(other);
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &r, red);
  ReleaseDC(other, dc);
  EXPECT_NE(kRed, pixel(300, 100));
  LockWindowUpdate(nullptr);
  DeleteObject(g);
  DeleteObject(red);

  // WM_SETREDRAW FALSE clears the visibility bit without hiding anything.
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(kGreen, pixel(101, 101));
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(PaintTest, CaptionAndFrameOfStandardWindows) {
  g_handler = nullptr;
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr, 0, 0, "Title");
  run_until_idle();
  ASSERT_EQ(h, GetActiveWindow());
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), pixel(200, 110));
  // The hit test follows the frame.
  EXPECT_EQ(HTCAPTION, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(150, 110)));
  EXPECT_EQ(HTLEFT, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(101, 180)));
  EXPECT_EQ(HTBOTTOMRIGHT, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(298, 248)));
  EXPECT_EQ(HTCLIENT, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(150, 180)));
  EXPECT_EQ(HTCLOSE, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(288, 112)));
  EXPECT_EQ(HTNOWHERE, SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(50, 50)));
  HWND other = popup(500, 500, 20, 20);
  run_until_idle();
  ASSERT_EQ(other, GetActiveWindow());
  EXPECT_EQ(GetSysColor(COLOR_INACTIVECAPTION), pixel(200, 110));
}

}  // namespace

namespace {

using namespace wintest;
using namespace qv::testkit;

TEST_F(WindowTest, ScreenshotsOfTheScreenAndOfOneWindow) {
  HWND h = popup(10, 10, 40, 30);
  run_until_idle();
  std::filesystem::path dir = std::filesystem::path(getenv("QV_BINARY_DIR") ? getenv("QV_BINARY_DIR") : "/tmp") /
                              ("shots_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(screenshot(dir / "screen.png"));
  ASSERT_TRUE(screenshot(h, dir / "window.png"));
  auto header = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    char b[24] = {};
    f.read(b, sizeof b);
    // Signature, then the IHDR chunk with width and height (big-endian).
    auto be = [&](int i) {
      return (uint32_t(uint8_t(b[i])) << 24) | (uint32_t(uint8_t(b[i + 1])) << 16) | (uint32_t(uint8_t(b[i + 2])) << 8) |
             uint8_t(b[i + 3]);
    };
    return std::make_tuple(std::string(b + 1, 3), be(16), be(20));
  };
  EXPECT_EQ(std::make_tuple(std::string("PNG"), 1024u, 768u), header(dir / "screen.png"));
  EXPECT_EQ(std::make_tuple(std::string("PNG"), 40u, 30u), header(dir / "window.png"));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(CLR_INVALID, pixel(-1, 0));
}

}  // namespace

namespace {

using namespace wintest;
using namespace qv::testkit;

TEST_F(WindowTest, InternalPaintAndEraseNow) {
  HWND h = popup(0, 0, 50, 50);
  run_until_idle();
  int paints = 0, erases = 0;
  RECT rc_paint{1, 1, 1, 1};
  g_handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ERASEBKGND) ++erases;
    if (m == WM_PAINT) {
      ++paints;
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      rc_paint = ps.rcPaint;
      EndPaint(w, &ps);
      return 0;
    }
    return std::nullopt;
  };
  RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT);
  run_until_idle();
  EXPECT_EQ(1, paints);
  EXPECT_TRUE(IsRectEmpty(&rc_paint));
  EXPECT_EQ(0, erases);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
  EXPECT_EQ(1, erases);  // at once
  EXPECT_EQ(1, paints);  // WM_PAINT waits for the loop
  run_until_idle();
  EXPECT_EQ(2, paints);
  EXPECT_EQ(1, erases);  // erased once only
  EXPECT_EQ(50, rc_paint.right);
}

TEST_F(WindowTest, ChildOfTheDesktopIsTopLevel) {
  HWND h = make("QVTest", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, GetDesktopWindow());
  ASSERT_TRUE(h);
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(h, GA_PARENT));
  EXPECT_EQ(h, GetAncestor(h, GA_ROOT));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(5, r.left);
}

}  // namespace

namespace {

using namespace wintest;
using namespace qv::testkit;

TEST_F(WindowTest, APlainMoveCarriesThePixels) {
  HWND h = popup(50, 50, 40, 40, 0, "QVPlain");
  int paints = 0;
  g_handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    ++paints;
    paint_solid(w, RGB(0, 128, 0));
    return 0;
  };
  InvalidateRect(h, nullptr, FALSE);
  run_until_idle();
  ASSERT_EQ(1, paints);
  MoveWindow(h, 70, 60, 40, 40, TRUE);  // overlaps its old place
  run_until_idle();
  EXPECT_EQ(1, paints);
  EXPECT_EQ(RGB(0, 128, 0), pixel(71, 61));
  EXPECT_EQ(RGB(0, 128, 0), pixel(109, 99));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), pixel(55, 55));
  // Moved partly off the screen and back: the part that was off is painted.
  MoveWindow(h, -20, 60, 40, 40, TRUE);
  MoveWindow(h, 70, 60, 40, 40, TRUE);
  run_until_idle();
  EXPECT_EQ(2, paints);
  EXPECT_EQ(RGB(0, 128, 0), pixel(75, 70));
}

}  // namespace

namespace {

using namespace wintest;
using namespace qv::testkit;

TEST_F(WindowTest, APaintHandlerThatDoesNotValidateIsNotCalledForEver) {
  HWND h = popup(0, 0, 20, 20);
  run_until_idle();
  int paints = 0;
  g_handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT) {
      ++paints;
      return 0;
    }
    return std::nullopt;
  };
  InvalidateRect(h, nullptr, TRUE);
  run_until_idle();
  EXPECT_EQ(1, paints);
}

}  // namespace

// A window with a border whose WM_PAINT only validates its client area, and
// an update in its frame alone (as a parent's invalidation with children
// leaves it): one WM_PAINT, then the queue is empty.
TEST_F(WindowTest, FrameOnlyUpdateEndsAfterOnePaint) {
  HWND top = popup(0, 0, 300, 200);
  HWND bordered = child(top, 10, 10, 100, 100, 1, WS_BORDER);
  run_until_idle();
  int paints = 0;
  g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT || h != bordered) return std::nullopt;
    ++paints;
    ValidateRect(h, nullptr);
    return 0;
  };
  RECT edge{0, 99, 8, 100};  // window coordinates of the bottom border
  HRGN rgn = CreateRectRgnIndirect(&edge);
  RECT client;
  GetClientRect(bordered, &client);
  POINT origin{0, 0};
  ClientToScreen(bordered, &origin);
  RECT window;
  GetWindowRect(bordered, &window);
  // The region is given in client coordinates.
  OffsetRgn(rgn, window.left - origin.x, window.top - origin.y);
  RedrawWindow(bordered, nullptr, rgn, RDW_INVALIDATE | RDW_FRAME);
  DeleteObject(rgn);
  EXPECT_LT(run_until_idle(), 50);
  EXPECT_EQ(1, paints);
  g_handler = nullptr;
}
