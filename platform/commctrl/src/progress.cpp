// The "msctls_progress32" class: a sunken bar filled in blocks (or smoothly)
// from its low to its high limit.

#include "common.h"

namespace qv::controls {
namespace {

// The bar's whole state. Each message that moves pos passes it through clamp_pos, so pos stays
// between the two limits, and paint works out the filled length from it afresh each time.
// CLR_DEFAULT means the system colour is looked up while painting.
struct ProgressState {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

// std::clamp needs its lower bound first, and callers may send limits in either order, so low 100
// and high 0 still clamp to 0..100.
int clamp_pos(ProgressState* s, int p) { return std::clamp(p, std::min(s->low, s->high), std::max(s->low, s->high)); }

// Returns the position before the change, as the messages must. Setting 120 on a bar already at
// 100 of 0..100 clamps back to 100 and causes no repaint.
int set_pos(HWND h, ProgressState* s, int p) {
  int old = s->pos;
  s->pos = clamp_pos(s, p);
  if (s->pos != old) InvalidateRect(h, nullptr, TRUE);
  return old;
}

void paint(HWND h, ProgressState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = CreateSolidBrush(s->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s->bk);
  FillRect(dc, &rc, bk);
  DeleteObject(bk);
  RECT in = rc;
  DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&in, -1, -1);
  // 64-bit, since the distance between two int limits can exceed an int. An empty or inverted
  // range shows just the background and the edge.
  long long range = static_cast<long long>(s->high) - s->low;
  if (range <= 0 || in.right <= in.left || in.bottom <= in.top) return;
  bool vertical = (style_of(h) & PBS_VERTICAL) != 0;
  int extent = vertical ? in.bottom - in.top : in.right - in.left;
  // With limits 0 and 100, pos 50 and an extent of 150, filled is 75 pixels, counted from the left
  // or, when vertical, from the bottom.
  int filled = static_cast<int>((static_cast<long long>(s->pos) - s->low) * extent / range);
  HBRUSH bar = CreateSolidBrush(s->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->bar);
  if (style_of(h) & PBS_SMOOTH) {
    RECT f = vertical ? RECT{in.left, in.bottom - filled, in.right, in.bottom} : RECT{in.left, in.top, in.left + filled, in.bottom};
    FillRect(dc, &f, bar);
  } else {
    // Blocks two thirds as wide as the bar is high, with a 2-pixel gap.
    int thick = vertical ? in.right - in.left : in.bottom - in.top;
    int block = std::max(thick * 2 / 3, 2);
    for (int at = 0; at < filled; at += block + 2) {
      // Blocks are drawn whole, so the last may run past filled: with filled 75 and blocks of 10,
      // the one at 72 ends at 82. Only the end of the trough cuts a block short.
      int len = std::min(block, extent - at);
      RECT f = vertical ? RECT{in.left, in.bottom - at - len, in.right, in.bottom - at}
                        : RECT{in.left + at, in.top, in.left + at + len, in.bottom};
      FillRect(dc, &f, bar);
    }
  }
  DeleteObject(bar);
}

LRESULT CALLBACK progress_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ProgressState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      int old_low = s->low, old_high = s->high;
      if (msg == PBM_SETRANGE) {
        s->low = static_cast<int>(LOWORD(lp));
        s->high = static_cast<int>(HIWORD(lp));
      } else {
        s->low = static_cast<int>(wp);
        s->high = static_cast<int>(lp);
      }
      // The old position may lie outside the new limits: 80 becomes 50 when the range shrinks to
      // 0..50.
      s->pos = clamp_pos(s, s->pos);
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(static_cast<WORD>(old_low), static_cast<WORD>(old_high));
    }
    case PBM_GETRANGE: {
      if (lp) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->low, s->high};
      return wp ? s->low : s->high;
    }
    case PBM_SETPOS:
      return set_pos(h, s, static_cast<int>(wp));
    case PBM_DELTAPOS:
      // The cast lets a negative delta arrive in wp and move the bar back.
      return set_pos(h, s, s->pos + static_cast<int>(wp));
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wp);
      return old;
    }
    case PBM_STEPIT: {
      // With limits 0 and 100, pos 95 and step 10 give 105, which wraps to 5. A negative step
      // doesn't wrap; clamp_pos stops it at the lower limit.
      int next = s->pos + s->step;
      // Stepping past the end wraps to the start, as the control does.
      if (next > std::max(s->low, s->high)) next = s->low + (next - std::max(s->low, s->high));
      int old = s->pos;
      s->pos = clamp_pos(s, next);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETBARCOLOR:
      return set_colour(h, s->bar, lp);
    case PBM_SETBKCOLOR:
      return set_colour(h, s->bk, lp);
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_progress_class() { register_control_class(PROGRESS_CLASS, progress_proc, 0, nullptr, nullptr); }

}  // namespace qv::controls
