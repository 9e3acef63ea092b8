// BMP data to bitmaps.

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/winerror.h"
#include "bmp.h"
#include "dibinfo.h"
#include "gdi/gdi.h"
#include "objects.h"
#include "raster.h"

namespace qv::gdi {

namespace {

// Copies the pixels of src into dst, converting through RGB unless the
// formats match, stretching (nearest) when the sizes differ.
void copy_pixels(const Surface& src, const Surface& dst) {
  bool same = src.bpp == dst.bpp && std::memcmp(src.masks, dst.masks, sizeof(src.masks)) == 0 &&
              (src.bpp > 8 || (src.ncolors == dst.ncolors &&
                               std::memcmp(src.colors, dst.colors, sizeof(RGBQUAD) * size_t(src.ncolors)) == 0));
  std::vector<uint32_t> in(size_t(src.width)), out(size_t(dst.width));
  std::vector<int> xmap(size_t(dst.width));
  for (int x = 0; x < dst.width; ++x)
    xmap[size_t(x)] = static_cast<int>(((2LL * x + 1) * src.width) / (2LL * dst.width));
  int last = -1;
  for (int y = 0; y < dst.height; ++y) {
    int sy = static_cast<int>(((2LL * y + 1) * src.height) / (2LL * dst.height));
    if (sy != last) {
      load_row(src, 0, sy, src.width, in.data());
      if (!same)
        for (auto& v : in) v = dst.pixel_of_rgb(src.rgb_of_pixel(v));
      last = sy;
    }
    for (int x = 0; x < dst.width; ++x) out[size_t(x)] = in[size_t(xmap[size_t(x)])];
    store_row(dst, 0, y, dst.width, out.data());
  }
}

}  // namespace

std::shared_ptr<Bitmap> convert_bitmap(const Surface& src, const DibFormat* fmt, UINT flags, int cx, int cy) {
  int w = cx > 0 ? cx : src.width, h = cy > 0 ? cy : src.height;
  std::shared_ptr<Bitmap> b;
  if (flags & LR_MONOCHROME) {
    b = (flags & LR_CREATEDIBSECTION) ? make_dib(w, h, false, 1, default_color_table(1), nullptr) : make_ddb(w, h, 1);
  } else if (flags & LR_CREATEDIBSECTION) {
    if (fmt)
      b = make_dib(w, h, fmt->top_down, fmt->bpp, fmt->colors, fmt->has_masks ? fmt->masks : nullptr);
    else
      b = make_dib(w, h, false, 32, {}, nullptr);
  } else {
    b = make_ddb(w, h, 32);
  }
  if (!b) return nullptr;
  copy_pixels(src, b->surf);
  return b;
}

}  // namespace qv::gdi

HBITMAP qv::gdi::create_bitmap_from_bmp(const void* data, size_t size, UINT fuLoad, int cx, int cy) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < 12 || cx < 0 || cy < 0 || cx > kMaxBitmapSide || cy > kMaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint8_t* info = p;
  size_t avail = size;
  size_t bits_off = 0;  // from the start of the data; 0 = after the header
  if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
    info = p + 14;
    avail = size - 14;
    bits_off = ByteReader(p, size).u32_at(10);
  }
  DibFormat f;
  if (!parse_bitmapinfo(info, avail, DIB_RGB_COLORS, nullptr, f)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  size_t header_end = size_t(info - p) + f.header_bytes;
  if (bits_off < header_end || bits_off >= size) bits_off = header_end;
  if (bits_off > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<uint8_t> decoded;
  const uint8_t* bits = p + bits_off;
  if (f.compression == BI_RLE4 || f.compression == BI_RLE8) {
    if (!decode_rle(f, bits, size - bits_off, decoded)) return nullptr;
    bits = decoded.data();
  } else if (size - bits_off < f.image_bytes) {
    SetLastError(ERROR_INVALID_DATA);  // truncated
    return nullptr;
  }
  Surface src = surface_over(f, bits);
  std::shared_ptr<Bitmap> b;
  if ((fuLoad & LR_CREATEDIBSECTION) && !(fuLoad & LR_MONOCHROME) && (cx == 0 || cx == f.width) &&
      (cy == 0 || cy == f.height)) {
    // The DIB section keeps the data's layout: one copy of the bits.
    bool rle = f.compression == BI_RLE4 || f.compression == BI_RLE8;
    b = make_dib(f.width, f.height, f.top_down, f.bpp, f.colors, f.has_masks && !rle ? f.masks : nullptr);
    if (!b) return nullptr;
    std::memcpy(b->storage.data(), bits, f.image_bytes);
  } else {
    b = convert_bitmap(src, &f, fuLoad, cx, cy);
    if (!b) return nullptr;
  }
  return add_object<HBITMAP>(qv::HandleKind::Bitmap, b);
}
