#pragma once
// The GDI's own functions (namespace qv::gdi): the screen framebuffer and
// the display DCs the windowing layer draws through, and PNG export.

#include <cstdint>
#include <filesystem>

#include "gdi/wingdi.h"

namespace qv::gdi {

// The screen: one 32-bit BGRA top-down framebuffer (default 1024 x 768).
// Changing the size makes a new, black framebuffer; DCs made before keep
// drawing into the old one.
bool set_screen_size(int width, int height);
SIZE screen_size();
struct FrameBuffer {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // bytes from one row to the next
};
FrameBuffer screen_framebuffer();

// A display DC whose device origin is at org (screen coordinates) and which
// draws only inside vis (screen coordinates; null = the whole screen), as a
// window DC. The region is copied. Delete it with DeleteDC. The windowing
// layer moves it with set_display_dc_area ("gdi/region.h").
HDC create_display_dc(POINT org, HRGN vis);
// Puts a DC's attributes, objects, origins and clip back to their defaults
// (a common window DC handed out again by GetDC).
BOOL reset_dc(HDC hdc);

// Writes a PNG (8-bit RGB) of the whole surface of a DC (its selected bitmap,
// the screen, a printer page), of a bitmap, or of a packed DIB given as
// header and bits. The path is a host path. FALSE with the last error on
// failure.
BOOL save_png(HDC hdc, const std::filesystem::path& path);
BOOL save_png(HBITMAP hbm, const std::filesystem::path& path);
BOOL save_png(const BITMAPINFO* bmi, const void* bits, const std::filesystem::path& path);

// The two LoadImage flags the bitmap calls below take (the windowing layer
// defines the others, with LoadImage).
#define LR_MONOCHROME 0x00000001
#define LR_CREATEDIBSECTION 0x00002000

// A bitmap from BMP data in memory: a BMP file image ("BM" header) or a
// packed DIB (header, colour table, bits, as resources hold them), read with
// bounds checks. fuLoad takes LR_CREATEDIBSECTION (a DIB section in the
// data's format; else a 32 bpp device bitmap) and LR_MONOCHROME; cx, cy
// other than 0 stretch it to that size. Null with the last error for data
// that is damaged or too large.
HBITMAP create_bitmap_from_bmp(const void* data, size_t size, UINT fuLoad, int cx = 0, int cy = 0);

// A new bitmap with the pixels of h, stretched to cx x cy when those are not
// 0: with LR_MONOCHROME monochrome, with LR_CREATEDIBSECTION a DIB section;
// else a same-size copy keeps the format, and a stretched one keeps a DIB
// section's format or a monochrome bitmap's, or is a 32 bpp device bitmap.
// Null with ERROR_INVALID_HANDLE when h is no bitmap.
HBITMAP copy_bitmap(HBITMAP h, int cx, int cy, UINT flags);

// A solid brush that DeleteObject leaves alone, as stock objects (the
// system colour brushes).
HBRUSH create_stock_brush(COLORREF color);

// The header of a width x height top-down 32-bit BI_RGB DIB, as
// CreateDIBSection and GetDIBits take it.
inline BITMAPINFO dib_info_32bpp(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

}  // namespace qv::gdi
