#pragma once
// Shared by the window tests: a window class whose procedure a test can
// script, and a fixture on the virtual clock that cleans up its windows.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "testkit/testkit.h"

namespace wintest {

// The test's handler: a value answers the message, nullopt passes it to
// DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
inline Handler g_handler;

inline LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_handler)
    if (auto r = g_handler(h, m, w, l)) return *r;
  return DefWindowProcA(h, m, w, l);
}

// "QVTest": double clicks, white background, arrow cursor.
// "QVPlain": no double clicks, no background brush, no cursor.
inline void register_classes() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TestProc;
    wc.cbWndExtra = 16;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "QVTest";
    RegisterClassA(&wc);
    wc.style = 0;
    wc.hbrBackground = nullptr;
    wc.hCursor = nullptr;
    wc.lpszClassName = "QVPlain";
    RegisterClassA(&wc);
    return true;
  }();
  (void)done;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_classes();
    g_handler = nullptr;
    qv::user::clear_beeps();
  }
  void TearDown() override {
    qv::testkit::on_modal_idle(nullptr);
    g_handler = nullptr;
    for (HWND h : created)
      if (IsWindow(h) && !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) DestroyWindow(h);
    qv::testkit::run_until_idle();
    qv::testkit::release();
  }
  HWND make(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
            DWORD ex = 0, const char* text = "") {
    HWND hwnd = CreateWindowExA(ex, cls, text, style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (hwnd) created.push_back(hwnd);
    return hwnd;
  }
  HWND popup(int x, int y, int w, int h, DWORD extra_style = 0, const char* cls = "QVTest") {
    return make(cls, WS_POPUP | WS_VISIBLE | extra_style, x, y, w, h);
  }
  HWND child(HWND parent, int x, int y, int w, int h, int id = 1, DWORD extra_style = 0, const char* cls = "QVTest") {
    return make(cls, WS_CHILD | WS_VISIBLE | extra_style, x, y, w, h, parent, id);
  }

  qv::testkit::VirtualClock clock;
  std::vector<HWND> created;
};

// Fills the client area with one colour on WM_PAINT.
inline void paint_solid(HWND h, COLORREF c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &rc, b);
  DeleteObject(b);
  EndPaint(h, &ps);
}

}  // namespace wintest
