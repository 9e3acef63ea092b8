#include "gdi/dibrle.h"

#include <algorithm>

namespace qv::gdi {

void decode_dib_rle(std::span<const uint8_t> data, bool four, int width, int height, size_t stride,
                    uint8_t* rows) {
  if (width <= 0 || height <= 0) return;
  // x stays within [0, width] and y within [0, height]: every step adds at
  // most 255 to one of them and is clamped at once (a pixel at x == width is
  // dropped, as any further one on that row would be).
  int x = 0, y = 0;
  const uint8_t* p = data.data();
  const uint8_t* const end = p + data.size();
  auto set = [&](uint8_t* row, uint8_t v) {
    if (four) {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | (v << 4));
    } else {
      row[x] = v;
    }
  };
  while (end - p >= 2 && y < height) {
    const uint8_t n = p[0], c = p[1];
    p += 2;
    uint8_t* row = rows + size_t(y) * stride;
    if (n) {  // a run of n pixels; RLE4 alternates the two nibbles
      const int stop = std::min(width, x + n);
      for (int k = 0; x < stop; ++k, ++x) set(row, four ? uint8_t((k & 1) ? (c & 0x0F) : (c >> 4)) : c);
      continue;
    }
    switch (c) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta: right and up
        if (end - p < 2) return;
        x = std::min(width, x + p[0]);
        y = std::min(height, y + p[1]);
        p += 2;
        break;
      default: {  // c pixels stored as they are, padded to 16 bits
        const size_t bytes = std::min(four ? (size_t(c) + 1) / 2 : size_t(c), size_t(end - p));
        const int count = int(std::min(size_t(c), four ? 2 * bytes : bytes));
        const int stop = std::min(width, x + count);
        for (int k = 0; x < stop; ++k, ++x) {
          const uint8_t b = four ? p[k / 2] : p[k];
          set(row, four ? uint8_t((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
        }
        p += std::min((bytes + 1) & ~size_t(1), size_t(end - p));
        break;
      }
    }
  }
}

}  // namespace qv::gdi
