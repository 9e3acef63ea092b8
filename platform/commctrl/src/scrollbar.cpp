// The "ScrollBar" class: arrows, track and thumb; reports WM_VSCROLL or
// WM_HSCROLL to its parent, repeating while an arrow or the track is held;
// SetScrollInfo & co. (windowing layer) reach it with SB_CTL through its
// SBM_ messages.

#include "common.h"
#include "user/scroll_layout.h"

namespace qv::controls {
namespace {

// Turns mouse, keyboard and timer input on a scroll bar window into scroll notifications for its
// parent. Input alone does not change the position: the parent answers a notification with an SBM_
// message, and that message updates ScrollState and repaints. The layout is computed afresh from
// ScrollState for both painting and hit testing, so the two agree. A press runs from button down,
// which sets the held part, through timer ticks and mouse moves, to button up or loss of capture,
// which clears it.
constexpr UINT_PTR kRepeatTimer = 0x7E02;
// Milliseconds: one step at once, a pause of 400, then about 20 steps a second.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;
using Part = qv::user::ScrollPart;
using Geometry = qv::user::ScrollLayout;

// The setters keep min <= max and then clamp pos to the range. pos is what the owner has set,
// while track is the position a thumb drag has reached and counts only while the thumb is held.
struct ScrollState {
  int min = 0, max = 100, pos = 0, track = 0;
  // SBM_SETSCROLLINFO caps this at the number of values in the range: for 0..100, a page of 500 is
  // stored as 101.
  UINT page = 0;
  UINT disabled_arrows = 0;  // ESB_ flags
  // Anything but None means a press is in progress; the move, release and capture handlers return
  // early on None.
  Part held = Part::None;
  bool inside = false;       // the pointer is over the held part
  int drag_offset = 0;       // thumb dragging: pointer minus thumb start
};

bool vertical(HWND h) { return (style_of(h) & SBS_VERT) != 0; }

int max_pos(const ScrollState* s) { return qv::user::scroll_max_pos(s->min, s->max, s->page); }

// Works along the bar first and across it second, so a vertical bar passes its height as the
// length. While the thumb is held it is placed by track, which lets it follow the pointer even if
// the parent never updates pos.
Geometry geometry(HWND h, const ScrollState* s) {
  RECT rc;
  GetClientRect(h, &rc);
  const bool vert = vertical(h);
  return qv::user::scroll_layout(vert ? rc.bottom : rc.right, vert ? rc.right : rc.bottom, s->min, s->max, s->page,
                                 s->held == Part::Thumb ? s->track : s->pos, true);
}

// Only the coordinate along the bar counts, so a pointer that drifts sideways off the bar is still
// over the same part.
Part part_at(HWND h, const ScrollState* s, POINT p) {
  return qv::user::scroll_part_at(geometry(h, s), vertical(h) ? p.y : p.x);
}

// Turns a span along the bar into a client rectangle of full thickness: start 16 and length 20 on
// a vertical bar give top 16 and bottom 36.
RECT part_rect(HWND h, int start, int len) {
  RECT rc;
  GetClientRect(h, &rc);
  return vertical(h) ? RECT{0, start, rc.right, start + len} : RECT{start, 0, start + len, rc.bottom};
}

void draw_arrow(HDC dc, RECT r, bool vert, bool low, bool pushed, bool enabled) {
  UINT kind = vert ? (low ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : (low ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
  DrawFrameControl(dc, &r, DFC_SCROLL, kind | (pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

// Paints back to front: track, shading of a pressed track half, arrows, thumb. A layout without a
// thumb is drawn as disabled, with both arrows inactive.
void paint(HWND h, ScrollState* s, HDC dc) {
  Geometry g = geometry(h, s);
  bool vert = vertical(h);
  bool enabled = IsWindowEnabled(h) && g.thumb_len > 0;
  HBRUSH track = ctl_color(h, dc, WM_CTLCOLORSCROLLBAR);
  RECT tr = part_rect(h, g.track_start, g.track_len);
  FillRect(dc, &tr, track ? track : GetSysColorBrush(COLOR_SCROLLBAR));
  if (s->held == Part::PageLow && s->inside) {
    RECT r = part_rect(h, g.track_start, g.thumb_start - g.track_start);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (s->held == Part::PageHigh && s->inside) {
    // The shaded half runs from the thumb's end to the track's end. With a track at 16 of length
    // 100 and a thumb at 40 of length 20, it starts at 60 and is 16 + 100 - 40 - 20 = 56 long.
    RECT r = part_rect(h, g.thumb_start + g.thumb_len, g.track_start + g.track_len - g.thumb_start - g.thumb_len);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  // The left and up flags have the same value in the Windows headers, as have right and down, so
  // one test serves both orientations.
  draw_arrow(dc, part_rect(h, 0, g.arrow), vert, true, s->held == Part::ArrowLow && s->inside,
             enabled && !(s->disabled_arrows & ESB_DISABLE_LEFT));
  draw_arrow(dc, part_rect(h, g.length - g.arrow, g.arrow), vert, false, s->held == Part::ArrowHigh && s->inside,
             enabled && !(s->disabled_arrows & ESB_DISABLE_RIGHT));
  if (g.thumb_len > 0) {
    RECT th = part_rect(h, g.thumb_start, g.thumb_len);
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
}

// The message has room for only 16 bits of position: 70000 arrives as 4464. During SB_THUMBTRACK
// the parent can read the full value from nTrackPos through SBM_GETSCROLLINFO.
void report(HWND h, UINT code, int pos = 0) {
  HWND parent = notify_target(h);
  if (!parent) return;
  SendMessageA(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(h));
}

// Sends one notification for the held part and leaves the state alone; the thumb and None send
// nothing.
void step(HWND h, ScrollState* s) {
  switch (s->held) {
    case Part::ArrowLow: report(h, SB_LINEUP); break;
    case Part::ArrowHigh: report(h, SB_LINEDOWN); break;
    case Part::PageLow: report(h, SB_PAGEUP); break;
    case Part::PageHigh: report(h, SB_PAGEDOWN); break;
    default: break;
  }
}

// Returns the position before the change, as SBM_SETPOS must, and repaints only if the clamped
// value differs.
int set_pos(HWND h, ScrollState* s, int pos, bool redraw) {
  int old = s->pos;
  s->pos = std::clamp(pos, s->min, max_pos(s));
  if (redraw && old != s->pos) InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ScrollState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click; it
    // must count as a press or fast clicking would lose steps.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      Part part = part_at(h, s, p);
      if (part == Part::None || geometry(h, s).thumb_len == 0) return 0;
      s->held = part;
      s->inside = true;
      // Capture keeps moves and the release coming here when the pointer leaves the window.
      SetCapture(h);
      if (part == Part::Thumb) {
        Geometry g = geometry(h, s);
        s->track = s->pos;
        s->drag_offset = (vertical(h) ? p.y : p.x) - g.thumb_start;
      } else {
        step(h, s);
        SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (s->held == Part::None) return 0;
      // The casts to short keep negative coordinates, which occur under capture left of or above
      // the window.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (s->held == Part::Thumb) {
        Geometry g = geometry(h, s);
        int span = g.track_len - g.thumb_len;
        int at = (vertical(h) ? p.y : p.x) - s->drag_offset - g.track_start;
        // Scales the thumb's pixel offset to the range: with min 0, highest position 90, span 60
        // and offset 20, pos is 20 * 90 / 60 = 30. The product is formed in 64 bits because it can
        // exceed an int. A thumb that fills the track has no span to divide by and gives min.
        int pos = span > 0 ? s->min + static_cast<int>(static_cast<long long>(std::clamp(at, 0, span)) *
                                                       (max_pos(s) - s->min) / span)
                           : s->min;
        if (pos != s->track) {
          s->track = pos;
          InvalidateRect(h, nullptr, TRUE);
          report(h, SB_THUMBTRACK, pos);
        }
      } else {
        // Leaving the held part releases it visually and pauses the repeat without ending the
        // press; coming back resumes it.
        bool in = part_at(h, s, p) == s->held;
        if (in != s->inside) {
          s->inside = in;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (s->held == Part::None) return 0;
      // lp names the window that gains the capture; if it is this one, the press goes on.
      if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lp) == h) return 0;
      Part was = s->held;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure. The
      // nested call then finds None and returns, so the parent gets a single SB_ENDSCROLL.
      s->held = Part::None;
      KillTimer(h, kRepeatTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
      if (was == Part::Thumb) report(h, SB_THUMBPOSITION, s->track);
      report(h, SB_ENDSCROLL);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_TIMER:
      if (wp != kRepeatTimer) return DefWindowProcA(h, msg, wp, lp);
      // Setting the same timer id again replaces the long first delay with the short one.
      SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
      if (s->inside) {
        // The track repeats only while the thumb has not reached the pointer.
        POINT p;
        // The pointer is read afresh because the thumb can move beneath a mouse that stands still.
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        if (s->held == Part::ArrowLow || s->held == Part::ArrowHigh || part_at(h, s, p) == s->held) step(h, s);
      }
      return 0;
    case WM_KEYDOWN: {
      // Marks a key that does not scroll. Zero would not do, since SB_LINEUP is 0.
      UINT code = 0xFFFF;
      switch (wp) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code != 0xFFFF) {
        report(h, code);
        report(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case SBM_SETPOS:
      return set_pos(h, s, static_cast<int>(wp), lp != 0);
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->pos;
      s->min = static_cast<int>(wp);
      s->max = static_cast<int>(lp);
      // Reversed limits are swapped here, while SBM_SETSCROLLINFO raises max to min instead: 50
      // and 10 become 10..50 here and 50..50 there.
      if (s->max < s->min) std::swap(s->min, s->max);
      s->pos = std::clamp(s->pos, s->min, max_pos(s));
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = s->min;
      if (lp) *reinterpret_cast<int*>(lp) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->disabled_arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      if (!si || si->cbSize < sizeof(SCROLLINFO)) return s->pos;
      // Range, page, position is a required order: the page is capped by the new range, and the
      // final clamp depends on both.
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = std::max(si->nMax, si->nMin);
      }
      if (si->fMask & SIF_PAGE) {
        // 64 bits, because the full int range holds 2^32 values.
        long long range = static_cast<long long>(s->max) - s->min + 1;
        s->page = static_cast<UINT>(std::min<long long>(si->nPage, std::max<long long>(range, 0)));
      }
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      // Runs even without SIF_POS, since a new range or page can leave the old position out of
      // bounds.
      s->pos = std::clamp(s->pos, s->min, max_pos(s));
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si || si->cbSize < sizeof(SCROLLINFO)) return FALSE;
      // Only the fields the caller asks for in fMask are written.
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->held == Part::Thumb ? s->track : s->pos;
      return TRUE;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_scrollbar_class() { register_control_class(WC_SCROLLBAR, scrollbar_proc, CS_DBLCLKS, nullptr, nullptr); }

}  // namespace qv::controls
