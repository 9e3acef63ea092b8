#include "testkit/testkit.h"

#include <cstdio>
#include <cstdlib>

#include "base/clock.h"

namespace qv::testkit {

namespace {

int g_script_depth = 0;
std::function<void()> g_script;
uint64_t g_pending_target = 0;  // virtual time a modal loop still has to reach
int g_idle_spins = 0;

bool in_script() { return g_script_depth > 0; }

void pump() {
  if (!in_script()) run_until_idle();
}

// One step of an advance handed to a modal loop: up to the next timer
// deadline (the loop then fires it) or to the target.
bool step_pending() {
  uint64_t now = qv::clock::now_ms();
  if (g_pending_target <= now) {
    g_pending_target = 0;
    return false;
  }
  auto due = qv::user::next_timer_due();
  if (due && *due <= now) return true;  // a timer is due: the loop fires it first
  uint64_t to = (due && *due < g_pending_target) ? *due : g_pending_target;
  qv::clock::advance(to - now);
  if (to >= g_pending_target) g_pending_target = 0;
  return true;
}

bool idle_hook() {
  if (g_pending_target && step_pending()) {
    g_idle_spins = 0;
    return true;
  }
  if (!g_script) return false;
  ++g_script_depth;
  g_script();
  --g_script_depth;
  if (qv::user::input_pending() || GetQueueStatus(QS_ALLINPUT) || g_pending_target) {
    g_idle_spins = 0;
  } else if (++g_idle_spins > 10000) {
    fprintf(stderr, "testkit: the modal script queued nothing 10000 times in a row\n");
    abort();
  }
  return true;
}

}  // namespace

VirtualClock::VirtualClock() {
  qv::clock::use_virtual(true);
  qv::user::set_modal_idle_hook(idle_hook);
}
VirtualClock::~VirtualClock() { qv::clock::use_virtual(false); }

int run_until_idle() {
  int n = 0;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    if (++n > 1000000) {
      fprintf(stderr, "testkit: the queue never empties\n");
      abort();
    }
  }
  return n;
}

void advance(uint64_t ms) {
  if (!qv::clock::is_virtual()) {
    fprintf(stderr, "testkit: advance() needs the virtual clock\n");
    abort();
  }
  uint64_t target = qv::clock::now_ms() + ms;
  if (in_script()) {
    g_pending_target = std::max(g_pending_target, target);
    step_pending();
    return;
  }
  run_until_idle();
  for (int guard = 0; guard < 1000000; ++guard) {
    uint64_t now = qv::clock::now_ms();
    auto due = qv::user::next_timer_due();
    if (!due || *due > target) break;
    if (*due > now) qv::clock::advance(*due - now);
    if (run_until_idle() == 0 && *due <= now) break;  // due but not dispatchable here
  }
  uint64_t now = qv::clock::now_ms();
  if (now < target) qv::clock::advance(target - now);
  run_until_idle();
}

void move_to(int x, int y) {
  qv::user::inject_mouse_move(POINT{x, y});
  pump();
}
void press(MouseButton b) {
  qv::user::inject_mouse_button(b, true);
  pump();
}
void release(MouseButton b) {
  qv::user::inject_mouse_button(b, false);
  pump();
}
void click(int x, int y, MouseButton b) {
  move_to(x, y);
  press(b);
  release(b);
}
void double_click(int x, int y) {
  click(x, y);
  click(x, y);
}
void drag(POINT from, POINT to, int steps) {
  move_to(from.x, from.y);
  press();
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i)
    move_to(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  release();
}
void wheel(int delta) {
  qv::user::inject_mouse_wheel(delta);
  pump();
}
void key_down(UINT vk) {
  qv::user::inject_key(vk, true);
  pump();
}
void key_up(UINT vk) {
  qv::user::inject_key(vk, false);
  pump();
}
void press_key(UINT vk) {
  qv::user::inject_key(vk, true);
  qv::user::inject_key(vk, false);
  pump();
}
void type_text(std::string_view text) {
  for (char c : text) {
    BYTE ch = static_cast<BYTE>(c);
    UINT vk;
    bool shift;
    if (qv::user::key_of_char(ch, &vk, &shift)) {
      if (shift) qv::user::inject_key(VK_SHIFT, true);
      qv::user::inject_key(vk, true);
      qv::user::inject_key(vk, false);
      if (shift) qv::user::inject_key(VK_SHIFT, false);
    } else {
      qv::user::inject_char(ch);
    }
  }
  pump();
}

POINT client_point(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void on_modal_idle(std::function<void()> script) {
  g_script = std::move(script);
  g_idle_spins = 0;
  qv::user::set_modal_scripted(static_cast<bool>(g_script));
  qv::user::set_modal_idle_hook(idle_hook);
}

bool screenshot(const std::filesystem::path& png) { return qv::user::save_screen_png(png); }
bool screenshot(HWND hwnd, const std::filesystem::path& png) { return qv::user::save_window_png(hwnd, png); }
COLORREF pixel(int x, int y) { return qv::user::screen_pixel(x, y); }
COLORREF client_pixel(HWND hwnd, int x, int y) {
  POINT p = client_point(hwnd, x, y);
  return qv::user::screen_pixel(p.x, p.y);
}

}  // namespace qv::testkit
