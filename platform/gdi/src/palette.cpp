// Logical palettes. The screen is true colour, so realising a palette maps
// nothing; palettes matter for PALETTEINDEX colours and DIB_PAL_COLORS.

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/winerror.h"
#include "dibinfo.h"
#include "objects.h"

using namespace qv::gdi;

namespace {
constexpr size_t kMaxPaletteEntries = 1024;

HPALETTE add_palette(std::vector<PALETTEENTRY> entries) {
  auto p = std::make_shared<Palette>();
  p->entries = std::move(entries);
  return add_object<HPALETTE>(qv::HandleKind::Palette, p);
}
}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0 ||
      plpal->palNumEntries > kMaxPaletteEntries) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_palette(std::vector<PALETTEENTRY>(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries));
}

HPALETTE CreateHalftonePalette(HDC hdc) {
  (void)hdc;
  std::vector<PALETTEENTRY> e;
  for (const RGBQUAD& q : default_color_table(8)) e.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  return add_palette(std::move(e));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  (void)bForceBkgd;
  auto dc = dc_from_handle(hdc);
  if (!dc) return nullptr;
  auto p = get_palette(hPal);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HPALETTE old = dc->palette;
  dc->palette = hPal;
  dc->palette_obj = std::move(p);
  return old;
}

UINT RealizePalette(HDC hdc) {
  if (!dc_from_handle(hdc)) return GDI_ERROR;
  return 0;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  auto p = get_palette(hpal);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!pPalEntries) return static_cast<UINT>(p->entries.size());
  if (iStart >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(cEntries, UINT(p->entries.size()) - iStart);
  std::memcpy(pPalEntries, p->entries.data() + iStart, n * sizeof(PALETTEENTRY));
  return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries) {
  auto p = get_palette(hpal);
  if (!p || !pPalEntries || p->stock) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  if (iStart >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(cEntries, UINT(p->entries.size()) - iStart);
  std::memcpy(p->entries.data() + iStart, pPalEntries, n * sizeof(PALETTEENTRY));
  return n;
}

BOOL ResizePalette(HPALETTE hpal, UINT n) {
  auto p = get_palette(hpal);
  if (!p || p->stock || n == 0 || n > kMaxPaletteEntries) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  p->entries.resize(n, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  (void)iStart;
  (void)cEntries;
  (void)pPalEntries;
  // A true-colour device has no system palette.
  dc_from_handle(hdc);
  return 0;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  auto p = get_palette(h);
  if (!p || p->entries.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  if ((color >> 24) == 0x01) {  // PALETTEINDEX: the index itself, if it exists
    UINT i = color & 0xFFFF;
    return i < p->entries.size() ? i : 0;
  }
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  long best_d = LONG_MAX;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return CLR_INVALID;
  const Surface& s = dc->surface();
  if (!s.valid()) return dc->resolve(color);
  return s.rgb_of_pixel(dc->pixel_of(color));
}
