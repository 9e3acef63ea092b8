// Region objects.

#include <algorithm>
#include <cstring>

#include "base/winerror.h"
#include "objects.h"
#include "shapes.h"

using namespace qv::gdi;

namespace {

HRGN add_region(Region r) {
  auto o = std::make_shared<RegionObject>();
  o->rgn = std::move(r);
  return add_object<HRGN>(qv::HandleKind::Region, o);
}

std::shared_ptr<RegionObject> region_or_fail(HRGN h) {
  auto r = get_region(h);
  if (!r) SetLastError(ERROR_INVALID_HANDLE);
  return r;
}

// Bounds the rectangles one region can be made of from caller data.
constexpr DWORD kMaxRegionRects = 1u << 22;

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return add_region(Region(x1, y1, x2, y2)); }

bool qv::gdi::region_of(HRGN h, Region& out) {
  auto r = get_region(h);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  out = r->rgn;
  return true;
}

bool qv::gdi::set_region(HRGN h, const Region& rgn) {
  auto r = get_region(h);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  r->rgn = rgn;
  return true;
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  if (std::abs(long(y2) - y1) > kMaxShapeRows) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_region(round_rect_region(x1, y1, x2, y2, w, h));
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  if (std::abs(long(y2) - y1) > kMaxShapeRows) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_region(ellipse_region(x1, y1, x2, y2));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int npoly, int mode) {
  if (!pts || !counts || npoly <= 0 || (mode != ALTERNATE && mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t total = 0;
  for (int i = 0; i < npoly; ++i) {
    if (counts[i] < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    total += size_t(counts[i]);
    if (total > (1u << 20)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  Region r;
  if (!polygon_region(pts, counts, npoly, mode, r)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_region(std::move(r));
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
  if (cPoint < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  INT n = cPoint;
  return CreatePolyPolygonRgn(pptl, &n, 1, iMode);
}

HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
  if (lpx && !(lpx->eM11 == 1.0f && lpx->eM12 == 0.0f && lpx->eM21 == 0.0f && lpx->eM22 == 1.0f &&
               lpx->eDx == 0.0f && lpx->eDy == 0.0f)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (!lpData || nCount < sizeof(RGNDATAHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RGNDATAHEADER h;
  std::memcpy(&h, lpData, sizeof(h));
  if (h.dwSize < sizeof(RGNDATAHEADER) || h.dwSize > nCount || h.iType != RDH_RECTANGLES ||
      h.nCount > kMaxRegionRects || (nCount - h.dwSize) / sizeof(RECT) < h.nCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The rectangles follow the header; rcBound is not trusted.
  std::vector<RECT> rects(h.nCount);
  if (h.nCount) std::memcpy(rects.data(), reinterpret_cast<const char*>(lpData) + h.dwSize, h.nCount * sizeof(RECT));
  return add_region(Region::from_rects(rects.data(), rects.size()));
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  auto dst = region_or_fail(hrgnDst);
  auto a = region_or_fail(hrgnSrc1);
  if (!dst || !a) return ERROR;
  Region result(a->rgn);
  if (iMode == RGN_COPY) {
    dst->rgn = std::move(result);
    return dst->rgn.kind();
  }
  auto b = region_or_fail(hrgnSrc2);
  if (!b) return ERROR;
  switch (iMode) {
    case RGN_AND: result.intersect(b->rgn); break;
    case RGN_OR: result.unite(b->rgn); break;
    case RGN_XOR: result.xor_with(b->rgn); break;
    case RGN_DIFF: result.subtract(b->rgn); break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  dst->rgn = std::move(result);
  return dst->rgn.kind();
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  auto r = region_or_fail(hrgn);
  if (!r) return FALSE;
  r->rgn.set_rect(left, top, right, bottom);
  return TRUE;
}

int OffsetRgn(HRGN hrgn, int x, int y) {
  auto r = region_or_fail(hrgn);
  if (!r) return ERROR;
  r->rgn.offset(x, y);
  return r->rgn.kind();
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
  auto r = region_or_fail(hrgn);
  return r && r->rgn.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) {
  auto r = region_or_fail(hrgn);
  return r && lprect && r->rgn.intersects(*lprect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  auto a = region_or_fail(hrgn1);
  auto b = region_or_fail(hrgn2);
  if (!a || !b) return ERROR;
  return a->rgn == b->rgn ? TRUE : FALSE;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
  auto r = region_or_fail(hrgn);
  if (!r || !lprc) return ERROR;
  *lprc = r->rgn.box();
  return r->rgn.kind();
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  auto r = region_or_fail(hrgn);
  if (!r) return 0;
  auto rects = r->rgn.rects();
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!lpRgnData) return need;
  if (nCount < need) {
    SetLastError(ERROR_MORE_DATA);
    return 0;
  }
  RGNDATAHEADER h{};
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = static_cast<DWORD>(rects.size());
  h.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  h.rcBound = r->rgn.box();
  std::memcpy(lpRgnData, &h, sizeof(h));
  if (!rects.empty())
    std::memcpy(reinterpret_cast<char*>(lpRgnData) + sizeof(h), rects.data(), rects.size() * sizeof(RECT));
  return need;
}
