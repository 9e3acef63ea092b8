// DefWindowProc: the default behaviour of every window, including the
// non-client area (frame, caption and its buttons, hit testing) and the
// modal move and size loop.

#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "base/winerror.h"
#include "caret_internal.h"
#include "internal.h"

namespace qv::user {

void push_defproc_frame(HWND h);
void pop_defproc_frame();

namespace {

struct Geometry {
  RECT wnd;      // window rectangle, window coordinates (0, 0 = top-left)
  RECT client;   // client rectangle, window coordinates
  int border;    // frame width
  RECT caption;  // empty when there is none
  RECT close, max, min, sysmenu;
  RECT vscroll, hscroll;
};

Geometry geometry(const Window& w) {
  Geometry g{};
  int W = w.wnd.right - w.wnd.left, H = w.wnd.bottom - w.wnd.top;
  g.wnd = RECT{0, 0, W, H};
  g.client = w.client;
  OffsetRect(&g.client, -w.wnd.left, -w.wnd.top);
  if (w.style & WS_THICKFRAME) g.border = GetSystemMetrics(SM_CXFRAME);
  else if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME)) g.border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (w.style & WS_BORDER) g.border = GetSystemMetrics(SM_CXBORDER);
  int b = g.border;
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    int ch = (w.ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    g.caption = RECT{b, b, W - b, b + ch - 1};
    int bs = ch - 5;  // buttons: square, 2 pixels from the caption's edges
    int x = g.caption.right - 2;
    if (w.style & WS_SYSMENU) {
      g.close = RECT{x - bs - 2, b + 2, x, b + 2 + bs};
      x = g.close.left - 2;
      if (w.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        g.max = RECT{x - bs - 2, b + 2, x, b + 2 + bs};
        g.min = RECT{g.max.left - bs - 2, b + 2, g.max.left, b + 2 + bs};
      }
      if (!(w.ex_style & WS_EX_TOOLWINDOW)) g.sysmenu = RECT{b + 2, b + 1, b + 2 + ch - 2, b + ch - 1};
    }
  }
  RECT inner = g.client;
  if (w.style & WS_VSCROLL)
    g.vscroll = RECT{inner.right, inner.top, inner.right + GetSystemMetrics(SM_CXVSCROLL), inner.bottom};
  if (w.style & WS_HSCROLL)
    g.hscroll = RECT{inner.left, inner.bottom, inner.right, inner.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return g;
}

LRESULT nc_hit_test(HWND hwnd, POINT screen) {
  auto w = get_window(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = window_rect_screen(*w);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  POINT p{screen.x - wr.left, screen.y - wr.top};
  if (w->rgn && !w->rgn->contains(p.x, p.y)) return HTNOWHERE;
  Geometry g = geometry(*w);
  if (PtInRect(&g.client, p)) return HTCLIENT;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  int W = g.wnd.right, H = g.wnd.bottom, b = g.border;
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE) && b > 0 &&
      (p.x < b || p.y < b || p.x >= W - b || p.y >= H - b)) {
    int corner = GetSystemMetrics(SM_CYCAPTION) + b;
    bool left = p.x < corner, right = p.x >= W - corner, top = p.y < corner, bottom = p.y >= H - corner;
    if (p.y < b) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= H - b) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < b) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (p.x < b || p.y < b || p.x >= W - b || p.y >= H - b) return HTBORDER;
  if (!IsRectEmpty(&g.caption) && p.y < g.caption.bottom + 1) {
    if (PtInRect(&g.close, p)) return HTCLOSE;
    if (PtInRect(&g.max, p)) return HTMAXBUTTON;
    if (PtInRect(&g.min, p)) return HTMINBUTTON;
    if (PtInRect(&g.sysmenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (PtInRect(&g.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&g.hscroll, p)) return HTHSCROLL;
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL) && p.x >= g.vscroll.left && p.y >= g.hscroll.top)
    return HTSIZE;
  if (w->id && !(w->style & WS_CHILD) && p.y < g.client.top) return HTMENU;
  return HTBORDER;
}

void draw_button(HDC dc, const RECT& r, int kind, bool pressed) {
  if (IsRectEmpty(&r)) return;
  RECT rc = r;
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, s = std::max(2, (r.right - r.left) / 4);
  switch (kind) {
    case HTCLOSE:
      for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, cx - s + d, cy - s, nullptr);
        LineTo(dc, cx + s + d, cy + s);
        MoveToEx(dc, cx + s - 1 + d, cy - s, nullptr);
        LineTo(dc, cx - s - 1 + d, cy + s);
      }
      break;
    case HTMAXBUTTON: {
      RECT f{cx - s, cy - s, cx + s, cy + s};
      FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNTEXT));
      MoveToEx(dc, f.left, f.top + 1, nullptr);
      LineTo(dc, f.right, f.top + 1);
      break;
    }
    case HTMINBUTTON:
      MoveToEx(dc, cx - s, cy + s - 1, nullptr);
      LineTo(dc, cx + s, cy + s - 1);
      MoveToEx(dc, cx - s, cy + s - 2, nullptr);
      LineTo(dc, cx + s, cy + s - 2);
      break;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

void nc_paint(HWND hwnd, const Region* rgn) {
  auto w = get_window(hwnd);
  if (!w || !visible_chain(*w)) return;
  Geometry g = geometry(*w);
  HRGN clip = nullptr;
  DWORD flags = DCX_WINDOW | DCX_CACHE | ((w->style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0);
  // Never over the client area.
  RECT wr = window_rect_screen(*w);
  Region area = rgn ? *rgn : Region(wr);
  RECT cs = g.client;
  OffsetRect(&cs, wr.left, wr.top);
  area.subtract(Region(cs));
  if (area.empty()) return;
  clip = CreateRectRgn(0, 0, 0, 0);
  if (clip) qv::gdi::set_region(clip, area);
  HDC dc = GetDCEx(hwnd, clip, flags | DCX_INTERSECTRGN);
  DeleteObject(clip);
  if (!dc) return;
  RECT r = g.wnd;
  if (w->style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < g.border; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(w->nc_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
      InflateRect(&r, -1, -1);
    }
  } else if ((w->style & WS_DLGFRAME) || (w->ex_style & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < g.border; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (!IsRectEmpty(&g.caption)) {
    RECT c = g.caption;
    FillRect(dc, &c, GetSysColorBrush(w->nc_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    if (!w->text.empty()) {
      LOGFONTA lf{};
      lf.lfHeight = -11;
      lf.lfWeight = FW_BOLD;
      strcpy(lf.lfFaceName, "Tahoma");
      HFONT f = CreateFontIndirect(&lf);
      HGDIOBJ of = SelectObject(dc, f);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(w->nc_active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT t = c;
      t.left = IsRectEmpty(&g.sysmenu) ? c.left + 3 : g.sysmenu.right + 2;
      if (!IsRectEmpty(&g.min)) t.right = g.min.left - 2;
      else if (!IsRectEmpty(&g.close)) t.right = g.close.left - 2;
      DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &t,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      SelectObject(dc, of);
      DeleteObject(f);
    }
    draw_button(dc, g.close, HTCLOSE, w->nc_pressed == HTCLOSE);
    draw_button(dc, g.max, HTMAXBUTTON, w->nc_pressed == HTMAXBUTTON);
    draw_button(dc, g.min, HTMINBUTTON, w->nc_pressed == HTMINBUTTON);
  }
  paint_window_scrollbars(hwnd, dc, g.vscroll, g.hscroll);
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT grip{g.vscroll.left, g.hscroll.top, g.vscroll.right, g.hscroll.bottom};
    FillRect(dc, &grip, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (w->ex_style & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    RECT e = g.client;
    if (w->style & WS_VSCROLL) e.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) e.bottom += GetSystemMetrics(SM_CYHSCROLL);
    int n = (w->ex_style & WS_EX_CLIENTEDGE) ? 2 : 1;
    InflateRect(&e, n, n);
    DrawEdge(dc, &e, (w->ex_style & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  ReleaseDC(hwnd, dc);
  if (w->id && !(w->style & WS_CHILD) && menu_hooks().paint_bar) menu_hooks().paint_bar(hwnd);
}

// Alt opens the menu bar when it goes up with no other key pressed since it
// went down.
thread_local bool t_alt_alone = false;

// The modal loop of SC_MOVE and SC_SIZE: follows the mouse until the left
// button is released (Escape puts the window back).
void move_size_loop(HWND hwnd, WPARAM sc) {
  auto w = get_window(hwnd);
  if (!w) return;
  bool moving = (sc & 0xFFF0) == SC_MOVE;
  if (moving && (w->style & WS_MAXIMIZE)) return;
  if (!moving && !(w->style & WS_THICKFRAME)) return;
  int edge = moving ? 0 : static_cast<int>(sc & 0x0F);
  if (!moving && edge == 0) return;
  POINT start;
  GetCursorPos(&start);
  RECT orig = w->wnd;  // parent client coordinates
  SetCapture(hwnd);
  send_message(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  MINMAXINFO mmi;
  get_min_max_info(hwnd, &mmi);
  capture_loop(hwnd, [&](MSG& msg) {
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        POINT pt = msg.pt;
        int dx = pt.x - start.x, dy = pt.y - start.y;
        RECT r = orig;
        if (moving) {
          OffsetRect(&r, dx, dy);
        } else {
          if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += dx;
          if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += dx;
          if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += dy;
          if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom += dy;
          auto clamp_w = [&](bool left_edge) {
            int wdt = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
            if (left_edge) r.left = r.right - wdt;
            else r.right = r.left + wdt;
          };
          auto clamp_h = [&](bool top_edge) {
            int hgt = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
            if (top_edge) r.top = r.bottom - hgt;
            else r.bottom = r.top + hgt;
          };
          clamp_w(edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT);
          clamp_h(edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT);
        }
        // WM_MOVING and WM_SIZING take screen coordinates.
        POINT o = (w->style & WS_CHILD) ? client_origin_screen(w->parent) : POINT{0, 0};
        OffsetRect(&r, o.x, o.y);
        send_message(hwnd, moving ? WM_MOVING : WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
        OffsetRect(&r, -o.x, -o.y);
        if (!IsWindow(hwnd)) return CaptureStep::Done;
        if (!EqualRect(&r, &w->wnd))
          SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
        return msg.message == WM_LBUTTONUP ? CaptureStep::Done : CaptureStep::Next;
      }
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          SetWindowPos(hwnd, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
          return CaptureStep::Done;
        }
        return msg.wParam == VK_RETURN ? CaptureStep::Done : CaptureStep::Next;
      default:
        return CaptureStep::Default;
    }
  });
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) send_message(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT ctl_color(HDC dc, int type) {
  if (type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  if (type == CTLCOLOR_SCROLLBAR) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT def_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get_window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (lp) {
        RECT* r = reinterpret_cast<RECT*>(lp);  // rgrc[0] either way
        nc_calc_rect(w->style, w->ex_style, w->id && !(w->style & WS_CHILD), r);
      }
      return 0;
    case WM_NCHITTEST:
      return nc_hit_test(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT: {
      Region given;
      bool has = wp > 1 && qv::gdi::region_of(reinterpret_cast<HRGN>(wp), given);
      nc_paint(hwnd, has ? &given : nullptr);
      return 0;
    }
    case WM_NCACTIVATE:
      w->nc_active = wp != 0;
      if (lp != -1) nc_paint(hwnd, nullptr);
      return TRUE;
    case WM_GETTEXT: {
      if (!lp || wp == 0) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wp) - 1);
      memcpy(reinterpret_cast<char*>(lp), w->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint(hwnd, nullptr);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls->background;
      if (!br) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, br);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETREDRAW:
      // The visibility bit alone: nothing is hidden or shown.
      if (wp) w->style |= WS_VISIBLE;
      else {
        if (w->style & WS_VISIBLE) RedrawWindow(hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (pos && !(pos->flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) &&
          !(w->style & WS_MINIMIZE)) {
        MINMAXINFO mmi;
        get_min_max_info(hwnd, &mmi);
        if (!(w->style & WS_MAXIMIZE)) {
          pos->cx = std::clamp<int>(pos->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
          pos->cy = std::clamp<int>(pos->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        }
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOCLIENTMOVE))
        send_message(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
      if (!(pos->flags & SWP_NOCLIENTSIZE) || (pos->flags & SWP_STATECHANGED)) {
        WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        send_message(hwnd, WM_SIZE, type,
                     MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        LRESULT r = send_message(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return (HIWORD(lp) == WM_LBUTTONDOWN && static_cast<short>(LOWORD(lp)) == HTCAPTION) ? MA_NOACTIVATE
                                                                                            : MA_ACTIVATE;
    case WM_SETCURSOR: {
      if (w->style & WS_CHILD) {
        if (send_message(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      }
      int ht = static_cast<short>(LOWORD(lp));
      LPCSTR id = IDC_ARROW;
      switch (ht) {
        case HTCLIENT:
          if (w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
          }
          return FALSE;
        case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        case HTERROR:
          if (HIWORD(lp) == WM_LBUTTONDOWN) MessageBeep(0);
          break;
      }
      SetCursor(LoadCursorA(nullptr, id));
      return TRUE;
    }
    case WM_MOUSEWHEEL:
      if (w->style & WS_CHILD) return send_message(w->parent, WM_MOUSEWHEEL, wp, lp);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(hwnd, &p);
      send_message(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (w->style & WS_CHILD) send_message(w->parent, WM_CONTEXTMENU, wp, lp);
      return 0;
    case WM_NCLBUTTONDOWN: {
      int ht = static_cast<int>(wp);
      if (ht == HTCAPTION) {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && active_window() != root && !(w->style & WS_CHILD)) set_active(root, WA_CLICKACTIVE);
        send_message(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
      } else if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT) {
        send_message(hwnd, WM_SYSCOMMAND, SC_SIZE + (ht - HTLEFT + WMSZ_LEFT), lp);
      } else if (ht == HTVSCROLL || ht == HTHSCROLL) {
        send_message(hwnd, WM_SYSCOMMAND, (ht == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + ht, lp);
      } else if (ht == HTCLOSE || ht == HTMAXBUTTON || ht == HTMINBUTTON) {
        w->nc_pressed = ht;
        nc_paint(hwnd, nullptr);
      } else if (ht == HTMENU) {
        send_message(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lp);
      }
      return 0;
    }
    case WM_NCLBUTTONUP: {
      int pressed = w->nc_pressed;
      if (pressed == HTNOWHERE) return 0;
      w->nc_pressed = HTNOWHERE;
      nc_paint(hwnd, nullptr);
      if (static_cast<int>(wp) != pressed) return 0;
      WPARAM sc = pressed == HTCLOSE ? SC_CLOSE
                  : pressed == HTMINBUTTON ? SC_MINIMIZE
                  : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                             : SC_MAXIMIZE;
      send_message(hwnd, WM_SYSCOMMAND, sc, lp);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        send_message(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lp);
      return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE: send_message(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE:
        case SC_SIZE: move_size_loop(hwnd, wp); return 0;
        case SC_VSCROLL:
        case SC_HSCROLL:
          track_window_scrollbar(hwnd, (wp & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                                 POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
          return 0;
      }
      // The menu bar's loop (a window without a menu bar has nothing to
      // open: there is no system menu).
      if ((wp & 0xFFF0) == SC_KEYMENU || (wp & 0xFFF0) == SC_MOUSEMENU) {
        HMENU bar = (w->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(w->id);
        bool mouse = (wp & 0xFFF0) == SC_MOUSEMENU;
        if (bar && menu_hooks().track_bar)
          menu_hooks().track_bar(hwnd, mouse, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
                                 mouse ? 0 : static_cast<UINT>(lp));
        else if (!mouse && lp) {
          // Alt with a letter and no menu to take it: the window may take
          // the mnemonic itself (a menu bar of its own); else a beep.
          // wParam: the character and MF_SYSMENU (0x2000); a high word of
          // 0 in the answer is MNC_IGNORE.
          LRESULT r = send_message(hwnd, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(lp), 0x2000), 0);
          if (HIWORD(r) == 0) MessageBeep(0);
        }
      }
      return 0;
    case WM_SYSKEYDOWN:
      t_alt_alone = wp == VK_MENU;
      if (wp == VK_F4 && (HIWORD(lp) & KF_ALTDOWN))
        send_message(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_KEYDOWN:
      t_alt_alone = false;
      return 0;
    case WM_SYSCHAR:
      t_alt_alone = false;
      // Alt with a character: the menu bar's item of that mnemonic.
      if ((HIWORD(lp) & KF_ALTDOWN) && wp != VK_SPACE && wp != VK_ESCAPE)
        send_message(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool alone = wp == VK_MENU && t_alt_alone;
      t_alt_alone = false;
      if (alone || wp == VK_F10) send_message(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_CANCELMODE:
      if (capture_window() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLOR:
      return ctl_color(reinterpret_cast<HDC>(wp), HIWORD(lp));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ctl_color(reinterpret_cast<HDC>(wp), static_cast<int>(msg - WM_CTLCOLORMSGBOX));
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETICON: {
      HICON old = wp == ICON_BIG ? w->icon_big : w->icon_small;
      (wp == ICON_BIG ? w->icon_big : w->icon_small) = reinterpret_cast<HICON>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wp == ICON_BIG ? w->icon_big : w->icon_small);
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_PARENTNOTIFY:
    case WM_SHOWWINDOW:
    default:
      return 0;
  }
}

}  // namespace qv::user

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  qv::user::push_defproc_frame(hwnd);
  struct Pop {
    ~Pop() { qv::user::pop_defproc_frame(); }
  } pop;
  return qv::user::def_window_proc(hwnd, msg, wp, lp);
}
