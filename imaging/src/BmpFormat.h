#pragma once
// The layout of a BMP file image or bare DIB in memory, checked against the
// data: header kind and sizes, colour table, masks and where the rows are.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/wingdi.h"

namespace qv::imaging {

// Sides and store sizes beyond these are refused.
constexpr int kMaxPictureSide = 32767;
constexpr uint64_t kMaxPictureStore = 256u << 20;

struct BmpLayout {
  bool core = false;      // 12-byte BITMAPCOREHEADER
  int width = 0;
  int height = 0;         // always positive
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD clrImportant = 0;
  int colors = 0;         // table entries used (at most 256)
  size_t tableOffset = 0;
  size_t tableEntrySize = 4;
  bool hasMasks = false;
  uint32_t masks[3] = {0, 0, 0};
  size_t bitsOffset = 0;
  size_t bitsAvailable = 0;  // bytes from bitsOffset to the end of the data
  size_t compressedSize = 0; // RLE: bytes of compressed data to decode
  uint64_t stride = 0;
  uint64_t imageSize = 0;    // stride * height, uncompressed
};

// False for data that is not a readable BMP (header size other than 12 or
// 40, or 108 and 124 too when versionHeaders, bad sizes, bit counts or
// compressions, a table or rows beyond the data). The version 4 and 5
// headers begin with the 40-byte one and hold the bitfield masks.
bool ParseBmpLayout(const uint8_t* data, size_t size, BmpLayout& out, bool versionHeaders);

// The colour table as RGBQUADs.
void ReadBmpColors(const uint8_t* data, const BmpLayout& l, RGBQUAD* out);

}  // namespace qv::imaging
