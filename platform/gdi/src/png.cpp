// PNG export for tests and screenshots.

#include <png.h>

#include <cstring>
#include <vector>

#include "base/winerror.h"
#include "dibinfo.h"
#include "gdi/gdi.h"
#include "objects.h"

namespace qv::gdi {

namespace {

// Each pixel goes through the surface's own colour conversion, so any depth becomes packed R, G, B
// bytes without row padding: a row 5 pixels wide takes 15 bytes.
BOOL write_png(const Surface& s, const std::filesystem::path& path) {
  if (!s.valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> rgb(size_t(s.width) * size_t(s.height) * 3);
  for (int y = 0; y < s.height; ++y) {
    uint8_t* out = rgb.data() + size_t(y) * size_t(s.width) * 3;
    for (int x = 0; x < s.width; ++x) {
      COLORREF c = s.rgb_of_pixel(s.get(x, y));
      out[3 * x] = GetRValue(c);
      out[3 * x + 1] = GetGValue(c);
      out[3 * x + 2] = GetBValue(c);
    }
  }
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(s.width);
  img.height = static_cast<png_uint_32>(s.height);
  img.format = PNG_FORMAT_RGB;
  // The stride passed here has to match the packed rows built above. On failure the image state is
  // released and the caller gets ERROR_CANTWRITE.
  if (!png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), s.width * 3, nullptr)) {
    png_image_free(&img);
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL save_png(HDC hdc, const std::filesystem::path& path) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  // Called for its effect: the target is read only afterwards, because a printer DC may have none
  // until this call makes it. It also ends the keeping of an open page as drawn.
  dc->surface();  // a printer DC's page raster
  auto keep = dc->target;
  return keep ? write_png(keep->surf, path) : FALSE;
}

BOOL save_png(HBITMAP hbm, const std::filesystem::path& path) {
  auto b = get_bitmap(hbm);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return write_png(b->surf, path);
}

BOOL save_png(const BITMAPINFO* bmi, const void* bits, const std::filesystem::path& path) {
  DibFormat f;
  if (!bits || !parse_bitmapinfo(bmi, SIZE_MAX, DIB_RGB_COLORS, nullptr, f)) return FALSE;
  // The pixels are read in place from bits, which works only for uncompressed layouts.
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  return write_png(surface_over(f, bits), path);
}

}  // namespace qv::gdi
