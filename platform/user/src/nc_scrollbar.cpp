// The standard scroll bars of windows with WS_VSCROLL / WS_HSCROLL: their
// values (SetScrollInfo & co., which hand SB_CTL to the scroll bar control
// with its SBM_ messages), their drawing in the non-client area, and the
// modal loop of a click on them (repeating arrows and track, thumb drags).

#include <algorithm>
#include <map>
#include <mutex>

#include "base/winerror.h"
#include "caret_internal.h"
#include "internal.h"
#include "user/scroll_layout.h"

namespace qv::user {
namespace {

constexpr UINT_PTR kRepeatTimer = 0xFFFE;
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;
using Part = ScrollPart;

struct Bar {
  int min = 0, max = 100, pos = 0, track = 0;
  UINT page = 0;
  UINT disabled = 0;  // ESB_ flags
  bool tracking = false;
  Part held = Part::None;
  bool inside = false;
};
struct Bars {
  Bar bar[2];  // SB_HORZ, SB_VERT
};

std::mutex g_m;
std::map<HWND, Bars> g_bars;

Bar& bar_of(HWND hwnd, int which) { return g_bars[hwnd].bar[which == SB_VERT ? 1 : 0]; }

int max_pos(const Bar& b) { return scroll_max_pos(b.min, b.max, b.page); }
bool scrollable(const Bar& b) { return max_pos(b) > b.min; }

struct Geo : ScrollLayout {
  RECT rc;  // the bar, window coordinates
  bool vert;
};

Geo geometry(const RECT& rc, bool vert, const Bar& b) {
  Geo g{};
  static_cast<ScrollLayout&>(g) =
      scroll_layout(vert ? rc.bottom - rc.top : rc.right - rc.left, vert ? rc.right - rc.left : rc.bottom - rc.top,
                    b.min, b.max, b.page, b.tracking ? b.track : b.pos, b.disabled != ESB_DISABLE_BOTH);
  g.rc = rc;
  g.vert = vert;
  return g;
}

RECT part_rect(const Geo& g, int start, int len) {
  return g.vert ? RECT{g.rc.left, g.rc.top + start, g.rc.right, g.rc.top + start + len}
                : RECT{g.rc.left + start, g.rc.top, g.rc.left + start + len, g.rc.bottom};
}

Part part_at(const Geo& g, POINT p) {  // p in window coordinates
  if (!PtInRect(&g.rc, p)) return Part::None;
  return scroll_part_at(g, g.vert ? p.y - g.rc.top : p.x - g.rc.left);
}

// The bar's rectangle in window coordinates (empty when the style lacks it).
RECT bar_rect(const Window& w, int which) {
  RECT c = w.client;
  OffsetRect(&c, -w.wnd.left, -w.wnd.top);
  if (which == SB_VERT)
    return (w.style & WS_VSCROLL) ? RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom}
                                  : RECT{0, 0, 0, 0};
  return (w.style & WS_HSCROLL) ? RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)}
                                : RECT{0, 0, 0, 0};
}

void draw_arrow(HDC dc, RECT r, bool vert, bool low, bool pushed, bool enabled) {
  UINT kind = vert ? (low ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : (low ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
  DrawFrameControl(dc, &r, DFC_SCROLL, kind | (pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

void draw_bar(HDC dc, const Geo& g, const Bar& b, bool window_enabled) {
  if (IsRectEmpty(&g.rc)) return;
  bool enabled = window_enabled && scrollable(b) && b.disabled != ESB_DISABLE_BOTH;
  RECT tr = part_rect(g, g.track_start, g.track_len);
  FillRect(dc, &tr, GetSysColorBrush(COLOR_SCROLLBAR));
  if (b.held == Part::PageLow && b.inside) {
    RECT r = part_rect(g, g.track_start, g.thumb_start - g.track_start);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (b.held == Part::PageHigh && b.inside) {
    RECT r = part_rect(g, g.thumb_start + g.thumb_len, g.track_start + g.track_len - g.thumb_start - g.thumb_len);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  draw_arrow(dc, part_rect(g, 0, g.arrow), g.vert, true, b.held == Part::ArrowLow && b.inside,
             enabled && !(b.disabled & ESB_DISABLE_LTUP));
  draw_arrow(dc, part_rect(g, g.length - g.arrow, g.arrow), g.vert, false, b.held == Part::ArrowHigh && b.inside,
             enabled && !(b.disabled & ESB_DISABLE_RTDN));
  if (g.thumb_len > 0) {
    RECT th = part_rect(g, g.thumb_start, g.thumb_len);
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// Draws one bar now through a window DC.
void redraw_bar(HWND hwnd, int which) {
  auto w = get_window(hwnd);
  if (!w || !visible_chain(*w)) return;
  RECT rc = bar_rect(*w, which);
  if (IsRectEmpty(&rc)) return;
  Bar b;
  {
    std::lock_guard lock(g_m);
    b = bar_of(hwnd, which);
  }
  HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE | ((w->style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
  if (!dc) return;
  draw_bar(dc, geometry(rc, which == SB_VERT, b), b, IsWindowEnabled(hwnd) != FALSE);
  ReleaseDC(hwnd, dc);
}

// Shows or hides bars by their style bits; the frame is recalculated.
void set_bar_style(HWND hwnd, int which, bool show) {
  auto w = own_window(hwnd);
  if (!w) return;
  DWORD bits = which == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return;
  w->style = style;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool is_scrollbar_control(HWND h) {
  char cls[16] = {};
  if (!GetClassNameA(h, cls, sizeof(cls))) return false;
  const char* want = "scrollbar";
  for (int i = 0;; ++i) {
    char a = cls[i] >= 'A' && cls[i] <= 'Z' ? static_cast<char>(cls[i] - 'A' + 'a') : cls[i];
    if (a != want[i]) return false;
    if (!a) return true;
  }
}

// SB_CTL goes to the control; SB_VERT / SB_HORZ need a window of this thread.
enum class Target { Control, Window, Error };
Target target(HWND hwnd, int which) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return Target::Error;
  }
  if (which == SB_CTL) {
    if (is_scrollbar_control(hwnd)) return Target::Control;
    SetLastError(ERROR_INVALID_PARAMETER);
    return Target::Error;
  }
  if (which != SB_VERT && which != SB_HORZ) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Target::Error;
  }
  return own_window(hwnd) ? Target::Window : Target::Error;
}

void send_scroll(HWND hwnd, int which, UINT code, int pos = 0) {
  send_message(hwnd, which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

Geo current_geo(HWND hwnd, int which, Bar* out) {
  auto w = get_window(hwnd);
  RECT rc = w ? bar_rect(*w, which) : RECT{0, 0, 0, 0};
  std::lock_guard lock(g_m);
  *out = bar_of(hwnd, which);
  return geometry(rc, which == SB_VERT, *out);
}

POINT to_window(HWND hwnd, POINT screen) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  return POINT{screen.x - wr.left, screen.y - wr.top};
}

template <typename F>
void update_bar(HWND hwnd, int which, F f) {
  {
    std::lock_guard lock(g_m);
    f(bar_of(hwnd, which));
  }
  redraw_bar(hwnd, which);
}

}  // namespace

void paint_window_scrollbars(HWND hwnd, HDC dc, const RECT& vscroll, const RECT& hscroll) {
  Bars bars;
  {
    std::lock_guard lock(g_m);
    auto it = g_bars.find(hwnd);
    if (it != g_bars.end()) bars = it->second;
  }
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  draw_bar(dc, geometry(vscroll, true, bars.bar[1]), bars.bar[1], enabled);
  draw_bar(dc, geometry(hscroll, false, bars.bar[0]), bars.bar[0], enabled);
}

void scrollbars_window_destroyed(HWND hwnd) {
  std::lock_guard lock(g_m);
  g_bars.erase(hwnd);
}

void track_window_scrollbar(HWND hwnd, int which, POINT screen) {
  if (!own_window(hwnd) || !IsWindowEnabled(hwnd)) return;
  Bar b;
  Geo g = current_geo(hwnd, which, &b);
  Part part = part_at(g, to_window(hwnd, screen));
  if (part == Part::None || g.thumb_len == 0) return;
  if ((part == Part::ArrowLow && (b.disabled & ESB_DISABLE_LTUP)) ||
      (part == Part::ArrowHigh && (b.disabled & ESB_DISABLE_RTDN)))
    return;
  POINT start = to_window(hwnd, screen);
  int drag_offset = (g.vert ? start.y - g.rc.top : start.x - g.rc.left) - g.thumb_start;
  update_bar(hwnd, which, [&](Bar& x) {
    x.held = part;
    x.inside = true;
    if (part == Part::Thumb) {
      x.tracking = true;
      x.track = x.pos;
    }
  });
  SetCapture(hwnd);
  auto step = [&] {
    switch (part) {
      case Part::ArrowLow: send_scroll(hwnd, which, SB_LINEUP); break;
      case Part::ArrowHigh: send_scroll(hwnd, which, SB_LINEDOWN); break;
      case Part::PageLow: send_scroll(hwnd, which, SB_PAGEUP); break;
      case Part::PageHigh: send_scroll(hwnd, which, SB_PAGEDOWN); break;
      default: break;
    }
  };
  if (part != Part::Thumb) {
    step();
    if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
  }
  capture_loop(hwnd, [&](MSG& msg) {
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        Bar cur;
        Geo cg = current_geo(hwnd, which, &cur);
        POINT p = to_window(hwnd, msg.pt);
        if (part == Part::Thumb) {
          int span = cg.track_len - cg.thumb_len;
          int at = (cg.vert ? p.y - cg.rc.top : p.x - cg.rc.left) - drag_offset - cg.track_start;
          int pos = span > 0 ? cur.min + static_cast<int>(static_cast<long long>(std::clamp(at, 0, span)) *
                                                          (max_pos(cur) - cur.min) / span)
                             : cur.min;
          if (pos != cur.track) {
            update_bar(hwnd, which, [&](Bar& x) { x.track = pos; });
            send_scroll(hwnd, which, SB_THUMBTRACK, pos);
          }
        } else {
          bool in = part_at(cg, p) == part;
          if (in != cur.inside) update_bar(hwnd, which, [&](Bar& x) { x.inside = in; });
        }
        return msg.message == WM_LBUTTONUP ? CaptureStep::Done : CaptureStep::Next;
      }
      case WM_TIMER: {
        if (msg.hwnd != hwnd || msg.wParam != kRepeatTimer) return CaptureStep::Default;
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        Bar cur;
        Geo cg = current_geo(hwnd, which, &cur);
        if (!cur.inside) return CaptureStep::Next;
        // The track repeats only while the thumb has not reached the pointer.
        POINT sp;
        GetCursorPos(&sp);
        if (part == Part::ArrowLow || part == Part::ArrowHigh || part_at(cg, to_window(hwnd, sp)) == part) step();
        return CaptureStep::Next;
      }
      default:
        return CaptureStep::Default;
    }
  });
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  Bar fin;
  {
    std::lock_guard lock(g_m);
    Bar& x = bar_of(hwnd, which);
    fin = x;
    x.held = Part::None;
    x.inside = false;
    x.tracking = false;
  }
  if (part == Part::Thumb) send_scroll(hwnd, which, SB_THUMBPOSITION, fin.track);
  if (IsWindow(hwnd)) send_scroll(hwnd, which, SB_ENDSCROLL);
  if (IsWindow(hwnd)) redraw_bar(hwnd, which);
}

}  // namespace qv::user

using namespace qv::user;

int SetScrollInfo(HWND hwnd, int which, LPCSCROLLINFO si, BOOL redraw) {
  Target t = target(hwnd, which);
  if (t == Target::Control)
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
  if (t == Target::Error) return 0;
  if (!si || (si->cbSize != sizeof(SCROLLINFO) && si->cbSize != sizeof(SCROLLINFO) - sizeof(int)) ||
      (si->fMask & ~static_cast<UINT>(SIF_ALL | SIF_DISABLENOSCROLL))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pos;
  bool can_scroll, was_disabled;
  {
    std::lock_guard lock(g_m);
    Bar& b = bar_of(hwnd, which);
    if (si->fMask & SIF_RANGE) {
      b.min = si->nMin;
      b.max = std::max(si->nMax, si->nMin);
    }
    if (si->fMask & SIF_PAGE) {
      long long range = static_cast<long long>(b.max) - b.min + 1;
      b.page = static_cast<UINT>(std::min<long long>(si->nPage, range));
    } else if (si->fMask & SIF_RANGE) {
      long long range = static_cast<long long>(b.max) - b.min + 1;
      b.page = static_cast<UINT>(std::min<long long>(b.page, range));
    }
    if (si->fMask & SIF_POS) b.pos = si->nPos;
    b.pos = std::clamp(b.pos, b.min, max_pos(b));
    pos = b.pos;
    can_scroll = scrollable(b);
    was_disabled = b.disabled == ESB_DISABLE_BOTH;
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
      if (si->fMask & SIF_DISABLENOSCROLL) b.disabled = can_scroll ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      else if (can_scroll && was_disabled) b.disabled = ESB_ENABLE_BOTH;
    }
  }
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
    // Without SIF_DISABLENOSCROLL a bar with nothing to scroll is hidden.
    if (can_scroll) set_bar_style(hwnd, which, true);
    else if (!(si->fMask & SIF_DISABLENOSCROLL)) set_bar_style(hwnd, which, false);
  }
  if (redraw) redraw_bar(hwnd, which);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int which, LPSCROLLINFO si) {
  Target t = target(hwnd, which);
  if (t == Target::Control)
    return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
  if (t == Target::Error) return FALSE;
  if (!si || (si->cbSize != sizeof(SCROLLINFO) && si->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(g_m);
  auto w = get_window(hwnd);
  DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (!g_bars.count(hwnd) && !(w->style & bit)) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  const Bar& b = bar_of(hwnd, which);
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b.page;
  if (si->fMask & SIF_POS) si->nPos = b.pos;
  if ((si->fMask & SIF_TRACKPOS) && si->cbSize == sizeof(SCROLLINFO)) si->nTrackPos = b.tracking ? b.track : b.pos;
  return (si->fMask & SIF_ALL) != 0;
}

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  Target t = target(hwnd, which);
  if (t == Target::Control) return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  if (t == Target::Error) return 0;
  int old;
  {
    std::lock_guard lock(g_m);
    old = bar_of(hwnd, which).pos;
  }
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, which, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  Target t = target(hwnd, which);
  if (t == Target::Control) return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
  if (t == Target::Error) return 0;
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, which, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int which, int min, int max, BOOL redraw) {
  Target t = target(hwnd, which);
  if (t == Target::Control) {
    SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min), max);
    return TRUE;
  }
  if (t == Target::Error) return FALSE;
  if (min > max || static_cast<long long>(max) - min > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
    return FALSE;
  }
  SCROLLINFO si{sizeof(si), SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(hwnd, which, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int which, LPINT min, LPINT max) {
  Target t = target(hwnd, which);
  if (t == Target::Control) {
    SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
    return TRUE;
  }
  if (t == Target::Error) return FALSE;
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, which, &si)) {
    if (min) *min = 0;
    if (max) *max = 0;
    return FALSE;
  }
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int which, BOOL show) {
  if (which == SB_CTL) {
    if (target(hwnd, which) != Target::Control) return FALSE;
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (which != SB_BOTH && target(hwnd, which) == Target::Error) return FALSE;
  if (which == SB_BOTH && !own_window(hwnd)) return FALSE;
  set_bar_style(hwnd, which, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT which, UINT arrows) {
  int bar = static_cast<int>(which);
  if (bar == SB_CTL) {
    if (target(hwnd, bar) != Target::Control) return FALSE;
    return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  }
  if (bar == SB_BOTH) {
    if (!own_window(hwnd)) return FALSE;
    BOOL a = EnableScrollBar(hwnd, SB_VERT, arrows);
    BOOL b = EnableScrollBar(hwnd, SB_HORZ, arrows);
    return a || b;
  }
  if (target(hwnd, bar) == Target::Error) return FALSE;
  bool changed;
  {
    std::lock_guard lock(g_m);
    Bar& b = bar_of(hwnd, bar);
    changed = b.disabled != (arrows & ESB_DISABLE_BOTH);
    b.disabled = arrows & ESB_DISABLE_BOTH;
  }
  if (changed) redraw_bar(hwnd, bar);
  return changed;
}
