#pragma once
// Handle tables of the raster part and lookups of its objects.

#include <memory>

#include "dc.h"

namespace qv::gdi {

qv::HandleTable& table(qv::HandleKind kind);

template <class T>
std::shared_ptr<T> lookup(qv::HandleKind kind, const void* h) {
  return table(kind).get_as<T>(qv::handle_value(h));
}
inline std::shared_ptr<Bitmap> get_bitmap(HBITMAP h) { return lookup<Bitmap>(qv::HandleKind::Bitmap, h); }
inline std::shared_ptr<Brush> get_brush(HBRUSH h) { return lookup<Brush>(qv::HandleKind::Brush, h); }
inline std::shared_ptr<Pen> get_pen(HPEN h) { return lookup<Pen>(qv::HandleKind::Pen, h); }
inline std::shared_ptr<Palette> get_palette(HPALETTE h) { return lookup<Palette>(qv::HandleKind::Palette, h); }
inline std::shared_ptr<RegionObject> get_region(HRGN h) {
  return lookup<RegionObject>(qv::HandleKind::Region, h);
}

// Adds an object to its table; null (and ERROR_NOT_ENOUGH_MEMORY) when full.
template <class H>
H add_object(qv::HandleKind kind, std::shared_ptr<qv::HandleObject> obj) {
  uint32_t v = table(kind).add(std::move(obj));
  return qv::make_handle<H>(v);
}

// The stock objects DCs start with.
std::shared_ptr<Palette> default_palette();
HPALETTE default_palette_handle();
HBITMAP default_bitmap_handle();
std::shared_ptr<Bitmap> default_bitmap();

// Bitmaps. Sizes are bounded (kMaxBitmapBytes, kMaxBitmapSide); beyond
// them creation fails with ERROR_NOT_ENOUGH_MEMORY / ERROR_INVALID_PARAMETER.
constexpr int kMaxBitmapSide = 1 << 16;
constexpr size_t kMaxBitmapBytes = size_t{256} << 20;
// Bytes per row of a DIB (DWORD-aligned) or of a device bitmap (WORD-aligned).
size_t dib_stride(int width, int bpp);
size_t ddb_stride(int width, int bpp);
// A device-dependent bitmap (1 or 32 bpp), every byte `fill` (0: black);
// null on failure (last error set).
std::shared_ptr<Bitmap> make_ddb(int width, int height, int bpp, uint8_t fill = 0);
// A DIB section; colors has the colour table for bpp <= 8, masks the
// bitfields for 16/32 bpp (null for the BI_RGB defaults).
std::shared_ptr<Bitmap> make_dib(int width, int height, bool top_down, int bpp,
                                 const std::vector<RGBQUAD>& colors, const uint32_t* masks);
// A deep copy (pixels, colour table, format).
std::shared_ptr<Bitmap> clone_bitmap(const Bitmap& b);

// The black-and-white colour table of monochrome device bitmaps.
inline constexpr RGBQUAD kMonoColors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

}  // namespace qv::gdi

namespace qv::gdi {
// DC bookkeeping shared by the kinds of DC.
void init_dc_defaults(DC& dc);
HDC register_dc(const std::shared_ptr<DC>& dc);
}  // namespace qv::gdi
