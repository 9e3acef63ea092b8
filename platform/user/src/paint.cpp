// Update regions, visible regions, WM_PAINT / WM_NCPAINT / WM_ERASEBKGND,
// window DCs and scrolling. Every window draws straight into the one screen
// framebuffer through a display DC whose visible region is the part of the
// window nothing covers.

#include <algorithm>
#include <cstring>
#include <map>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "caret_internal.h"
#include "internal.h"

namespace qv::user {

namespace {

// DCX flag of GetDC and GetWindowDC: take the clipping from the styles.
constexpr DWORD kUseStyle = 0x00010000;

struct DCInfo {
  HWND hwnd;
  bool own;
};
std::map<uint32_t, DCInfo> g_dcs;  // display DCs handed out, by handle value
HWND g_locked = nullptr;
RECT g_dirty{0, 0, 0, 0};

Region area_of(const Window& c) {
  RECT r = window_rect_screen(c);
  Region g(r);
  if (c.rgn) {
    Region wr = *c.rgn;
    wr.offset(r.left, r.top);
    g.intersect(wr);
  }
  return g;
}

void subtract_siblings_above(const Window& parent, HWND self, Region& rgn) {
  for (HWND s : parent.children) {
    if (s == self) break;
    auto sw = get_window(s);
    if (sw && (sw->style & WS_VISIBLE)) rgn.subtract(area_of(*sw));
  }
}

RECT client_in_window(const Window& w) {
  RECT c = w.client;
  OffsetRect(&c, -w.wnd.left, -w.wnd.top);
  return c;
}

Region whole_window(const Window& w) {
  return Region(0, 0, w.wnd.right - w.wnd.left, w.wnd.bottom - w.wnd.top);
}

HRGN make_hrgn(const Region& r) {
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (h) qv::gdi::set_region(h, r);
  return h;
}

bool locked(const Window& w) {
  if (!g_locked) return false;
  if (w.hwnd == g_locked) return true;
  for (auto p = get_window(w.parent); p; p = get_window(p->parent))
    if (p->hwnd == g_locked) return true;
  return false;
}

// Needs WM_PAINT: something to paint in the client area, or internal paint.
bool wants_paint(const Window& w) {
  if (w.internal_paint) return true;
  if (w.update.empty()) return false;
  return true;
}

HWND find_paint_in(const std::vector<HWND>& list, DWORD tid) {
  for (HWND h : list) {
    auto w = get_window(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (w->thread == tid && wants_paint(*w)) return h;
    if (HWND c = find_paint_in(w->children, tid)) return c;
  }
  return nullptr;
}

void send_ncpaint(const std::shared_ptr<Window>& w) {
  if (!w->frame) return;
  w->frame = false;
  Region nc = w->update;
  RECT wr = window_rect_screen(*w);
  nc.offset(wr.left, wr.top);
  // The client part stays for WM_PAINT.
  w->update.intersect(client_in_window(*w));
  HRGN h = make_hrgn(nc);
  send_message(w->hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(h), 0);
  DeleteObject(h);
}

void send_erase(const std::shared_ptr<Window>& w, unsigned extra) {
  if (!w->erase) return;
  w->erase = false;
  Region cu = w->update;
  cu.intersect(client_in_window(*w));
  if (cu.empty()) return;
  RECT wr = window_rect_screen(*w);
  cu.offset(wr.left, wr.top);
  HRGN h = make_hrgn(cu);
  HDC dc = GetDCEx(w->hwnd, h, DCX_INTERSECTRGN | DCX_CACHE | kUseStyle);
  DeleteObject(h);
  LRESULT r = send_message(w->hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, extra);
  if (get_window(w->hwnd)) w->erase_failed = (r == 0);
  ReleaseDC(w->hwnd, dc);
}

void update_now(const std::shared_ptr<Window>& w, bool all_children) {
  if (!(w->style & WS_VISIBLE)) return;
  if (!w->desktop && w->thread == current_thread_id() && wants_paint(*w)) {
    send_message(w->hwnd, WM_PAINT, 0, 0);
    if (!get_window(w->hwnd)) return;
  }
  if (!all_children && !w->desktop && (w->style & WS_CLIPCHILDREN)) {
    // Children with their own update regions are painted too.
  }
  auto kids = w->children;
  for (HWND c : kids)
    if (auto cw = get_window(c)) update_now(cw, all_children);
}

}  // namespace

Region visible_region(const Window& w, bool client, bool clip_children, bool clip_siblings) {
  if (!visible_chain(w)) return Region();
  if (client && (w.style & WS_MINIMIZE)) return Region();
  Region rgn(client ? client_rect_screen(w) : window_rect_screen(w));
  if (w.rgn) {
    Region wr = *w.rgn;
    RECT o = window_rect_screen(w);
    wr.offset(o.left, o.top);
    rgn.intersect(wr);
  }
  if (clip_children)
    for (HWND c : w.children) {
      auto cw = get_window(c);
      if (cw && (cw->style & WS_VISIBLE)) rgn.subtract(area_of(*cw));
    }
  std::shared_ptr<Window> hold;
  const Window* cur = &w;
  bool first = true;
  while (!cur->desktop) {
    auto p = get_window(cur->parent);
    if (!p) break;
    bool clip = p->desktop || (first ? clip_siblings : (cur->style & WS_CLIPSIBLINGS) != 0);
    if (clip) subtract_siblings_above(*p, cur->hwnd, rgn);
    if (p->desktop) break;
    rgn.intersect(Region(client_rect_screen(*p)));
    if (p->rgn) {
      Region pr = *p->rgn;
      RECT o = window_rect_screen(*p);
      pr.offset(o.left, o.top);
      rgn.intersect(pr);
    }
    hold = p;
    cur = hold.get();
    first = false;
  }
  SIZE sz = qv::gdi::screen_size();
  rgn.intersect(Region(0, 0, sz.cx, sz.cy));
  return rgn;
}

void copy_screen_pixels(const Region& dest, int dx, int dy) {
  if (dest.empty() || (!dx && !dy)) return;
  qv::gdi::FrameBuffer fb = qv::gdi::screen_framebuffer();
  RECT box = dest.box();
  OffsetRect(&box, -dx, -dy);  // the sources
  RECT scr{0, 0, fb.width, fb.height};
  if (!IntersectRect(&box, &box, &scr)) return;
  int bw = box.right - box.left, bh = box.bottom - box.top;
  // The sources are read first: source and destination may overlap.
  std::vector<uint32_t> snap(static_cast<size_t>(bw) * static_cast<size_t>(bh));
  for (int y = 0; y < bh; ++y)
    memcpy(&snap[static_cast<size_t>(y) * bw], fb.bits + (box.top + y) * fb.stride + box.left * 4,
           static_cast<size_t>(bw) * 4);
  for (const RECT& r : dest.rects()) {
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, fb.height); ++y) {
      int sy = y - dy - box.top;
      if (sy < 0 || sy >= bh) continue;
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, fb.width); ++x) {
        int sx = x - dx - box.left;
        if (sx < 0 || sx >= bw) continue;
        memcpy(fb.bits + y * fb.stride + x * 4, &snap[static_cast<size_t>(sy) * bw + sx], 4);
      }
    }
  }
  mark_screen_dirty(dest.box());
}

void mark_screen_dirty(const RECT& rc) {
  if (IsRectEmpty(&rc)) return;
  RECT u;
  UnionRect(&u, &g_dirty, &rc);
  g_dirty = u;
}

void flush_presenter() {
  // Nothing shown yet: the dirty area waits for the first window's presenter.
  Presenter* p = started_presenter();
  if (!p) return;
  if (IsRectEmpty(&g_dirty)) {
    p->flush();
    return;
  }
  RECT d = g_dirty;
  g_dirty = RECT{0, 0, 0, 0};
  p->invalidate(d);
  p->flush();
}

void paint_desktop(const Region& screen_rgn) {
  auto d = get_window(desktop_hwnd());
  if (!d) return;
  Region vis = visible_region(*d, true, true, false);
  vis.intersect(screen_rgn);
  if (vis.empty()) return;
  HDC dc = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  if (!dc) return;
  qv::gdi::set_display_dc_area(dc, POINT{0, 0}, vis);
  RECT all = vis.box();
  FillRect(dc, &all, GetSysColorBrush(COLOR_BACKGROUND));
  DeleteDC(dc);
  mark_screen_dirty(all);
}

void invalidate_screen_area(const Region& screen_rgn, HWND) {
  auto d = get_window(desktop_hwnd());
  redraw_window(d, &screen_rgn, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void redraw_window(const std::shared_ptr<Window>& w, const Region* rgn, UINT flags) {
  if (!w || !visible_chain(*w)) return;
  Region whole = whole_window(*w);
  RECT cw = client_in_window(*w);
  Region target = rgn ? *rgn : ((flags & RDW_FRAME) ? whole : Region(cw));
  target.intersect(whole);
  if (w->rgn) target.intersect(*w->rgn);
  if (w->desktop) {
    if (flags & RDW_INVALIDATE) paint_desktop(target);
  } else {
    if (flags & RDW_INVALIDATE) {
      Region t = target;
      if (!(flags & RDW_FRAME)) t.intersect(cw);
      if (!t.empty()) {
        w->update.unite(t);
        if (flags & RDW_ERASE) w->erase = true;
        Region nc = t;
        Region cl(cw);
        nc.subtract(cl);
        if (!nc.empty()) w->frame = true;
      }
    }
    if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
    if (flags & RDW_VALIDATE) {
      w->update.subtract(target);
      if (flags & RDW_NOFRAME) w->frame = false;
      if (flags & RDW_NOERASE) w->erase = false;
      if (w->update.empty()) w->erase = w->frame = false;
      if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
    }
  }
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (children && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
    auto kids = w->children;
    for (HWND c : kids) {
      auto cwin = get_window(c);
      if (!cwin || !(cwin->style & WS_VISIBLE)) continue;
      Region ct = target;
      // Window coordinates of the parent to those of the child.
      ct.offset(-(cw.left + cwin->wnd.left), -(cw.top + cwin->wnd.top));
      if (w->desktop) {
        ct = target;
        ct.offset(-cwin->wnd.left, -cwin->wnd.top);
      }
      ct.intersect(whole_window(*cwin));
      if (ct.empty()) continue;
      redraw_window(cwin, &ct, (flags & ~static_cast<UINT>(RDW_UPDATENOW | RDW_ERASENOW)) | RDW_FRAME);
    }
  }
  if (flags & RDW_UPDATENOW)
    update_now(w, children);
  else if (flags & RDW_ERASENOW)
    erase_now(w, children);
}

void erase_now(const std::shared_ptr<Window>& w, bool children) {
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (!w->desktop && w->thread == current_thread_id()) {
    send_ncpaint(w);
    if (!get_window(w->hwnd)) return;
    send_erase(w, 0);
    if (!get_window(w->hwnd)) return;
  }
  if (!children) return;
  auto kids = w->children;
  for (HWND c : kids)
    if (auto cw = get_window(c)) erase_now(cw, true);
}

HWND find_paint_window(HWND filter) {
  DWORD tid = current_thread_id();
  if (filter && filter != reinterpret_cast<HWND>(-1)) {
    auto w = get_window(filter);
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (w->thread == tid && wants_paint(*w)) return filter;
    return find_paint_in(w->children, tid);
  }
  if (filter) return nullptr;
  return find_paint_in(top_level_windows(), tid);
}

void release_window_dcs(HWND hwnd) {
  for (auto it = g_dcs.begin(); it != g_dcs.end();) {
    if (it->second.hwnd == hwnd) {
      DeleteDC(qv::make_handle<HDC>(it->first));
      it = g_dcs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qv::user

using namespace qv::user;

// GetDC family ------------------------------------------------------------------------

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd) {
    HDC dc = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
    if (dc) g_dcs[qv::handle_value(dc)] = DCInfo{nullptr, false};
    return dc;
  }
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool window = flags & DCX_WINDOW;
  bool clip_children = flags & DCX_CLIPCHILDREN;
  bool clip_siblings = flags & DCX_CLIPSIBLINGS;
  bool parent_clip = flags & DCX_PARENTCLIP;
  if (flags & kUseStyle) {
    clip_children = clip_children || (w->style & WS_CLIPCHILDREN);
    clip_siblings = clip_siblings || (w->style & WS_CLIPSIBLINGS);
    parent_clip = parent_clip || ((w->cls->style & CS_PARENTDC) && !window);
  }
  Region vis;
  if (w->desktop) {
    vis = visible_region(*w, true, clip_children, false);
  } else if (parent_clip && (w->style & WS_CHILD)) {
    auto p = get_window(w->parent);
    vis = p ? visible_region(*p, true, false, (p->style & WS_CLIPSIBLINGS) != 0) : Region();
    if (!visible_chain(*w)) vis.clear();
  } else {
    vis = visible_region(*w, !window, clip_children, clip_siblings);
  }
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    Region given;
    if (qv::gdi::region_of(clip, given)) {
      if (flags & DCX_INTERSECTRGN) vis.intersect(given);
      else vis.subtract(given);
    }
  }
  if ((flags & DCX_INTERSECTUPDATE) && !w->desktop) {
    Region u = w->update;
    RECT o = window_rect_screen(*w);
    u.offset(o.left, o.top);
    vis.intersect(u);
  }
  if (locked(*w) && !(flags & DCX_LOCKWINDOWUPDATE)) vis.clear();
  RECT origin = window ? window_rect_screen(*w) : client_rect_screen(*w);
  HDC dc = nullptr;
  bool own = (w->cls->style & CS_OWNDC) && !window && !(flags & DCX_CACHE);
  POINT org{origin.left, origin.top};
  if (own && w->own_dc && qv::gdi::set_display_dc_area(w->own_dc, org, vis)) {
    dc = w->own_dc;
  } else {
    dc = qv::gdi::create_display_dc(org, nullptr);
    if (!dc) return nullptr;
    if (own) w->own_dc = dc;
    qv::gdi::set_display_dc_area(dc, org, vis);
  }
  g_dcs[qv::handle_value(dc)] = DCInfo{hwnd, own};
  return dc;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, kUseStyle); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW | kUseStyle); }

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto it = g_dcs.find(qv::handle_value(hdc));
  if (it == g_dcs.end()) return 0;
  (void)hwnd;
  if (RECT box; qv::gdi::display_dc_bounds(hdc, box)) mark_screen_dirty(box);
  else mark_screen_dirty(RECT{0, 0, qv::gdi::screen_size().cx, qv::gdi::screen_size().cy});
  if (it->second.own) return 1;
  g_dcs.erase(it);
  DeleteDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  auto it = g_dcs.find(qv::handle_value(hdc));
  if (it == g_dcs.end()) return nullptr;
  return it->second.hwnd ? it->second.hwnd : desktop_hwnd();
}

// Invalidation --------------------------------------------------------------------------

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN hrgn, UINT flags) {
  auto w = get_window(hwnd ? hwnd : desktop_hwnd());
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!visible_chain(*w)) return TRUE;
  std::optional<Region> r;
  RECT cw = w->client;
  OffsetRect(&cw, -w->wnd.left, -w->wnd.top);
  if (hrgn) {
    r.emplace();
    if (!qv::gdi::region_of(hrgn, *r)) return FALSE;
    r->offset(cw.left, cw.top);
  } else if (rc) {
    r = Region(*rc);
    r->offset(cw.left, cw.top);
  }
  if (w->desktop && !hwnd && (flags & RDW_INVALIDATE) && !r) flags |= RDW_ALLCHILDREN | RDW_FRAME;
  redraw_window(w, r ? &*r : nullptr, flags);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  if (hwnd && !get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, rc, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL erase) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, hrgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, rc, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | (rc ? 0 : RDW_NOINTERNALPAINT));
}

BOOL ValidateRgn(HWND hwnd, HRGN hrgn) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, hrgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

namespace {
Region client_update(const Window& w) {
  Region u = w.update;
  RECT cw = w.client;
  OffsetRect(&cw, -w.wnd.left, -w.wnd.top);
  u.intersect(cw);
  u.offset(-cw.left, -cw.top);
  return u;
}
}  // namespace

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Region u = client_update(*w);
  if (rc) *rc = u.empty() ? RECT{0, 0, 0, 0} : u.box();
  if (erase && !u.empty()) erase_now(w, false);
  return !u.empty();
}

int GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL erase) {
  auto w = get_window(hwnd);
  if (!w || GetObjectType(hrgn) != OBJ_REGION) {
    SetLastError(w ? ERROR_INVALID_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return ERROR;
  }
  Region u = client_update(*w);
  qv::gdi::set_region(hrgn, u);
  if (erase && !u.empty()) erase_now(w, false);
  return u.kind();
}

BOOL UpdateWindow(HWND hwnd) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

int ExcludeUpdateRgn(HDC hdc, HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) return ERROR;
  HRGN h = make_hrgn(client_update(*w));
  int r = ExtSelectClipRgn(hdc, h, RGN_DIFF);
  DeleteObject(h);
  return r;
}

// BeginPaint / EndPaint ------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto w = own_window(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  caret_begin_paint(hwnd);
  send_ncpaint(w);
  if (!get_window(hwnd)) return nullptr;
  Region u = client_update(*w);
  bool erase = w->erase;
  bool erase_failed = w->erase_failed;
  w->update.clear();
  w->erase = w->frame = w->internal_paint = w->erase_failed = false;
  RECT co = client_rect_screen(*w);
  Region su = u;
  su.offset(co.left, co.top);
  HRGN h = make_hrgn(su);
  HDC dc = GetDCEx(hwnd, h, DCX_INTERSECTRGN | kUseStyle);
  DeleteObject(h);
  ps->hdc = dc;
  ps->rcPaint = u.empty() ? RECT{0, 0, 0, 0} : u.box();
  ps->fErase = erase_failed;
  if (erase && !u.empty()) {
    LRESULT r = send_message(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, kObservedBeginPaint);
    ps->fErase = (r == 0);
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  caret_end_paint(hwnd);
  return TRUE;
}

// Scrolling ---------------------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN hrgn_update,
                   LPRECT rc_update, UINT flags) {
  auto w = own_window(hwnd);
  if (!w) return ERROR;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT src = client, clp = client;
  if (scroll) IntersectRect(&src, scroll, &client);
  if (clip) IntersectRect(&clp, clip, &client);
  RECT co = client_rect_screen(*w);
  // Screen pixels that can be moved: visible, inside the scroll and clip rectangles.
  Region vis = visible_region(*w, true, false, (w->style & WS_CLIPSIBLINGS) != 0);
  vis.offset(-co.left, -co.top);  // client coordinates
  Region from(src);
  from.intersect(clp);
  Region moved = from;
  moved.intersect(vis);
  moved.offset(dx, dy);
  moved.intersect(clp);
  moved.intersect(vis);
  if (!locked(*w) && !moved.empty() && (dx || dy)) {
    Region dest = moved;
    dest.offset(co.left, co.top);
    caret_begin_paint(hwnd);  // the caret's inverted pixels must not travel
    copy_screen_pixels(dest, dx, dy);
    caret_end_paint(hwnd);
  }
  // What was to be painted moves with the pixels.
  RECT cw = w->client;
  OffsetRect(&cw, -w->wnd.left, -w->wnd.top);
  Region upd = w->update;
  upd.offset(-cw.left, -cw.top);
  upd.intersect(from);
  if (!upd.empty()) {
    Region rest = w->update;
    Region old = upd;
    old.offset(cw.left, cw.top);
    rest.subtract(old);
    upd.offset(dx, dy);
    upd.intersect(clp);
    upd.offset(cw.left, cw.top);
    rest.unite(upd);
    w->update = rest;
  }
  Region invalid = from;
  invalid.subtract(moved);
  if (flags & SW_SCROLLCHILDREN) {
    auto kids = w->children;
    for (HWND c : kids) {
      auto k = get_window(c);
      if (!k) continue;
      RECT kr = k->wnd;
      RECT tmp;
      if (scroll && !IntersectRect(&tmp, &kr, scroll)) continue;
      SetWindowPos(c, nullptr, kr.left + dx, kr.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if (hrgn_update) qv::gdi::set_region(hrgn_update, invalid);
  if (rc_update) *rc_update = invalid.empty() ? RECT{0, 0, 0, 0} : invalid.box();
  if ((flags & SW_INVALIDATE) && !invalid.empty()) {
    Region wi = invalid;
    wi.offset(cw.left, cw.top);
    redraw_window(w, &wi, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                              ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
  }
  return invalid.kind();
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, rc, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (rc ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

// Logical coordinates of the DC. The bits of lprcScroll (default: the clip
// box) move by (dx, dy); only pixels inside lprcClip (default: lprcScroll)
// change. The update region is the part of the scroll rectangle, inside the
// clip rectangle, that the moved bits do not cover.
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN hrgn_update, LPRECT rc_update) {
  RECT box;
  if (GetClipBox(hdc, &box) == ERROR) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RECT src = scroll ? *scroll : box;
  RECT clp = clip ? *clip : src;
  RECT shifted = src;
  OffsetRect(&shifted, dx, dy);
  RECT dest{};
  IntersectRect(&dest, &shifted, &clp);
  if (!IsRectEmpty(&dest) && (dx || dy)) {
    if (!BitBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, hdc, dest.left - dx,
                dest.top - dy, SRCCOPY))
      return FALSE;
  }
  RECT area{};
  IntersectRect(&area, &src, &clp);
  Region invalid(area);
  invalid.subtract(Region(dest));
  if (hrgn_update && !qv::gdi::set_region(hrgn_update, invalid)) return FALSE;
  if (rc_update) *rc_update = invalid.empty() ? RECT{0, 0, 0, 0} : invalid.box();
  return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
  if (hwnd) {
    if (g_locked && g_locked != hwnd) return FALSE;
    if (!get_window(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    g_locked = hwnd;
    return TRUE;
  }
  HWND old = g_locked;
  g_locked = nullptr;
  if (old && IsWindow(old)) RedrawWindow(old, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}
