// FillRect, FrameRect, InvertRect, DrawFocusRect: pattern blits of the GDI.

#include "base/winerror.h"
#include "user/usergdi.h"

namespace {

// A real brush for hbr: (HBRUSH)(COLOR_x + 1) names a system colour.
HBRUSH fill_brush(HBRUSH hbr) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hbr);
  if (v >= 1 && v <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(v - 1));
  return hbr;
}

bool is_dc(HDC hdc) {
  DWORD type = GetObjectType(hdc);
  return type == OBJ_DC || type == OBJ_MEMDC;
}

// PATCOPY of the brush over [l, r) x [t, b); the DC's own brush stays.
bool pat_fill(HDC hdc, HBRUSH brush, int l, int t, int r, int b) {
  HGDIOBJ old = SelectObject(hdc, brush);
  if (!old) return false;
  if (l < r && t < b) PatBlt(hdc, l, t, r - l, b - t, PATCOPY);
  SelectObject(hdc, old);
  return true;
}

// The 2 x 2 checker of focus rectangles: set bits on (x + y) even.
HBRUSH checker_brush() {
  static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  if (!bits) return nullptr;
  HBRUSH b = CreatePatternBrush(bits);
  DeleteObject(bits);
  return b;
}

}  // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc || !is_dc(hDC)) return 0;
  return pat_fill(hDC, fill_brush(hbr), lprc->left, lprc->top, lprc->right, lprc->bottom) ? 1 : 0;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc || !is_dc(hDC)) return 0;
  HBRUSH brush = fill_brush(hbr);
  RECT r = *lprc;
  if (r.left >= r.right || r.top >= r.bottom) return GetObjectType(brush) == OBJ_BRUSH ? 1 : 0;
  // Top and bottom rows, then the sides between them.
  bool ok = pat_fill(hDC, brush, r.left, r.top, r.right, r.top + 1) &&
            pat_fill(hDC, brush, r.left, r.bottom - 1, r.right, r.bottom) &&
            pat_fill(hDC, brush, r.left, r.top + 1, r.left + 1, r.bottom - 1) &&
            pat_fill(hDC, brush, r.right - 1, r.top + 1, r.right, r.bottom - 1);
  return ok ? 1 : 0;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
  if (!lprc || !is_dc(hDC)) return FALSE;
  const RECT& r = *lprc;
  if (r.left < r.right && r.top < r.bottom) PatBlt(hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
  return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (!lprc || !is_dc(hDC)) return FALSE;
  RECT r = *lprc;
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // Every other pixel of the frame inverted (XOR with white, the checker
  // aligned on the DC's origin); drawing it twice removes it.
  static HBRUSH checker = checker_brush();
  if (!checker) return FALSE;
  COLORREF text = SetTextColor(hDC, RGB(0, 0, 0)), back = SetBkColor(hDC, RGB(255, 255, 255));
  POINT org{};
  SetBrushOrgEx(hDC, 0, 0, &org);
  HGDIOBJ old = SelectObject(hDC, checker);
  auto band = [&](int l, int t, int rr, int b) {
    if (l < rr && t < b) PatBlt(hDC, l, t, rr - l, b - t, PATINVERT);
  };
  band(r.left, r.top, r.right, r.top + 1);
  if (r.bottom - 1 > r.top) band(r.left, r.bottom - 1, r.right, r.bottom);
  band(r.left, r.top + 1, r.left + 1, r.bottom - 1);
  if (r.right - 1 > r.left) band(r.right - 1, r.top + 1, r.right, r.bottom - 1);
  SelectObject(hDC, old);
  SetBrushOrgEx(hDC, org.x, org.y, nullptr);
  SetTextColor(hDC, text);
  SetBkColor(hDC, back);
  return TRUE;
}
