// Clipping of a DC. The clip region is kept in device coordinates; the
// effective clip (DC::clip) adds the surface bounds and the visible region.

#include "base/winerror.h"
#include "objects.h"

using namespace qv::gdi;

namespace {

// The device-coordinate form of the effective clip, and its kind.
int clip_kind(DC& dc) { return dc.clip().kind(); }

// The current clip region in device coordinates, the whole surface when the
// application set none.
Region current_clip(DC& dc) {
  if (dc.clip_rgn) return *dc.clip_rgn;
  const Surface& s = dc.surface();
  return Region(-dc.dc_org.x, -dc.dc_org.y, s.width - dc.dc_org.x, s.height - dc.dc_org.y);
}

RECT device_rect(const DC& dc, int l, int t, int r, int b) {
  POINT a = dc.to_device(l, t), c = dc.to_device(r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    if (mode != RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    dc->clip_rgn.reset();
    dc->clip_changed();
    return clip_kind(*dc);
  }
  auto r = get_region(hrgn);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  Region result;
  switch (mode) {
    case RGN_COPY:
      result = r->rgn;
      break;
    case RGN_AND:
      result = current_clip(*dc);
      result.intersect(r->rgn);
      break;
    case RGN_OR:
      result = current_clip(*dc);
      result.unite(r->rgn);
      break;
    case RGN_XOR:
      result = current_clip(*dc);
      result.xor_with(r->rgn);
      break;
    case RGN_DIFF:
      result = current_clip(*dc);
      result.subtract(r->rgn);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  dc->clip_rgn = std::move(result);
  dc->clip_changed();
  return clip_kind(*dc);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return ERROR;
  Region c = current_clip(*dc);
  c.subtract(Region(device_rect(*dc, left, top, right, bottom)));
  dc->clip_rgn = std::move(c);
  dc->clip_changed();
  return clip_kind(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return ERROR;
  Region c = current_clip(*dc);
  c.intersect(device_rect(*dc, left, top, right, bottom));
  dc->clip_rgn = std::move(c);
  dc->clip_changed();
  return clip_kind(*dc);
}

int OffsetClipRgn(HDC hdc, int x, int y) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return ERROR;
  if (dc->clip_rgn) {
    dc->clip_rgn->offset(x, y);
    dc->clip_changed();
  }
  return clip_kind(*dc);
}

int GetClipBox(HDC hdc, LPRECT rc) {
  auto dc = dc_from_handle(hdc);
  if (!dc || !rc) return ERROR;
  const Region& c = dc->clip();
  RECT b = c.box();
  if (c.empty()) {
    *rc = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Surface to logical.
  int dx = -dc->dc_org.x - dc->viewport_org.x + dc->window_org.x;
  int dy = -dc->dc_org.y - dc->viewport_org.y + dc->window_org.y;
  *rc = RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
  return c.kind();
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
  auto dc = dc_from_handle(hdc);
  auto r = get_region(hrgn);
  if (!dc || !r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (!dc->clip_rgn) return 0;
  r->rgn = *dc->clip_rgn;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return -1;
  POINT p = dc->to_device(x, y);
  return dc->clip().contains(p.x + dc->dc_org.x, p.y + dc->dc_org.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  auto dc = dc_from_handle(hdc);
  if (!dc || !rc) return FALSE;
  RECT d = device_rect(*dc, rc->left, rc->top, rc->right, rc->bottom);
  d.left += dc->dc_org.x;
  d.right += dc->dc_org.x;
  d.top += dc->dc_org.y;
  d.bottom += dc->dc_org.y;
  return dc->clip().intersects(d) ? TRUE : FALSE;
}
