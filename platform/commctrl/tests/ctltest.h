/*
 * Routes what a control sends its parent into lists a test can read. ParentProc offers each
 * message to g_parent_hook first; if the hook declines, WM_COMMAND and WM_NOTIFY become a Note,
 * WM_DRAWITEM is copied to g_draws, and the rest gets default handling. The lists and the hook are
 * globals that outlive a test, so SetUp resets them before it creates the parent.
 */
#pragma once
// Shared by the control tests: a parent window that records what its
// controls tell it, on the virtual clock, with the fixed-metric test font.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "commctrl/controls.h"
#include "gdi/font.h"
#include "testkit/testkit.h"

namespace ctltest {

struct Note {
  UINT message;
  int id;
  UINT code;
};

inline std::vector<Note> g_notes;
inline std::vector<DRAWITEMSTRUCT> g_draws;
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_parent_hook;

inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_parent_hook)
    if (auto r = g_parent_hook(h, m, w, l)) return *r;
  switch (m) {
    case WM_COMMAND:
      g_notes.push_back({m, LOWORD(w), HIWORD(w)});
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      g_notes.push_back({m, static_cast<int>(hdr->idFrom), hdr->code});
      return 0;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      // Copied because the struct belongs to the sender; its hDC is of no use after this call.
      g_draws.push_back(*dis);
      return TRUE;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    ASSERT_TRUE(qv::controls::register_classes());
    // A class name can be registered only once per process, so the static runs this for the first
    // test and keeps the result.
    static bool reg = [] {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = ParentProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = "QVCtlParent";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(reg);
    g_notes.clear();
    g_draws.clear();
    g_parent_hook = nullptr;
    parent = CreateWindowExA(0, "QVCtlParent", "parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    qv::testkit::run_until_idle();
  }
  void TearDown() override {
    // Destroying the parent still sends it messages, and a hook may refer to locals of the
    // finished test.
    g_parent_hook = nullptr;
    if (IsWindow(parent)) DestroyWindow(parent);
    qv::testkit::run_until_idle();
  }
  // For a child window the menu argument carries the control id, which comes back in its
  // notifications.
  HWND make(const char* cls, DWORD style, int x, int y, int w, int h, int id, const char* text = "") {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    qv::testkit::run_until_idle();
    return c;
  }
  std::vector<UINT> codes(UINT message = WM_COMMAND) const {
    std::vector<UINT> v;
    for (auto& n : g_notes)
      if (n.message == message) v.push_back(n.code);
    return v;
  }
  POINT at(HWND h, int x, int y) { return qv::testkit::client_point(h, x, y); }
  void click(HWND h, int x, int y) {
    POINT p = at(h, x, y);
    qv::testkit::click(p.x, p.y);
  }

  qv::testkit::VirtualClock clock;
  HWND parent = nullptr;
};

}  // namespace ctltest
