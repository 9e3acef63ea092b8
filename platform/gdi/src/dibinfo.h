#pragma once
// Reading DIB headers (BITMAPINFOHEADER and its V4/V5 forms, and
// BITMAPCOREHEADER) and their colour tables, and decoding RLE bits. Every
// read is bounded by the bytes the caller says are there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dc.h"

namespace qv::gdi {

struct DibFormat {
  int width = 0;
  int height = 0;  // always positive
  bool top_down = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  std::vector<RGBQUAD> colors;  // bpp <= 8: (1 << bpp) entries
  uint32_t masks[3] = {0, 0, 0};
  bool has_masks = false;
  size_t header_bytes = 0;  // header, masks and colour table as stored
  size_t stride = 0;        // bytes per row (uncompressed)
  size_t image_bytes = 0;   // stride * height
  DWORD size_image = 0;     // biSizeImage as given (compressed size for RLE)
};

// Parses a BITMAPINFO of at most avail bytes. DIB_PAL_COLORS tables are
// resolved through pal (the default palette when null). False (and
// ERROR_INVALID_PARAMETER / ERROR_INVALID_DATA) for an unusable header.
bool parse_bitmapinfo(const void* bmi, size_t avail, UINT usage, const Palette* pal, DibFormat& out);

// A surface over caller bits laid out as the format says (uncompressed).
Surface surface_over(const DibFormat& f, const void* bits);

// Decodes RLE8 / RLE4 data into bottom-up rows (f.stride each, zeroed
// first) with decode_dib_rle. Fails (ERROR_INVALID_DATA) for a picture of
// more than 1024 pixels per byte of data, which no encoder produces.
bool decode_rle(const DibFormat& f, const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// The colour table of the default 8 bpp and 4 bpp formats GetDIBits gives
// for device bitmaps.
std::vector<RGBQUAD> default_color_table(int bpp);

}  // namespace qv::gdi
