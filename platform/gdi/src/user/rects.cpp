// FillRect, FrameRect, InvertRect, DrawFocusRect.

#include "base/winerror.h"
#include "draw.h"
#include "objects.h"

using namespace qv::gdi;

namespace {
bool surface_rect(const DC& dc, const RECT* rc, RECT& out) {
  if (!rc) return false;
  POINT a = to_surface(dc, rc->left, rc->top), b = to_surface(dc, rc->right, rc->bottom);
  out = RECT{a.x, a.y, b.x, b.y};
  return true;
}
}  // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  auto dc = dc_from_handle(hDC);
  RECT r;
  if (!dc || !surface_rect(*dc, lprc, r)) return 0;
  bool ok;
  Pattern pat = handle_pattern(*dc, hbr, &ok);
  if (!ok) return 0;
  if (r.left < r.right && r.top < r.bottom) paint_rect(*dc, r, pat, kRopPat);
  return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  auto dc = dc_from_handle(hDC);
  RECT r;
  if (!dc || !surface_rect(*dc, lprc, r)) return 0;
  bool ok;
  Pattern pat = handle_pattern(*dc, hbr, &ok);
  if (!ok) return 0;
  if (r.left >= r.right || r.top >= r.bottom) return 1;
  Region frame(r);
  frame.subtract(Region(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  paint_region(*dc, frame, pat, kRopPat);
  return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
  auto dc = dc_from_handle(hDC);
  RECT r;
  if (!dc || !surface_rect(*dc, lprc, r)) return FALSE;
  if (r.left < r.right && r.top < r.bottom) paint_rect(*dc, r, Pattern{}, rop_index(DSTINVERT));
  return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  auto dc = dc_from_handle(hDC);
  RECT r;
  if (!dc || !surface_rect(*dc, lprc, r)) return FALSE;
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // Every other pixel of the frame inverted; drawing it twice removes it.
  const Surface& s = dc->surface();
  Pattern pat;
  pat.none = false;
  pat.w = pat.h = 2;
  uint32_t on = s.pixel_mask(), off = 0;
  pat.px = {on, off, off, on};
  pat.org_x = dc->dc_org.x;
  pat.org_y = dc->dc_org.y;
  Region frame(r);
  frame.subtract(Region(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  paint_region(*dc, frame, pat, rop_index(PATINVERT));
  return TRUE;
}
