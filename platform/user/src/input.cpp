// Mouse and keyboard: hardware events turned into messages, capture, focus,
// activation, key state, hit testing from a point, cursors and beeps.

#include <algorithm>
#include <cstring>
#include <map>

#include "base/clock.h"
#include "base/winerror.h"
#include "internal.h"
#include "xproc.h"
#include "kernel/synchapi.h"

namespace qv::user {

namespace {

// Turns raw mouse and keyboard events into window messages and keeps the focus, activation,
// capture, hover and cursor state behind the Win32 input calls. The inject functions update the
// cursor and g_async, append a RawInput and wake the queues. cook_next_input later takes one
// event, picks its target window and appends a message to the queue of that window's thread.
// update_sync_key_state then brings g_sync in step with the messages it is given, which is the
// state TranslateMessage and GetKeyState read. Many steps send messages whose handlers can destroy
// windows or move focus, so handles are checked again after each such step.
struct RawInput {
  enum Kind { Move, Button, Wheel, Key, Char } kind;
  POINT pt;
  MouseButton button;
  bool down;
  int delta;
  UINT vk, scan;
  bool extended, previous;
  DWORD time;
};

// Held while injected events change the raw queue, cursor position, g_async and clip rectangle. It
// is not recursive, and cooking takes it again to copy g_async, so it must be released before an
// event is cooked or a message is sent.
std::mutex g_input_m;
std::deque<RawInput> g_raw;
POINT g_cursor{0, 0};
// Key state at injection time, ahead of the messages still waiting. In both arrays bit 0x80 means
// down and bit 0x01 is the toggle.
BYTE g_async[256];
// Key state as of the messages passed to update_sync_key_state. It lags g_async while events are
// still queued.
BYTE g_sync[256];
std::optional<RECT> g_clip;
bool g_swapped = false;
UINT g_dblclick_ms = 500;

// At most one window each. Clear or replace these before sending the matching notification, so
// that a handler which asks sees the new state.
HWND g_focus = nullptr, g_active = nullptr, g_capture = nullptr;
// Window waiting for a leave message, with the flag choosing its client or non-client area.
// check_leave clears it when it fires, so each request yields one message.
HWND g_track = nullptr;
bool g_track_nc = false;

// Hover tracking: the window, its area, the hover time, when WM_MOUSEHOVER
// is due and the rectangle the mouse must stay in (screen coordinates).
HWND g_hover = nullptr;
bool g_hover_nc = false;
UINT g_hover_ms = 400;
uint64_t g_hover_due = 0;
RECT g_hover_rect{};
constexpr int kHoverSize = 4;  // SM_CXMOUSEHOVER, SM_CYMOUSEHOVER

void start_hover_at(POINT pt) {
  // PtInRect leaves out the right and bottom edges, hence the + 1. For x = 100 the rectangle runs
  // from 98 to 103 and accepts 98 through 102, two pixels either way.
  g_hover_rect = RECT{pt.x - kHoverSize / 2, pt.y - kHoverSize / 2, pt.x + kHoverSize / 2 + 1, pt.y + kHoverSize / 2 + 1};
  g_hover_due = qv::clock::now_ms() + g_hover_ms;
}

// The last press that could start a double click. Button -1 matches no real button index, so a
// default-constructed value means there is none.
struct LastClick {
  int button = -1;
  DWORD time = 0;
  POINT pt{0, 0};
  HWND hwnd = nullptr;
} g_last_click;

std::mutex g_beep_m;
std::vector<UINT> g_beeps;

HCURSOR g_cursor_handle = nullptr;
int g_show_count = 0;

// Scan codes indexed by virtual key, where 0 means no code is known. inject_key uses it when the
// caller gives no scan code, and MapVirtualKeyA reads it in both directions.
const BYTE kScan[256] = {
    // 0x00-0x0F
    0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0x0F, 0, 0, 0x4C, 0x1C, 0, 0,
    // 0x10-0x1F: shift ctrl menu pause caps ... escape
    0x2A, 0x1D, 0x38, 0, 0x3A, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0,
    // 0x20-0x2F: space prior next end home left up right down ... insert delete
    0x39, 0x49, 0x51, 0x4F, 0x47, 0x4B, 0x48, 0x4D, 0x50, 0, 0, 0, 0, 0x52, 0x53, 0,
    // 0x30-0x3F: 0-9
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0, 0, 0, 0, 0, 0,
    // 0x40-0x4F: A-O
    0, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 0x50-0x5F: P-Z
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0, 0, 0, 0, 0,
    // 0x60-0x6F: numpad
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x37, 0x4E, 0, 0x4A, 0x53, 0x35,
    // 0x70-0x7F: F1-F12
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0, 0, 0, 0,
    // 0x80-0x8F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90-0x9F: numlock scroll
    0x45, 0x46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0-0xAF: lshift rshift lctrl rctrl lmenu rmenu
    0x2A, 0x36, 0x1D, 0x1D, 0x38, 0x38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xB0-0xBF: ; = , - . /
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x27, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0xC0-0xCF: `
    0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xD0-0xDF: [ \ ] '
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1A, 0x2B, 0x1B, 0x28, 0,
    // 0xE0-0xFF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Applies one press or release to a 256-byte state array and keeps the generic and left/right
// modifier entries in step. Codes above 255 are ignored, since they would index past the array.
void set_key(BYTE* state, UINT vk, bool down) {
  if (vk > 255) return;
  if (down) {
    // Only a change from up to down flips the toggle, so auto-repeat leaves it alone. Starting at
    // 0x00, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
    if (!(state[vk] & 0x80)) state[vk] ^= 0x01;  // toggle on each press
    state[vk] |= 0x80;
  } else {
    state[vk] &= static_cast<BYTE>(~0x80);
  }
  auto pair = [&](UINT generic, UINT l, UINT r) {
    // The generic key stays down while either side is held: releasing left Shift with right Shift
    // still down keeps VK_SHIFT down. Only bit 0x80 is touched, so the generic toggle bit
    // survives.
    if (vk == l || vk == r) state[generic] = (state[l] | state[r]) & 0x80 ? (state[generic] | 0x80) : (state[generic] & 0x7F);
    // A generic code does not say which side was used, so it is recorded on the left key.
    if (vk == generic) state[l] = down ? (state[l] | 0x80) : (state[l] & 0x7F);
  };
  pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  pair(VK_MENU, VK_LMENU, VK_RMENU);
}

WPARAM mouse_keys(const BYTE* s) {
  WPARAM k = 0;
  if (s[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (s[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (s[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (s[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (s[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

UINT button_vk(MouseButton b) {
  return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

// Appends to the queue of the thread that owns the window, which need not be the calling thread.
// The message is dropped if the window or its queue is gone.
void queue_input(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD time, POINT pt) {
  auto w = get_window(hwnd);
  if (!w) return;
  auto q = queue_of_thread(w->thread);
  if (!q) return;
  {
    std::lock_guard lock(q->m);
    q->input.push_back(MSG{hwnd, msg, wp, lp, time, pt});
  }
  // Done after the queue lock is released, so a woken thread does not at once block on it.
  q->cv.notify_all();
  qv::sync::wake_waiters();
}

// A move: hover tracking ends when the mouse leaves the window's area and
// starts again when it leaves the hover rectangle.
void check_hover(HWND target, int ht, POINT pt) {
  if (!g_hover) return;
  // The mouse must be over the same window and also in the requested part of it. Moving from the
  // client area to the caption therefore ends client tracking.
  bool inside = target == g_hover && (g_hover_nc ? ht != HTCLIENT : ht == HTCLIENT);
  if (!inside) {
    g_hover = nullptr;
    return;
  }
  if (!PtInRect(&g_hover_rect, pt)) start_hover_at(pt);
}

// Posts the leave message once the mouse is off the tracked area. A null target counts as outside,
// so leaving every window works too.
void check_leave(HWND target, int ht) {
  if (!g_track) return;
  bool inside = target == g_track && (g_track_nc ? ht != HTCLIENT : ht == HTCLIENT);
  if (inside) return;
  HWND t = g_track;
  bool nc = g_track_nc;
  // Cleared before posting, so further moves outside do not post a second message.
  g_track = nullptr;
  PostMessageA(t, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// Returns the first window in list order that accepts the point, so the list has to run from front
// to back. Children are tried before their parent, and the accepting window's hit code goes to
// *ht, which stays unchanged when nothing is hit.
HWND search_point(const std::vector<HWND>& list, POINT pt, int* ht, bool top) {
  for (HWND h : list) {
    auto w = get_window(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    // Disabled children are passed over, so the point falls to a sibling or the parent. Disabled
    // top-level windows are still found, which lets cook_mouse answer them with HTERROR rather
    // than click through to a window behind.
    if (!top && (w->style & WS_DISABLED)) continue;
    RECT wr = window_rect_screen(*w);
    if (!PtInRect(&wr, pt)) continue;
    // The region is relative to the window's top-left corner, so the screen point is shifted
    // first.
    if (w->rgn && !w->rgn->contains(pt.x - wr.left, pt.y - wr.top)) continue;
    RECT cr = client_rect_screen(*w);
    if (!(w->style & WS_MINIMIZE) && PtInRect(&cr, pt)) {
      // A copy, because the hit-test messages sent during the recursion can run handlers that
      // change the child list.
      auto kids = w->children;
      if (HWND c = search_point(kids, pt, ht, false)) return c;
    }
    // The hit tests of the children may have destroyed this window.
    if (!IsWindow(h)) continue;
    int code = static_cast<int>(send_message(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
    // A transparent window gives the point to the next one in the list, or to the parent once the
    // children run out.
    if (code == HTTRANSPARENT) continue;
    *ht = code;
    return h;
  }
  return nullptr;
}

// Finds the target, updates tracking, handles activation and the cursor, then queues the final
// message. Activation and WM_SETCURSOR go out immediately and can cancel the click, so they must
// come before queueing.
void cook_mouse(const RawInput& ev) {
  int ht = HTCLIENT;
  // Capture takes all mouse input without a hit test. ht then stays HTCLIENT, so captured messages
  // are client messages even when the point is outside the window.
  HWND target = g_capture;
  if (!target) target = window_from_point_ht(ev.pt, &ht);
  if (ev.kind == RawInput::Move) {
    check_hover(target, ht, ev.pt);
    check_leave(target, ht);
  }
  if (!target) return;
  auto w = get_window(target);
  if (!w) return;
  UINT down_msg = 0;
  int bi = 0;
  if (ev.kind == RawInput::Button) {
    MouseButton b = ev.button;
    if (g_swapped && b != MouseButton::Middle) b = b == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
    bi = b == MouseButton::Left ? 0 : b == MouseButton::Right ? 1 : 2;
    // Down, up and double-click messages are consecutive for each button, so a button's group
    // starts 3 after the previous one. The right button has bi = 1: down is 0x204, up 0x205 and
    // double click 0x206.
    down_msg = WM_LBUTTONDOWN + 3 * bi;
  }
  UINT ref_msg = ev.kind == RawInput::Move ? WM_MOUSEMOVE : (ev.down ? down_msg : down_msg + 1);
  // A disabled window gets only WM_SETCURSOR with HTERROR, which lets it react to the click; the
  // mouse message itself is discarded. A window holding capture is exempt.
  if (!g_capture && (w->style & WS_DISABLED)) {
    send_message(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, ref_msg));
    return;
  }
  if (ev.kind == RawInput::Button && ev.down && !g_capture) {
    HWND root = GetAncestor(target, GA_ROOT);
    bool eat = false;
    if (root && root != g_active && !(w->style & WS_DISABLED)) {
      LRESULT r = send_message(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root), MAKELPARAM(ht, down_msg));
      // A reply of 0 counts as MA_ACTIVATE, so a handler that returns nothing special still gets
      // its window activated.
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) {
        auto rw = get_window(root);
        // Activation sends messages directly, so it is done only when the root window belongs to
        // this thread.
        if (rw && rw->thread == current_thread_id()) set_active(root, WA_CLICKACTIVE);
      }
      // Eating is separate from activating: MA_ACTIVATEANDEAT activates the window yet drops the
      // click, and MA_NOACTIVATEANDEAT only drops it.
      eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
    }
    if (IsWindow(target))
      send_message(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(ht, down_msg));
    if (eat || !IsWindow(target)) return;
  } else if (ev.kind == RawInput::Move && !g_capture) {
    send_message(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(ht, WM_MOUSEMOVE));
    if (!IsWindow(target)) return;
  }
  UINT msg = ref_msg;
  if (ev.kind == RawInput::Button && ev.down) {
    // Non-client areas always produce double clicks; the client area does so only for classes with
    // CS_DBLCLKS.
    bool allow = ht != HTCLIENT || (w->cls->style & CS_DBLCLKS);
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The second press needs the same button and window, and must be near enough in time and
    // place. The unsigned time difference survives tick wraparound: 0x10 - 0xFFFFFFF0 is 0x20, or
    // 32 ms.
    if (allow && g_last_click.button == bi && g_last_click.hwnd == target &&
        ev.time - g_last_click.time <= g_dblclick_ms && std::abs(ev.pt.x - g_last_click.pt.x) <= cx &&
        std::abs(ev.pt.y - g_last_click.pt.y) <= cy) {
      msg = down_msg + 2;
      // Forgetting the pair makes a third quick press a plain down message, so three clicks give
      // down, double click, down.
      g_last_click = LastClick{};
    } else {
      g_last_click = LastClick{bi, ev.time, ev.pt, target};
    }
  }
  if (ht == HTCLIENT) {
    POINT c = ev.pt;
    ScreenToClient(target, &c);
    // Works on a copy because g_async may have moved on since this event. If a press and its
    // release are both injected before cooking, g_async already shows the button up, yet the down
    // message must carry its MK_ flag.
    BYTE st[256];
    {
      std::lock_guard lock(g_input_m);
      memcpy(st, g_async, sizeof st);
    }
    // The key state as of this event.
    if (ev.kind == RawInput::Button) set_key(st, button_vk(ev.button), ev.down);
    queue_input(target, msg, mouse_keys(st), MAKELPARAM(c.x, c.y), ev.time, ev.pt);
  } else {
    // Non-client messages lie at a fixed distance below the client ones: 0x200 - 0xA0 = 0x160, so
    // WM_LBUTTONDOWN 0x201 becomes 0xA1. They carry the hit code in wParam and screen coordinates
    // in lParam.
    queue_input(target, msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), static_cast<WPARAM>(ht), MAKELPARAM(ev.pt.x, ev.pt.y),
                ev.time, ev.pt);
  }
}

// Keys go to the focus window. With no focus they go to the active window as system keys, and with
// neither they are dropped.
void cook_key(const RawInput& ev) {
  HWND target = g_focus;
  bool sys = false;
  if (!target) {
    target = g_active;
    sys = true;
  }
  if (!target) return;
  bool alt = g_async[VK_MENU] & 0x80, ctrl = g_async[VK_CONTROL] & 0x80;
  // Ctrl+Alt is treated as ordinary typing, not as an Alt combination. The Alt key is tested by
  // code as well, because on its release the state already shows it up.
  if ((alt && !ctrl) || ev.vk == VK_F10 || ev.vk == VK_MENU) sys = true;
  UINT msg = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Packs repeat count 1, the scan code in bits 16-23, extended in 24, Alt in 29, previous state
  // in 30 and release in 31. With scan code 0x1E, a first press gives 0x001E0001 and the release
  // 0xC01E0001.
  LPARAM lp = 1 | (static_cast<LPARAM>(ev.scan & 0xFF) << 16) | (ev.extended ? (1 << 24) : 0) |
              ((alt && !ctrl) ? (1 << 29) : 0) | (ev.previous ? (1 << 30) : 0) |
              (ev.down ? 0 : static_cast<LPARAM>(0xC0000000u));
  // Keeps bit 31 from spreading into the upper half where LPARAM is 64 bits wide.
  if (!ev.down) lp = static_cast<LPARAM>(static_cast<uint32_t>(lp));
  queue_input(target, msg, ev.vk, lp, ev.time, ev.pt);
}

}  // namespace

void inject_mouse_move(POINT pt) {
  SIZE sz = qv::gdi::screen_size();
  {
    std::lock_guard lock(g_input_m);
    RECT lim = g_clip ? *g_clip : RECT{0, 0, sz.cx, sz.cy};
    // The right and bottom edges are exclusive, so a width of 800 allows x up to 799. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp requires; an
    // empty clip rectangle pins the mouse to its corner.
    pt.x = std::clamp<LONG>(pt.x, lim.left, std::max(lim.left, lim.right - 1));
    pt.y = std::clamp<LONG>(pt.y, lim.top, std::max(lim.top, lim.bottom - 1));
    if (pt.x == g_cursor.x && pt.y == g_cursor.y) return;  // the mouse did not move
    g_cursor = pt;
    RawInput ev{RawInput::Move, pt, MouseButton::Left, false, 0, 0, 0, false, false, GetTickCount()};
    // Only a move at the very end is replaced. A move before a button event stays, so the order of
    // moves and clicks is kept.
    if (!g_raw.empty() && g_raw.back().kind == RawInput::Move)
      g_raw.back() = ev;  // moves coalesce
    else
      g_raw.push_back(ev);
  }
  wake_all_queues();
}

void inject_mouse_button(MouseButton b, bool down) {
  {
    std::lock_guard lock(g_input_m);
    // The async state changes now, while the message appears only when the event is cooked. The
    // event records the cursor position of this moment, so later moves do not shift the click.
    set_key(g_async, button_vk(b), down);
    g_raw.push_back(RawInput{RawInput::Button, g_cursor, b, down, 0, 0, 0, false, false, GetTickCount()});
  }
  wake_all_queues();
}

void inject_mouse_wheel(int delta) {
  {
    std::lock_guard lock(g_input_m);
    g_raw.push_back(RawInput{RawInput::Wheel, g_cursor, MouseButton::Left, false, delta, 0, 0, false, false,
                             GetTickCount()});
  }
  wake_all_queues();
}

void inject_key(UINT vk, bool down, UINT scan, bool extended) {
  // The range check also protects the lookups in g_async and kScan below.
  if (vk == 0 || vk > 255) return;
  {
    std::lock_guard lock(g_input_m);
    // Must be read before set_key changes it. It becomes bit 30 of lParam, by which a receiver
    // tells auto-repeat from a first press.
    bool prev = g_async[vk] & 0x80;
    set_key(g_async, vk, down);
    if (!scan) scan = kScan[vk];
    g_raw.push_back(RawInput{RawInput::Key, g_cursor, MouseButton::Left, down, 0, vk, scan, extended, prev,
                             GetTickCount()});
  }
  wake_all_queues();
}

// Delivers a character directly as WM_CHAR, without key messages or any change of key state. The
// character travels in the vk field.
void inject_char(BYTE ch) {
  {
    std::lock_guard lock(g_input_m);
    g_raw.push_back(RawInput{RawInput::Char, g_cursor, MouseButton::Left, true, 0, ch, 0, false, false,
                             GetTickCount()});
  }
  wake_all_queues();
}

bool input_pending() {
  std::lock_guard lock(g_input_m);
  return !g_raw.empty();
}

// Takes one event off the raw queue and processes it. True means an event was consumed, even if it
// produced no message, so callers can loop until false.
bool cook_next_input() {
  RawInput ev;
  {
    std::lock_guard lock(g_input_m);
    if (g_raw.empty()) return false;
    ev = g_raw.front();
    g_raw.pop_front();
  }
  switch (ev.kind) {
    case RawInput::Move:
    case RawInput::Button:
      cook_mouse(ev);
      break;
    case RawInput::Wheel: {
      // The wheel follows the keyboard focus, not the window under the mouse.
      HWND target = g_focus ? g_focus : g_active;
      if (!target) break;
      BYTE st[256];
      {
        std::lock_guard lock(g_input_m);
        memcpy(st, g_async, sizeof st);
      }
      // The signed delta fills the high word of wParam, so -120 is stored as 0xFF88.
      queue_input(target, WM_MOUSEWHEEL, MAKEWPARAM(mouse_keys(st), ev.delta), MAKELPARAM(ev.pt.x, ev.pt.y), ev.time,
                  ev.pt);
      break;
    }
    case RawInput::Key:
      cook_key(ev);
      break;
    case RawInput::Char:
      if (HWND t = g_focus ? g_focus : g_active) queue_input(t, WM_CHAR, ev.vk, 1, ev.time, ev.pt);
      break;
  }
  return true;
}

// Applies a message to g_sync. It has to run for a key message before TranslateMessage, which
// takes Shift, Ctrl and Caps Lock from there. Double clicks count as presses, because they replace
// the second down message.
void update_sync_key_state(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      set_key(g_sync, static_cast<UINT>(m.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      set_key(g_sync, static_cast<UINT>(m.wParam), false);
      break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
      set_key(g_sync, VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP:
      set_key(g_sync, VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      set_key(g_sync, VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP:
      set_key(g_sync, VK_RBUTTON, false);
      break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      set_key(g_sync, VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP:
      set_key(g_sync, VK_MBUTTON, false);
      break;
  }
}

int hit_test(HWND hwnd, POINT screen) {
  return static_cast<int>(send_message(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
}

// ht may be null when the caller needs only the window. Callers that read it set a starting value
// first, since it is not written when no window is hit.
HWND window_from_point_ht(POINT pt, int* ht) {
  int dummy;
  return search_point(top_level_windows(), pt, ht ? ht : &dummy, true);
}

// Translates a virtual key by a fixed US layout and returns 0 when the key gives no character.
BYTE char_of_key(UINT vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives control codes 1 to 26, so Ctrl+C is 67 - 65 + 1 = 3.
    if (ctrl) return static_cast<BYTE>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, and lower case is 32 above upper case. Caps Lock
    // affects letters alone.
    return static_cast<BYTE>((shift != caps) ? vk : vk + 32);
  }
  if (ctrl) return vk == VK_RETURN ? '\n' : vk == VK_BACK ? 0x7F : vk == VK_ESCAPE ? 0x1B : 0;
  // The string is indexed by digit, so Shift+2 picks entry 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? static_cast<BYTE>(")!@#$%^&*("[vk - '0']) : static_cast<BYTE>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<BYTE>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

// Inverts char_of_key by trying each key, first without Shift and then with it, so an unshifted
// key wins. '!' is found in the second pass as the 1 key with Shift. The outputs are written only
// on success.
bool key_of_char(BYTE ch, UINT* vk, bool* shift) {
  if (ch == '\n') return false;
  for (int s = 0; s < 2; ++s)
    for (UINT v = 1; v < 0xE0; ++v) {
      // Skips the numeric keypad so that digits and operators resolve to the main keys; '+'
      // becomes Shift with VK_OEM_PLUS.
      if (v >= VK_NUMPAD0 && v <= VK_DIVIDE) continue;
      if (char_of_key(v, s != 0, false, false) == ch) {
        *vk = v;
        *shift = s != 0;
        return true;
      }
    }
  return false;
}

// Returns a copy, so the caller can read it without holding the lock.
std::vector<UINT> beeps() {
  std::lock_guard lock(g_beep_m);
  return g_beeps;
}
void clear_beeps() {
  std::lock_guard lock(g_beep_m);
  g_beeps.clear();
}
void record_beep(UINT type) {
  std::lock_guard lock(g_beep_m);
  g_beeps.push_back(type);
}
HCURSOR current_cursor() { return g_cursor_handle; }

HWND active_window() { return g_active; }
HWND focus_window() { return g_focus; }
HWND capture_window() { return g_capture; }

// Drops each reference to a window so that no later input goes to a dead handle. It sends no focus
// or capture notifications.
void forget_window(HWND hwnd) {
  if (g_focus == hwnd) g_focus = nullptr;
  if (g_active == hwnd) g_active = nullptr;
  if (g_capture == hwnd) g_capture = nullptr;
  if (g_track == hwnd) g_track = nullptr;
  if (g_hover == hwnd) g_hover = nullptr;
  if (g_last_click.hwnd == hwnd) g_last_click = LastClick{};
}

// Makes the root of hwnd active, or deactivates when hwnd is null. The old window is told first,
// then the new one is raised and told, and stale focus is dropped last. False means the window was
// refused, a hook vetoed it, or a handler destroyed it or activated another.
bool set_active(HWND hwnd, int how) {
  if (hwnd) {
    auto w = own_window(hwnd);
    if (!w) return false;
    hwnd = GetAncestor(hwnd, GA_ROOT);
  }
  HWND old = g_active;
  if (old == hwnd) return true;
  if (hwnd && has_cbt_hook()) {
    CBTACTIVATESTRUCT cs{how == WA_CLICKACTIVE, old};
    // The hook is asked before any state changes, so a veto leaves everything as it was.
    if (call_cbt_hook(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cs))) return false;
  }
  g_active = hwnd;
  DWORD tid = current_thread_id();
  if (old && IsWindow(old)) {
    send_message(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    if (IsWindow(old))
      send_message(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
  }
  // Tells this thread's top-level windows that the application gained or lost activation. Used
  // only when going from or to no active window, since switching between two windows is not an
  // application switch.
  auto activate_app = [&](BOOL on) {
    for (HWND t : top_level_windows()) {
      auto tw = get_window(t);
      if (tw && tw->thread == tid) send_message(t, WM_ACTIVATEAPP, on, 0);
    }
  };
  if (!hwnd) {
    if (old) activate_app(FALSE);
    if (HWND f = g_focus) {
      g_focus = nullptr;
      if (IsWindow(f)) send_message(f, WM_KILLFOCUS, 0, 0);
    }
    return true;
  }
  // The old window's handlers may have activated something else or destroyed hwnd. Going on would
  // announce an activation that no longer holds.
  if (g_active != hwnd || !IsWindow(hwnd)) return false;
  // Raising is skipped when a position change of this window is already under way, which avoids a
  // nested SetWindowPos.
  if (!window_pos_in_progress(hwnd)) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  if (!old) activate_app(TRUE);
  if (!IsWindow(hwnd)) return false;
  send_message(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  if (!IsWindow(hwnd)) return false;
  send_message(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
  if (!IsWindow(hwnd)) return false;
  if (HWND ro = GetAncestor(hwnd, GA_ROOTOWNER))
    if (auto row = get_window(ro)) row->last_active_popup = hwnd;
  if (g_active == hwnd && g_focus && GetAncestor(g_focus, GA_ROOT) != hwnd) {
    HWND f = g_focus;
    g_focus = nullptr;
    send_message(f, WM_KILLFOCUS, 0, 0);
  }
  return true;
}

// Chooses a successor when a window goes away: its owner if visible, enabled and on this thread,
// otherwise the first such top-level window that hiding does not own. With no candidate, next
// stays null and set_active deactivates.
void activate_other_window(HWND hiding) {
  auto w = get_window(hiding);
  HWND next = nullptr;
  if (w && w->owner) {
    auto o = get_window(w->owner);
    if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && o->thread == current_thread_id()) next = o->hwnd;
  }
  if (!next)
    for (HWND t : top_level_windows()) {
      auto tw = get_window(t);
      if (!tw || t == hiding || !(tw->style & WS_VISIBLE) || (tw->style & WS_DISABLED)) continue;
      if (tw->thread != current_thread_id() || tw->owner == hiding) continue;
      next = t;
      break;
    }
  // If another window is already active, it keeps its activation.
  if (g_active == hiding || !g_active) set_active(next, WA_ACTIVE);
}

}  // namespace qv::user

using namespace qv::user;

// Moves the focus and returns the previous focus window. Null can mean a refusal or simply that
// nothing had focus before.
HWND SetFocus(HWND hwnd) {
  HWND old = g_focus;
  if (hwnd) {
    auto w = own_window(hwnd);
    if (!w) return nullptr;
    if (hwnd == g_focus) return old;
    if (has_cbt_hook() &&
        call_cbt_hook(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
      return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    // Focus may only lie inside the active window, so the root is activated first. Its WM_ACTIVATE
    // handler may already set focus to hwnd, which ends the work here, or elsewhere, so old is
    // read again.
    if (root != g_active) {
      set_active(root, WA_ACTIVE);
      if (g_active != root || !IsWindow(hwnd)) return nullptr;
      if (g_focus == hwnd) return old;
      old = g_focus;
    }
  } else if (!old) {
    return nullptr;
  }
  g_focus = hwnd;
  if (old && IsWindow(old)) send_message(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The handler of WM_KILLFOCUS may have moved the focus or destroyed the window, and then
  // WM_SETFOCUS would be wrong.
  if (hwnd && g_focus == hwnd && IsWindow(hwnd)) send_message(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return g_focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  if (hwnd && !own_window(hwnd)) return nullptr;
  if (!set_active(hwnd, WA_ACTIVE)) return nullptr;
  return old;
}

HWND GetActiveWindow() { return g_active; }

BOOL SetForegroundWindow(HWND hwnd) {
  // A handle that get_window does not know is passed to xproc, and both the call and its result
  // must succeed.
  if (!get_window(hwnd)) {
    LRESULT r = 0;
    return xproc::act(hwnd, xproc::Action::Foreground, 0, &r) && r ? TRUE : FALSE;
  }
  return set_active(GetAncestor(hwnd, GA_ROOT), WA_ACTIVE) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return g_active; }

HWND GetLastActivePopup(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    auto e = xproc::find(hwnd);
    if (!e) return nullptr;
    if (e->popup) {
      auto p = xproc::find(qv::make_handle<HWND>(e->popup));
      if (p && p->visible) return qv::make_handle<HWND>(p->hwnd);
    }
    return hwnd;
  }
  auto p = get_window(w->last_active_popup);
  // The remembered popup counts only while it is visible and enabled; otherwise the window itself
  // is the answer.
  if (p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED)) return p->hwnd;
  return hwnd;
}

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  if (hwnd && !own_window(hwnd)) return nullptr;
  if (old == hwnd) return old;
  g_capture = hwnd;
  // The loser is told after g_capture has changed, with the new holder in lParam. Setting the same
  // window again returns earlier and sends nothing.
  if (old && IsWindow(old)) send_message(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  if (!old) return TRUE;
  // Cleared before the message, so a handler that calls ReleaseCapture again returns at once and
  // does not recurse.
  g_capture = nullptr;
  if (IsWindow(old)) send_message(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g_capture; }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = g_sync[vk];
  // A held key makes the result negative and bit 0 is the toggle: down and toggled gives 0xFF81.
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  std::lock_guard lock(g_input_m);
  // Reports the injected state at once, without waiting for messages, and leaves out the toggle
  // bit.
  return static_cast<SHORT>((g_async[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  memcpy(state, g_sync, 256);
  return TRUE;
}

BOOL SetKeyboardState(LPBYTE state) {
  if (!state) return FALSE;
  // Replaces only the message-time state, so GetAsyncKeyState is unaffected. The buffer must hold
  // 256 bytes.
  memcpy(g_sync, state, 256);
  return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT type) {
  switch (type) {
    case MAPVK_VK_TO_VSC:
      return code < 256 ? kScan[code] : 0;
    case MAPVK_VSC_TO_VK:
      for (UINT v = 1; v < 256; ++v)
        if (kScan[v] == code && code) return v;
      return 0;
    case MAPVK_VK_TO_CHAR:
      // Letters are returned in upper case here, where char_of_key without Shift would give lower
      // case.
      if (code >= 'A' && code <= 'Z') return code;
      return char_of_key(code, false, false, false);
  }
  return 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  bool shift = g_sync[VK_SHIFT] & 0x80, caps = g_sync[VK_CAPITAL] & 0x01;
  // Ctrl together with Alt does not form control characters, in line with cook_key.
  bool ctrl = (g_sync[VK_CONTROL] & 0x80) && !(g_sync[VK_MENU] & 0x80);
  BYTE ch = char_of_key(static_cast<UINT>(msg->wParam), shift, caps, ctrl);
  if (!ch) return FALSE;
  PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
  return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize != sizeof(*tme)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (tme->dwFlags & TME_QUERY) {
    // Leave tracking is reported first. A hover request for a different window is left out,
    // because the structure can name only one.
    HWND h = g_track ? g_track : g_hover;
    DWORD f = 0;
    if (g_track) f |= TME_LEAVE | (g_track_nc ? TME_NONCLIENT : 0);
    if (g_hover && g_hover == h) f |= TME_HOVER | (g_hover_nc ? TME_NONCLIENT : 0);
    tme->dwFlags = f;
    tme->hwndTrack = h;
    tme->dwHoverTime = g_hover == h && h ? g_hover_ms : 0;
    return TRUE;
  }
  if (tme->dwFlags & TME_CANCEL) {
    if ((tme->dwFlags & TME_LEAVE) && g_track == tme->hwndTrack) g_track = nullptr;
    if ((tme->dwFlags & TME_HOVER) && g_hover == tme->hwndTrack) g_hover = nullptr;
    return TRUE;
  }
  if (!(tme->dwFlags & (TME_LEAVE | TME_HOVER))) return TRUE;
  if (!own_window(tme->hwndTrack)) return FALSE;
  bool nc = tme->dwFlags & TME_NONCLIENT;
  int ht = HTNOWHERE;
  // Compares the request with where the mouse is now, since no move may follow to reveal that it
  // is already outside.
  HWND under = window_from_point_ht(g_cursor, &ht);
  if (tme->dwFlags & TME_HOVER) {
    bool inside = under == tme->hwndTrack && (nc ? ht != HTCLIENT : ht == HTCLIENT);
    // Hover tracking is not armed when the mouse is outside the requested area.
    g_hover = inside ? tme->hwndTrack : nullptr;
    g_hover_nc = nc;
    g_hover_ms = tme->dwHoverTime == HOVER_DEFAULT || tme->dwHoverTime == 0 ? 400 : tme->dwHoverTime;
    if (inside) start_hover_at(g_cursor);
  }
  if (tme->dwFlags & TME_LEAVE) {
    g_track = tme->hwndTrack;
    g_track_nc = nc;
    // Posts the leave message right away if the mouse is already outside.
    check_leave(under, ht);
  }
  return TRUE;
}

namespace qv::user {

// Gives the due time only to the thread that owns the hovered window; others get nullopt.
std::optional<uint64_t> hover_due() {
  if (!g_hover) return std::nullopt;
  auto w = get_window(g_hover);
  if (!w || w->thread != current_thread_id()) return std::nullopt;
  return g_hover_due;
}

// Builds the hover message on demand instead of queueing it, once the time is due and the filters
// accept it. A range of 0 to 0 accepts all messages, and a window filter also covers its children.
// With remove false, tracking stays armed and the message can be fetched again.
bool take_hover(HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  auto due = hover_due();
  uint64_t now = qv::clock::now_ms();
  if (!due || *due > now) return false;
  UINT msg = g_hover_nc ? WM_NCMOUSEHOVER : WM_MOUSEHOVER;
  if (!(min == 0 && max == 0) && (msg < min || msg > max)) return false;
  if (filter && filter != g_hover && !IsChild(filter, g_hover)) return false;
  POINT pt;
  {
    std::lock_guard lock(g_input_m);
    pt = g_cursor;
  }
  WPARAM wp;
  LPARAM lp;
  if (g_hover_nc) {
    int ht = HTNOWHERE;
    window_from_point_ht(pt, &ht);
    wp = static_cast<WPARAM>(ht);
    lp = MAKELPARAM(pt.x, pt.y);
  } else {
    POINT c = pt;
    ScreenToClient(g_hover, &c);
    wp = 0;
    // Uses g_sync so that the flags agree with the messages already processed, not with input
    // still waiting.
    if (g_sync[VK_LBUTTON] & 0x80) wp |= MK_LBUTTON;
    if (g_sync[VK_RBUTTON] & 0x80) wp |= MK_RBUTTON;
    if (g_sync[VK_MBUTTON] & 0x80) wp |= MK_MBUTTON;
    if (g_sync[VK_SHIFT] & 0x80) wp |= MK_SHIFT;
    if (g_sync[VK_CONTROL] & 0x80) wp |= MK_CONTROL;
    lp = MAKELPARAM(c.x, c.y);
  }
  *out = MSG{g_hover, msg, wp, lp, static_cast<DWORD>(now), pt};
  if (remove) g_hover = nullptr;  // one WM_MOUSEHOVER per TrackMouseEvent
  return true;
}

}  // namespace qv::user

UINT GetDoubleClickTime() { return g_dblclick_ms; }
BOOL SetDoubleClickTime(UINT ms) {
  // Zero restores the default of 500 ms.
  g_dblclick_ms = ms ? ms : 500;
  return TRUE;
}
BOOL SwapMouseButton(BOOL swap) {
  bool old = g_swapped;
  g_swapped = swap;
  return old;
}

HWND WindowFromPoint(POINT pt) { return window_from_point_ht(pt, nullptr); }

// Searches direct children only, with pt in the parent's client coordinates, and sends no hit-test
// messages. A point outside the client area gives null; one inside that hits no child gives the
// parent.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  auto p = get_window(parent);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&cr, pt)) return nullptr;
  for (HWND c : p->children) {
    auto w = get_window(c);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->ex_style & WS_EX_TRANSPARENT)) continue;
    if (!PtInRect(&w->wnd, pt)) continue;
    if (w->rgn && !w->rgn->contains(pt.x - w->wnd.left, pt.y - w->wnd.top)) continue;
    return c;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  std::lock_guard lock(g_input_m);
  *p = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Takes the same path as real movement, so the position is clipped and a move event is queued if
  // it changed.
  inject_mouse_move(POINT{x, y});
  return TRUE;
}

BOOL ClipCursor(const RECT* rc) {
  std::lock_guard lock(g_input_m);
  // The rectangle is copied and takes effect at the next move; the cursor is not moved here.
  if (rc) g_clip = *rc;
  else g_clip.reset();
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  record_beep(type);
  return TRUE;
}

// Cursors and icons -----------------------------------------------------------------------

namespace qv::user {
qv::HandleTable& cursor_table() {
  static qv::HandleTable t(qv::HandleKind::Cursor);
  return t;
}
qv::HandleTable& icon_table() {
  static qv::HandleTable t(qv::HandleKind::Icon);
  return t;
}
}  // namespace qv::user

namespace {

std::mutex g_cursor_m;

// Returns one lasting handle per system id. Lookup and insertion share the lock, so two threads
// cannot create the same entry twice. The nonzero id stored in the object is what makes the
// destroy functions leave it alone.
HANDLE load_system(qv::HandleTable& table, std::map<uintptr_t, HANDLE>& cache, uintptr_t id) {
  std::lock_guard lock(g_cursor_m);
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  auto c = std::make_shared<CursorObject>();
  c->id = id;
  HANDLE h = qv::make_handle<HANDLE>(table.add(c));
  cache[id] = h;
  return h;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  if (inst) return static_cast<HCURSOR>(load_module_image(inst, name, true, 0, 0));
  // System images are named by an integer carried in the pointer, so a real string cannot match
  // without a module.
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  static const uintptr_t known[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                    32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
  if (std::find(std::begin(known), std::end(known), id) == std::end(known)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static std::map<uintptr_t, HANDLE> cache;
  return static_cast<HCURSOR>(load_system(cursor_table(), cache, id));
}

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  if (inst) return static_cast<HICON>(load_module_image(inst, name, false, 0, 0));
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id < 32512 || id > 32517) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static std::map<uintptr_t, HANDLE> cache;
  return static_cast<HICON>(load_system(icon_table(), cache, id));
}

HCURSOR SetCursor(HCURSOR c) {
  HCURSOR old = g_cursor_handle;
  g_cursor_handle = c;
  return old;
}

HCURSOR GetCursor() { return g_cursor_handle; }

// A counter, not a switch: the cursor is showing while it is 0 or more, so two hides need two
// shows.
int ShowCursor(BOOL show) { return show ? ++g_show_count : --g_show_count; }

BOOL GetCursorInfo(PCURSORINFO ci) {
  if (!ci || ci->cbSize != sizeof(*ci)) return FALSE;
  ci->flags = g_show_count >= 0 ? CURSOR_SHOWING : 0;
  ci->hCursor = g_cursor_handle;
  GetCursorPos(&ci->ptScreenPos);
  return TRUE;
}

HCURSOR CreateCursor(HINSTANCE, int hx, int hy, int w, int h, const void* and_bits, const void* xor_bits) {
  if (w <= 0 || h <= 0 || w > 256 || h > 256 || !and_bits || !xor_bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto c = std::make_shared<CursorObject>();
  c->hot = POINT{hx, hy};
  c->width = w;
  c->height = h;
  // Each row is padded to 16 bits: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes, or 128 bytes
  // for 32 rows. Both caller buffers must hold that many bytes, and both are copied.
  size_t n = static_cast<size_t>((w + 15) / 16 * 2) * static_cast<size_t>(h);
  c->and_plane.assign(static_cast<const uint8_t*>(and_bits), static_cast<const uint8_t*>(and_bits) + n);
  c->xor_plane.assign(static_cast<const uint8_t*>(xor_bits), static_cast<const uint8_t*>(xor_bits) + n);
  return qv::make_handle<HCURSOR>(cursor_table().add(c));
}

BOOL DestroyCursor(HCURSOR h) {
  auto c = cursor_table().get_as<CursorObject>(qv::handle_value(h));
  if (!c) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (c->id || c->shared) return TRUE;  // shared system and module cursors stay
  // The current cursor must not keep a handle that is about to be removed.
  if (g_cursor_handle == h) g_cursor_handle = nullptr;
  cursor_table().remove(qv::handle_value(h));
  return TRUE;
}

BOOL DestroyIcon(HICON h) {
  auto c = icon_table().get_as<CursorObject>(qv::handle_value(h));
  // A handle not found among the icons is tried as a cursor, which also sets the error if it is
  // neither.
  if (!c) return DestroyCursor(h);
  if (c->id || c->shared) return TRUE;
  icon_table().remove(qv::handle_value(h));
  return TRUE;
}
