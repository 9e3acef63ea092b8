// Pattern blits and region painting.

#include "base/winerror.h"
#include "draw.h"
#include "objects.h"

using namespace qv::gdi;

namespace {

// A region of the caller (logical coordinates) in surface coordinates.
Region region_to_surface(const DC& dc, const Region& r) {
  Region out(r);
  POINT o = to_surface(dc, 0, 0);
  out.offset(o.x, o.y);
  return out;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  uint8_t r = rop_index(rop);
  if (rop_uses_source(r)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT rc = rect_to_surface(*dc, x, y, x + w, y + h);
  Pattern pat;
  if (rop_uses_pattern(r)) pat = brush_pattern(*dc);
  paint_rect(*dc, rc, pat, r);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  auto dc = dc_from_handle(hdc);
  auto rg = get_region(hrgn);
  if (!dc || !rg) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ok;
  Pattern pat = handle_pattern(*dc, hbr, &ok);
  if (!ok) return FALSE;
  paint_region(*dc, region_to_surface(*dc, rg->rgn), pat, kRopPat);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
  auto dc = dc_from_handle(hdc);
  auto rg = get_region(hrgn);
  if (!dc || !rg) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  paint_region(*dc, region_to_surface(*dc, rg->rgn), brush_pattern(*dc), rop2_to_rop3(dc->rop2));
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
  auto dc = dc_from_handle(hdc);
  auto rg = get_region(hrgn);
  if (!dc || !rg) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  paint_region(*dc, region_to_surface(*dc, rg->rgn), Pattern{}, rop_index(DSTINVERT));
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  auto dc = dc_from_handle(hdc);
  auto rg = get_region(hrgn);
  if (!dc || !rg) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool ok;
  Pattern pat = handle_pattern(*dc, hbr, &ok);
  if (!ok) return FALSE;
  // The frame is the region less its erosion by a (2w-1) x (2h-1) box.
  Region eroded(rg->rgn);
  for (int d = 1; d < w; ++d) {
    Region a(rg->rgn), b(rg->rgn);
    a.offset(d, 0);
    b.offset(-d, 0);
    eroded.intersect(a);
    eroded.intersect(b);
  }
  Region e2(eroded);
  for (int d = 1; d < h; ++d) {
    Region a(eroded), b(eroded);
    a.offset(0, d);
    b.offset(0, -d);
    e2.intersect(a);
    e2.intersect(b);
  }
  {
    // One more step at each side: pixels on the region's edge belong to the frame.
    Region a(e2), b(e2), c(e2), d(e2);
    a.offset(1, 0);
    b.offset(-1, 0);
    c.offset(0, 1);
    d.offset(0, -1);
    e2.intersect(a);
    e2.intersect(b);
    e2.intersect(c);
    e2.intersect(d);
  }
  Region frame(rg->rgn);
  frame.subtract(e2);
  paint_region(*dc, region_to_surface(*dc, frame), pat, kRopPat);
  return TRUE;
}
