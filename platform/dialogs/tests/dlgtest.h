#pragma once
// Shared by the dialog tests: a fixture on the virtual clock with an owner
// window, and a builder of dialog templates in memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/crt.h"
#include "commctrl/commctrl.h"
#include "dialogs/dialogs.h"
#include "resource/templates.h"
#include "testkit/testkit.h"

namespace dlgtest {

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l);

struct OwnerLog {
  std::vector<UINT> messages;
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;
};
inline OwnerLog g_owner;

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_owner.messages.push_back(m);
  if (g_owner.handler)
    if (auto r = g_owner.handler(h, m, w, l)) return *r;
  return DefWindowProcA(h, m, w, l);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv::dialogs::register_classes());
    static bool reg = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = "DlgTestOwner";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(reg);
    g_owner = {};
    owner = CreateWindowExA(0, "DlgTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    qv::testkit::run_until_idle();
  }
  void TearDown() override {
    qv::testkit::on_modal_idle(nullptr);
    g_owner = {};
    if (IsWindow(owner)) DestroyWindow(owner);
    qv::testkit::run_until_idle();
  }

  qv::testkit::VirtualClock clock;
  HWND owner = nullptr;
};

// A template item of a predefined class.
inline qv::resource::DialogItem item(uint16_t cls, const char* text, uint32_t id, uint32_t style, int16_t x, int16_t y,
                                     int16_t cx, int16_t cy) {
  qv::resource::DialogItem it;
  it.window_class = qv::resource::NameOrOrdinal::of(cls);
  it.title = qv::resource::NameOrOrdinal::of(std::string(text));
  it.id = id;
  it.style = style | WS_CHILD | WS_VISIBLE;
  it.x = x, it.y = y, it.cx = cx, it.cy = cy;
  return it;
}

inline std::vector<uint8_t> bytes(const qv::resource::DialogTemplate& t) { return qv::resource::write_dialog_template(t); }
inline LPCDLGTEMPLATE as_template(const std::vector<uint8_t>& b) { return reinterpret_cast<LPCDLGTEMPLATE>(b.data()); }

inline RECT client_rect_in(HWND parent, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace dlgtest
