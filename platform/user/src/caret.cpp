// Carets: one per thread. The caret is drawn by inverting its rectangle in
// the owner's client area (every pixel, every other pixel for a gray caret,
// the white bits of a bitmap) and blinks on a timer of the owner window, so
// it follows the platform clock. It stays off while the keyboard focus is
// outside its thread.

#include <atomic>
#include <vector>

#include "base/winerror.h"
#include "caret_internal.h"
#include "internal.h"

namespace qv::user {
namespace {

constexpr UINT_PTR kBlinkTimer = 0xFFFF;
std::atomic<UINT> g_blink_ms{530};

struct Caret {
  HWND hwnd = nullptr;
  HBITMAP bitmap = nullptr;  // null: solid; (HBITMAP)1: gray
  int width = 0, height = 0;
  POINT pos{0, 0};
  int hide = 1;     // ShowCaret makes it visible at 0
  bool on = false;  // inverted on the screen now
  uint64_t generation = 0;
};

thread_local Caret t_caret;
thread_local uint64_t t_generation = 0;
thread_local std::vector<std::pair<HWND, uint64_t>> t_paint_hidden;

bool is_gray(HBITMAP b) { return b == reinterpret_cast<HBITMAP>(1); }

void invert(Caret& c) {
  if (!c.hwnd || !IsWindow(c.hwnd)) return;
  DWORD style = static_cast<DWORD>(GetWindowLongA(c.hwnd, GWL_STYLE));
  HDC dc = GetDCEx(c.hwnd, nullptr,
                   DCX_CACHE | ((style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0) |
                       ((style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
  if (!dc) return;
  if (c.bitmap && !is_gray(c.bitmap)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = mem ? SelectObject(mem, c.bitmap) : nullptr;
    if (old) {
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, mem, 0, 0, SRCINVERT);
      SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
  } else if (is_gray(c.bitmap)) {
    for (int y = 0; y < c.height; ++y)
      for (int x = (c.pos.x + c.pos.y + y) & 1; x < c.width; x += 2)
        PatBlt(dc, c.pos.x + x, c.pos.y + y, 1, 1, DSTINVERT);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.hwnd, dc);
  c.on = !c.on;
}

bool thread_has_focus() {
  HWND f = GetFocus();
  return f && GetWindowThreadProcessId(f, nullptr) == current_thread_id();
}

void CALLBACK blink(HWND hwnd, UINT, UINT_PTR, DWORD) {
  Caret& c = t_caret;
  if (c.hwnd != hwnd || c.hide > 0) return;
  if (c.on || thread_has_focus()) invert(c);
}

void start_blinking(Caret& c) {
  UINT ms = g_blink_ms.load();
  if (ms == INFINITE) KillTimer(c.hwnd, kBlinkTimer);
  else SetTimer(c.hwnd, kBlinkTimer, ms, blink);
}

// Puts a visible caret on the screen and restarts its blink period.
void show_now(Caret& c) {
  if (!c.on && thread_has_focus()) invert(c);
  start_blinking(c);
}

void off_now(Caret& c) {
  if (c.on) invert(c);
  if (c.hwnd && IsWindow(c.hwnd)) KillTimer(c.hwnd, kBlinkTimer);
}

// The calling thread's caret, when hwnd is null or owns it.
Caret* caret_of(HWND hwnd) {
  Caret& c = t_caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return &c;
}

}  // namespace

void caret_begin_paint(HWND hwnd) {
  Caret& c = t_caret;
  if (!c.hwnd || c.hwnd != hwnd) return;
  if (c.hide++ == 0) off_now(c);
  t_paint_hidden.emplace_back(hwnd, c.generation);
}

void caret_end_paint(HWND hwnd) {
  for (auto it = t_paint_hidden.rbegin(); it != t_paint_hidden.rend(); ++it) {
    if (it->first != hwnd) continue;
    uint64_t gen = it->second;
    t_paint_hidden.erase(std::next(it).base());
    Caret& c = t_caret;
    if (c.hwnd == hwnd && c.generation == gen && c.hide > 0 && --c.hide == 0) show_now(c);
    return;
  }
}

void caret_window_destroyed(HWND hwnd) {
  if (t_caret.hwnd == hwnd) t_caret = Caret{};
}

}  // namespace qv::user

using namespace qv::user;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!own_window(hwnd)) return FALSE;
  int w = width, h = height;
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof(bm), &bm)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    w = bm.bmWidth;
    h = bm.bmHeight;
  } else {
    if (w <= 0) w = GetSystemMetrics(SM_CXBORDER);
    if (h <= 0) h = GetSystemMetrics(SM_CYBORDER);
  }
  if (t_caret.hwnd) DestroyCaret();
  Caret c;
  c.hwnd = hwnd;
  c.bitmap = bitmap;
  c.width = w;
  c.height = h;
  c.generation = ++t_generation;
  t_caret = c;
  return TRUE;
}

BOOL DestroyCaret() {
  Caret* c = caret_of(nullptr);
  if (!c) return FALSE;
  if (c->hide == 0) off_now(*c);
  t_caret = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret* c = caret_of(hwnd);
  if (!c) return FALSE;
  if (c->hide > 0 && --c->hide == 0) show_now(*c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret* c = caret_of(hwnd);
  if (!c) return FALSE;
  if (c->hide++ == 0) off_now(*c);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret* c = caret_of(nullptr);
  if (!c) return FALSE;
  if (c->pos.x == x && c->pos.y == y) return TRUE;
  bool was_on = c->on;
  if (was_on) invert(*c);
  c->pos = POINT{x, y};
  if (c->hide == 0) show_now(*c);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
  if (!pt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Caret* c = caret_of(nullptr);
  if (!c) return FALSE;
  *pt = c->pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink_ms.load(); }

BOOL SetCaretBlinkTime(UINT ms) {
  g_blink_ms.store(ms);
  Caret& c = t_caret;
  if (c.hwnd && c.hide == 0) {
    if (ms == INFINITE) show_now(c);
    else start_blinking(c);
  }
  return TRUE;
}
