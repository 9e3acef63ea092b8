// Window position, size, z-order and visibility: SetWindowPos and the calls
// built on it, minimise/maximise/restore, coordinates and frame sizes.

#include <algorithm>
#include <vector>

#include "base/winerror.h"
#include "internal.h"
#include "xproc.h"

namespace qv::user {

namespace {
// Used as a stack that may hold a window twice: a message handler run inside SetWindowPos can call
// it again for the same window, and each call adds and removes its own entry.
std::vector<HWND> g_winpos_busy;  // windows inside SetWindowPos (activation re-entry)
}

bool window_pos_in_progress(HWND hwnd) {
  return std::find(g_winpos_busy.begin(), g_winpos_busy.end(), hwnd) != g_winpos_busy.end();
}

// Turns a window rectangle into its client rectangle in place, peeling off one layer after
// another. One frame width applies, the thick frame first, then the dialog frame, then the plain
// border. With a 4 pixel thick frame and an 18 pixel caption, {0,0,100,100} becomes {4,22,96,96}.
void nc_calc_rect(DWORD style, DWORD ex, bool menu, RECT* rc) {
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  InflateRect(rc, -b, -b);
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME together, so both bits must be set. A plain
  // non-zero test would give a caption to a window that has just a border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    rc->top += (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (menu && !(style & WS_CHILD)) rc->top += GetSystemMetrics(SM_CYMENU);
  if (ex & WS_EX_CLIENTEDGE) InflateRect(rc, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  if (ex & WS_EX_STATICEDGE) InflateRect(rc, -1, -1);
  if (style & WS_VSCROLL) rc->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) rc->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its own frame ends with an empty client area, not one of negative width
  // or height.
  if (rc->right < rc->left) rc->right = rc->left;
  if (rc->bottom < rc->top) rc->bottom = rc->top;
}

// Fills in default limits first and sends WM_GETMINMAXINFO last, so the window's handler sees
// complete values and its changes are what the caller gets. Without a known window, the defaults
// come from the work area and no message is sent.
void get_min_max_info(HWND hwnd, MINMAXINFO* mmi) {
  auto w = get_window(hwnd);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int bx = 0, by = 0;
  if (w) {
    // The frame lies outside the screen when maximised; the caption stays.
    RECT frame{0, 0, 100, 100};
    nc_calc_rect(w->style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER), w->ex_style & WS_EX_DLGMODALFRAME, false, &frame);
    bx = frame.left;
    by = frame.top;
  }
  // A child maximises over its parent's client area, whose top left corner is 0,0 in child
  // coordinates; other windows use the work area.
  RECT parent_area = work;
  if (w && (w->style & WS_CHILD)) {
    auto p = get_window(w->parent);
    if (p) parent_area = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  }
  mmi->ptReserved = POINT{0, 0};
  // The size grows by twice the offset that the position moves out by, so the overhang is equal on
  // both sides. With bx 4 and an area from 0 to 1024, the window is 1032 wide and starts at -4.
  mmi->ptMaxSize = POINT{parent_area.right - parent_area.left + 2 * bx, parent_area.bottom - parent_area.top + 2 * by};
  mmi->ptMaxPosition = POINT{parent_area.left - bx, parent_area.top - by};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  if (w) send_message(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

namespace {

// Reorders the parent's child list, which runs from front to back: index 0 is the topmost sibling,
// and placing a window after another means one index further on.
void move_in_z_order(const std::shared_ptr<Window>& w, HWND after) {
  auto p = get_window(w->parent);
  if (!p) return;
  auto& s = p->children;
  // Both topmost requests first change the style bit and then go on as HWND_TOP. The order
  // matters, since the HWND_TOP branch reads that bit to find the position.
  if (after == HWND_TOPMOST) {
    w->ex_style |= WS_EX_TOPMOST;
    after = HWND_TOP;
  } else if (after == HWND_NOTOPMOST) {
    w->ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    after = HWND_TOP;
  }
  // The window leaves the list before its new place is sought, so it is neither listed twice nor
  // counted while stepping over the topmost windows.
  s.erase(std::remove(s.begin(), s.end(), w->hwnd), s.end());
  if (after == HWND_BOTTOM) {
    s.push_back(w->hwnd);
    // Topmost desktop windows form a run at the front of the list, so a window sent to the back
    // has to leave that group.
    if (p->desktop) w->ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    return;
  }
  if (after == HWND_TOP) {
    size_t pos = 0;
    // A normal window goes right behind the leading topmost ones. With T1 and T2 topmost, moving B
    // up in T1, T2, A, B leaves T1, T2, A after the removal, stops at index 2 and gives T1, T2, B,
    // A.
    if (p->desktop && !(w->ex_style & WS_EX_TOPMOST))
      while (pos < s.size()) {
        auto o = get_window(s[pos]);
        if (!o || !(o->ex_style & WS_EX_TOPMOST)) break;
        ++pos;
      }
    s.insert(s.begin() + pos, w->hwnd);
    if (p->desktop) {
      // Windows it owns stay above it, in their order.
      std::vector<HWND> owned;
      for (HWND h : s) {
        if (h == w->hwnd) continue;
        // Follows the owners all the way up, so a dialog owned by another dialog of this window is
        // raised as well.
        for (auto o = get_window(h); o && o->owner; o = get_window(o->owner))
          if (o->owner == w->hwnd) {
            owned.push_back(h);
            break;
          }
      }
      // The owned windows are taken out and put back directly in front of their owner. If W owns
      // D, raising W in D, A, W first gives W, D, A and then D, W, A.
      if (!owned.empty()) {
        s.erase(std::remove_if(s.begin(), s.end(),
                               [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); }),
                s.end());
        auto at = std::find(s.begin(), s.end(), w->hwnd);
        s.insert(at, owned.begin(), owned.end());
      }
    }
    return;
  }
  auto it = std::find(s.begin(), s.end(), after);
  if (it == s.end())
    s.insert(s.begin(), w->hwnd);
  else
    s.insert(it + 1, w->hwnd);
}

// The window's own region is kept relative to its top left corner, so a copy is shifted to screen
// coordinates before it clips the window rectangle.
Region window_screen_region(const Window& w) {
  RECT r = window_rect_screen(w);
  Region g(r);
  if (w.rgn) {
    Region wr = *w.rgn;
    wr.offset(r.left, r.top);
    g.intersect(wr);
  }
  return g;
}

}  // namespace

}  // namespace qv::user

using namespace qv::user;

// Works in a fixed order: drop requests that change nothing, let the window adjust the rest, work
// out the new rectangles, record what was visible, apply the change, repaint, activate and report.
// Handlers run at several points and may destroy the window, so its handle is looked up again
// after them. Destruction before the change is applied returns FALSE, afterwards TRUE.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = own_window(hwnd);
  if (!w) return FALSE;
  if (w->desktop) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  bool visible = w->style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is dropped, so that it does not count as a
  // change and cause repainting further down.
  if (visible) flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
  if (!visible) flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
  if ((flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) == (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
    flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // An unchanged size becomes SWP_NOSIZE, which also saves the WM_NCCALCSIZE round below unless
  // the frame is to be recalculated or a handler clears the flag.
  if (!(flags & SWP_NOSIZE) && cx == w->wnd.right - w->wnd.left && cy == w->wnd.bottom - w->wnd.top)
    flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && x == w->wnd.left && y == w->wnd.top) flags |= SWP_NOMOVE;
  if (after == hwnd) flags |= SWP_NOZORDER;
  if (!(flags & SWP_NOZORDER) && (after == HWND_TOP || after == nullptr)) {
    auto p = get_window(w->parent);
    if (p && !p->children.empty() && p->children.front() == hwnd) flags |= SWP_NOZORDER;
  }

  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // Where the caller asked for no move or no resize, its numbers mean nothing, so the handler is
  // shown the current ones instead.
  if (flags & SWP_NOMOVE) wp.x = w->wnd.left, wp.y = w->wnd.top;
  if (flags & SWP_NOSIZE) wp.cx = w->wnd.right - w->wnd.left, wp.cy = w->wnd.bottom - w->wnd.top;
  g_winpos_busy.push_back(hwnd);
  // Takes the entry off again on every return path, including the early ones after a destroyed
  // window.
  struct Pop {
    HWND h;
    ~Pop() {
      // Searches from the back so that a nested call removes its own entry and not the outer one.
      // The next reverse iterator's base is the forward iterator to the element found, which erase
      // needs.
      auto it = std::find(g_winpos_busy.rbegin(), g_winpos_busy.rend(), h);
      if (it != g_winpos_busy.rend()) g_winpos_busy.erase(std::next(it).base());
    }
  } pop{hwnd};
  if (!(flags & SWP_NOSENDCHANGING)) {
    // Report the flags as given, without the ones found above.
    send_message(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!get_window(hwnd)) return FALSE;
    // The handler may have changed the flags as well as the position and size. From here on the
    // values in wp count, not the parameters.
    flags = wp.flags;
  }
  RECT old_wnd = w->wnd, old_client = w->client;
  RECT new_wnd = old_wnd;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&new_wnd, wp.x - old_wnd.left, wp.y - old_wnd.top);
  if (!(flags & SWP_NOSIZE)) {
    new_wnd.right = new_wnd.left + std::max(0, wp.cx);
    new_wnd.bottom = new_wnd.top + std::max(0, wp.cy);
  }
  // By default the client area travels with the window and keeps its size. Just a new size or a
  // changed frame makes it necessary to ask the window.
  RECT new_client = old_client;
  OffsetRect(&new_client, new_wnd.left - old_wnd.left, new_wnd.top - old_wnd.top);
  if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    // The first rectangle goes in as the new window rectangle and comes back as the new client
    // rectangle; the other two give the handler the old state.
    p.rgrc[0] = new_wnd;
    p.rgrc[1] = old_wnd;
    p.rgrc[2] = old_client;
    p.lppos = &wp;
    send_message(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!get_window(hwnd)) return FALSE;
    new_client = p.rgrc[0];
    if (new_client.right < new_client.left) new_client.right = new_client.left;
    if (new_client.bottom < new_client.top) new_client.bottom = new_client.top;
  }
  // These must be taken before the rectangles, z-order and style change below, because the old
  // visible area cannot be worked out afterwards.
  bool was_shown = visible_chain(*w);
  Region old_area = was_shown ? window_screen_region(*w) : Region();
  Region old_vis = was_shown ? visible_region(*w, false, false, (w->style & WS_CLIPSIBLINGS) != 0) : Region();
  RECT old_screen = window_rect_screen(*w);

  w->wnd = new_wnd;
  w->client = new_client;
  if (!(flags & SWP_NOZORDER)) move_in_z_order(w, wp.hwndInsertAfter);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  bool now_shown = visible_chain(*w);
  // The first window shown starts the presenter (an x11 one opens its display).
  if (now_shown && !was_shown) presenter();

  // Compares whole rectangles, so it is also true for a resize that leaves the top left corner in
  // place.
  bool moved = !EqualRect(&old_wnd, &new_wnd);
  bool client_moved = old_client.left - old_wnd.left != new_client.left - new_wnd.left ||
                      old_client.top - old_wnd.top != new_client.top - new_wnd.top || moved;
  bool client_sized = old_client.right - old_client.left != new_client.right - new_client.left ||
                      old_client.bottom - old_client.top != new_client.bottom - new_client.top;
  bool changed = moved || !(flags & SWP_NOZORDER) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));

  if (!(flags & SWP_NOREDRAW) && changed) {
    RECT new_screen = window_rect_screen(*w);
    bool same_size = new_wnd.right - new_wnd.left == old_wnd.right - old_wnd.left &&
                     new_wnd.bottom - new_wnd.top == old_wnd.bottom - old_wnd.top && !client_sized &&
                     !(flags & SWP_FRAMECHANGED);
    // Copying pixels works just for a window shown before and after with the same size and frame;
    // all else is redrawn in the other branch.
    if (was_shown && now_shown && moved && same_size && !(flags & SWP_NOCOPYBITS)) {
      // A plain move carries the pixels that were visible along; only what
      // was hidden before is painted.
      int dx = new_screen.left - old_screen.left, dy = new_screen.top - old_screen.top;
      // Moving a fully visible window from {0,0,100,50} to {30,0,130,50} gives dx 30. The old
      // pixels cover all of the new place, and the strip from 0 to 30 is exposed. Parts that were
      // covered before the move have no pixels to carry and end up in rest.
      Region new_vis = visible_region(*w, false, false, (w->style & WS_CLIPSIBLINGS) != 0);
      Region carried = old_vis;
      carried.offset(dx, dy);
      carried.intersect(new_vis);
      copy_screen_pixels(carried, dx, dy);
      Region exposed = old_area;
      exposed.subtract(window_screen_region(*w));
      if (!exposed.empty()) invalidate_screen_area(exposed, nullptr);
      Region rest = new_vis;
      rest.subtract(carried);
      if (!rest.empty()) {
        // The region is in screen coordinates up to here, while redraw_window is given one
        // relative to the window's corner.
        rest.offset(-new_screen.left, -new_screen.top);
        redraw_window(w, &rest, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      }
    } else {
      // What the window covered before is shown again by what lies beneath;
      // the window itself is drawn anew where it now is.
      if (was_shown) {
        Region exposed = old_area;
        // A window still shown uncovers just the part it has left; a hidden one uncovers its whole
        // former area.
        if (now_shown) exposed.subtract(window_screen_region(*w));
        if (!exposed.empty()) invalidate_screen_area(exposed, nullptr);
      }
      if (now_shown && (moved || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || !(flags & SWP_NOZORDER)))
        redraw_window(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }
  // Runs after the new state is in place, since activation can lead back into this function. Child
  // windows are not activated here.
  if (!(flags & SWP_NOACTIVATE) && now_shown && !(w->style & WS_CHILD) && active_window() != hwnd)
    set_active(hwnd, WA_ACTIVE);
  if (!get_window(hwnd)) return TRUE;
  if (now_shown && !(flags & SWP_NOREDRAW) && !(flags & SWP_DEFERERASE)) erase_now(w, true);

  // The closing message reports what was really applied, not what was asked for, and says whether
  // the client area moved or changed size.
  wp.flags = flags;
  if (!client_moved) wp.flags |= SWP_NOCLIENTMOVE;
  if (!client_sized) wp.flags |= SWP_NOCLIENTSIZE;
  wp.x = new_wnd.left;
  wp.y = new_wnd.top;
  wp.cx = new_wnd.right - new_wnd.left;
  wp.cy = new_wnd.bottom - new_wnd.top;
  send_message(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!get_window(hwnd)) return TRUE;
  // A hidden top-level window must not go on receiving the mouse, whether it holds the capture
  // itself or one of its children does.
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_CHILD) && capture_window() &&
      (capture_window() == hwnd || IsChild(hwnd, capture_window())))
    ReleaseCapture();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A window not known here is handed to xproc; success then needs both the call to go through and a
// non-zero result.
BOOL BringWindowToTop(HWND hwnd) {
  if (!get_window(hwnd)) {
    LRESULT r = 0;
    return xproc::act(hwnd, xproc::Action::BringToTop, 0, &r) && r ? TRUE : FALSE;
  }
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// Computes the rectangle of a state change and updates the style bits.
// Returns the SWP flags to add.
UINT min_maximize(const std::shared_ptr<Window>& w, int cmd, RECT* rc, bool save_normal = true) {
  *rc = w->wnd;
  bool is_min = w->style & WS_MINIMIZE, is_max = w->style & WS_MAXIMIZE;
  // The normal rectangle is saved just when leaving the normal state. Going from minimised to
  // maximised must not replace it with the rectangle of the minimised window.
  if (!is_min && !is_max && save_normal) w->normal = w->wnd;
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (is_min) return SWP_NOSIZE | SWP_NOMOVE;
      // Remembered so that a later restore brings the window back maximised instead of at its
      // normal size.
      w->restore_to_max = is_max;
      w->style = (w->style & ~static_cast<DWORD>(WS_MAXIMIZE)) | WS_MINIMIZE;
      int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
      // A minimised child sits at the bottom left of its parent's client area: with a height of
      // 600 and cy 24 it spans 576 to 600. Other windows are parked far off the screen.
      if (w->style & WS_CHILD) {
        auto p = get_window(w->parent);
        int ph = p ? p->client.bottom - p->client.top : 0;
        *rc = RECT{0, ph - cy, cx, ph};
      } else {
        *rc = RECT{-32000, -32000, -32000 + cx, -32000 + cy};
      }
      return SWP_FRAMECHANGED | SWP_STATECHANGED;
    }
    case SW_MAXIMIZE: {
      if (is_max) return SWP_NOSIZE | SWP_NOMOVE;
      MINMAXINFO mmi;
      get_min_max_info(w->hwnd, &mmi);
      w->style = (w->style & ~static_cast<DWORD>(WS_MINIMIZE)) | WS_MAXIMIZE;
      *rc = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                 mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
      return SWP_FRAMECHANGED | SWP_STATECHANGED;
    }
    default:  // restore
      if (is_min && w->restore_to_max) {
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        w->restore_to_max = false;
        // The minimised bit is already cleared here but the window still has its minimised
        // rectangle, so saving is turned off. Otherwise that rectangle would become the normal
        // one.
        return min_maximize(w, SW_MAXIMIZE, rc, false);
      }
      if (!is_min && !is_max) return SWP_NOSIZE | SWP_NOMOVE;
      w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
      *rc = w->normal;
      return SWP_FRAMECHANGED | SWP_STATECHANGED;
  }
}

}  // namespace

// Translates the command into position flags and a rectangle, then applies them with a single
// SetWindowPos call. The result tells whether the window was visible before, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
  if (hwnd && !get_window(hwnd)) {
    LRESULT r = 0;
    if (!xproc::act(hwnd, xproc::Action::Show, cmd, &r)) return FALSE;
    return r ? TRUE : FALSE;
  }
  auto w = own_window(hwnd);
  if (!w || w->desktop) return FALSE;
  bool was_visible = w->style & WS_VISIBLE;
  UINT swp = 0;
  RECT rc = w->wnd;
  bool show = cmd != SW_HIDE;
  switch (cmd) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (hwnd != active_window() || (w->style & WS_CHILD)) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      // Adds the flags that keep activation and z-order as they are, then shares the rest with the
      // activating form of the command.
      swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWMINIMIZED:
      swp |= SWP_SHOWWINDOW;
      swp |= min_maximize(w, cmd, &rc);
      break;
    case SW_SHOWMAXIMIZED:
      swp |= SWP_SHOWWINDOW;
      swp |= min_maximize(w, SW_MAXIMIZE, &rc);
      break;
    case SW_SHOWNA:
      swp |= SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (w->style & WS_CHILD) swp |= SWP_NOZORDER;
      break;
    case SW_SHOW:
      if (was_visible) return TRUE;
      swp |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (w->style & WS_CHILD) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWNOACTIVATE:
      swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      swp |= SWP_SHOWWINDOW;
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        swp |= min_maximize(w, SW_RESTORE, &rc);
      } else {
        if (was_visible) return TRUE;
        swp |= SWP_NOSIZE | SWP_NOMOVE;
      }
      if (w->style & WS_CHILD) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // Sent just for a real change of visibility and before it happens, so the handler still finds
  // the old state.
  if (show != was_visible) {
    send_message(hwnd, WM_SHOWWINDOW, show, 0);
    if (!get_window(hwnd)) return was_visible;
  }
  // Active window and focus are noted now, because SetWindowPos may change both.
  bool was_active = active_window() == hwnd;
  HWND focus = GetFocus();
  bool focus_inside = focus && (focus == hwnd || IsChild(hwnd, focus));
  bool state_changed = swp & SWP_STATECHANGED;
  // This bit is a private signal from min_maximize and is not passed on.
  swp &= ~static_cast<UINT>(SWP_STATECHANGED);
  SetWindowPos(hwnd, HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, swp);
  if (!get_window(hwnd)) return was_visible;
  if (state_changed && (swp & SWP_NOSIZE)) {
    // Same rectangle, new state: the window still hears about it.
    send_message(hwnd, WM_SIZE,
                 (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  }
  if (cmd == SW_HIDE) {
    if (was_active && !(w->style & WS_CHILD)) activate_other_window(hwnd);
    // The focus is read anew, since activating another window may already have moved it. It is
    // moved on just if it is still inside the hidden window.
    if (focus_inside && GetFocus() && (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))) {
      if (w->style & WS_CHILD) SetFocus(w->parent);
      else SetFocus(nullptr);
    }
  } else if ((w->style & WS_MINIMIZE) && focus_inside) {
    SetFocus(nullptr);
  }
  return was_visible;
}

// Handles direct popups alone, not those owned by another popup. Each window is looked up again,
// as showing or hiding one may destroy the next.
BOOL ShowOwnedPopups(HWND hwnd, BOOL show) {
  if (!own_window(hwnd)) return FALSE;
  for (HWND t : top_level_windows()) {
    auto tw = get_window(t);
    if (!tw || tw->owner != hwnd) continue;
    if (show && !(tw->style & WS_VISIBLE)) ShowWindow(t, SW_SHOWNOACTIVATE);
    else if (!show && (tw->style & WS_VISIBLE)) ShowWindow(t, SW_HIDE);
  }
  return TRUE;
}

// Deferred positions: collected, then applied in order.
namespace {
// Holds at most one entry per window, in the order in which the windows were first named.
struct DeferInfo : qv::HandleObject {
  std::vector<WINDOWPOS> list;
};
qv::HandleTable& defer_table() {
  static qv::HandleTable t(qv::HandleKind::DeferPos);
  return t;
}
}  // namespace

HDWP BeginDeferWindowPos(int n) {
  if (n < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto d = std::make_shared<DeferInfo>();
  // The count is a hint for reserving memory, capped at 1024: a request for 5000 reserves 1024,
  // and the list can still grow past that.
  d->list.reserve(static_cast<size_t>(std::min(n, 1024)));
  return qv::make_handle<HDWP>(defer_table().add(d));
}

HDWP DeferWindowPos(HDWP h, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto d = defer_table().get_as<DeferInfo>(qv::handle_value(h));
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!own_window(hwnd)) {
    // A bad window discards the whole batch: the handle is gone, and none of the collected
    // positions will be applied.
    defer_table().remove(qv::handle_value(h));
    return nullptr;
  }
  for (auto& p : d->list)
    if (p.hwnd == hwnd) {
      // A later call for the same window merges into the first.
      if (!(flags & SWP_NOMOVE)) p.x = x, p.y = y, p.flags &= ~static_cast<UINT>(SWP_NOMOVE);
      // Each part is replaced just if the later call sets it, and its "no" flag is cleared. A move
      // with SWP_NOSIZE followed by a resize with SWP_NOMOVE thus ends as one entry doing both.
      if (!(flags & SWP_NOSIZE)) p.cx = cx, p.cy = cy, p.flags &= ~static_cast<UINT>(SWP_NOSIZE);
      if (!(flags & SWP_NOZORDER)) p.hwndInsertAfter = after, p.flags &= ~static_cast<UINT>(SWP_NOZORDER);
      p.flags |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
      return h;
    }
  d->list.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return h;
}

BOOL EndDeferWindowPos(HDWP h) {
  // The handle is removed before anything is applied, so it is used up whatever the result, and
  // handlers run by the moves can no longer add to the list.
  auto obj = defer_table().remove(qv::handle_value(h));
  auto d = std::dynamic_pointer_cast<DeferInfo>(obj);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  BOOL ok = TRUE;
  // Windows destroyed since they were added are skipped without an error. A failed move makes the
  // result FALSE but does not stop the others.
  for (auto& p : d->list)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  auto w = get_window(hwnd);
  if (!w || !rc) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rc = window_rect_screen(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  auto w = get_window(hwnd);
  if (!w || !rc) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  auto w = get_window(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof(*wp);
  wp->flags = w->restore_to_max ? WPF_RESTORETOMAXIMIZED : 0;
  wp->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised the saved rectangle is reported; otherwise the current one is the
  // normal one.
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->wnd;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  auto w = own_window(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // A minimised or maximised window stays where it is and just remembers the rectangle for its
  // next restore. A normal window moves at once, before ShowWindow applies the requested state.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
    w->normal = r;
  else
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD ex) {
  if (!rc) return FALSE;
  // Measures the frame by shrinking a sample square and adds the margins to the caller's
  // rectangle. With a 4 pixel frame and an 18 pixel caption the sample becomes {4,22,996,996}, so
  // {0,0,200,100} grows to {-4,-22,204,104}.
  RECT probe{0, 0, 1000, 1000};
  nc_calc_rect(style, ex, menu, &probe);
  rc->left -= probe.left;
  rc->top -= probe.top;
  rc->right += 1000 - probe.right;
  rc->bottom += 1000 - probe.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu) {
  // Scroll bars are not counted, as on Windows.
  return AdjustWindowRectEx(rc, style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), menu, 0);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p) {
  if (!get_window(hwnd) || !p) return FALSE;
  POINT o = client_origin_screen(hwnd);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT p) {
  if (!get_window(hwnd) || !p) return FALSE;
  POINT o = client_origin_screen(hwnd);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

// A null window stands for the screen, whose origin is 0,0. The shift is worked out once and
// applied to all points.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  if ((from && !get_window(from)) || (to && !get_window(to))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  POINT a = from ? client_origin_screen(from) : POINT{0, 0};
  POINT b = to ? client_origin_screen(to) : POINT{0, 0};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < n && pts; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  // Packs dx into the low and dy into the high 16 bits. From origin 100,50 to origin 105,40 the
  // shift is -5,10 and the result 0x000AFFFB. Two windows with the same origin give 0, just as a
  // failure does.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
