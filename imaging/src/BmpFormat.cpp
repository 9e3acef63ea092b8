#include "BmpFormat.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

namespace qv::imaging {

namespace {
// The version 4 and 5 info headers: the 40-byte header, then masks, colour
// space and (5) rendering intent and profile, which pictures here ignore.
constexpr uint32_t kV4HeaderSize = 108, kV5HeaderSize = 124;
}  // namespace

bool ParseBmpLayout(const uint8_t* data, size_t size, BmpLayout& out, bool versionHeaders) {
  out = BmpLayout{};
  if (!data) return false;
  ByteReader r(data, size);
  size_t hdrPos = 0;
  uint64_t offBits = 0;
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    hdrPos = 14;
    offBits = r.u32_at(10);
  }
  if (size < hdrPos + 4) return false;
  uint32_t hdrSize = r.u32_at(hdrPos);
  int64_t width = 0, height = 0;
  uint32_t clrUsed = 0;
  if (hdrSize == sizeof(BITMAPCOREHEADER)) {
    if (size < hdrPos + 12) return false;
    out.core = true;
    width = r.u16_at(hdrPos + 4);
    height = r.u16_at(hdrPos + 6);
    out.bpp = r.u16_at(hdrPos + 10);
    out.compression = BI_RGB;
    out.tableEntrySize = 3;
  } else if (hdrSize == sizeof(BITMAPINFOHEADER) ||
             (versionHeaders && (hdrSize == kV4HeaderSize || hdrSize == kV5HeaderSize))) {
    if (size < hdrPos + hdrSize) return false;
    width = int32_t(r.u32_at(hdrPos + 4));
    height = int32_t(r.u32_at(hdrPos + 8));
    out.bpp = r.u16_at(hdrPos + 14);
    out.compression = r.u32_at(hdrPos + 16);
    clrUsed = r.u32_at(hdrPos + 32);
    out.clrImportant = r.u32_at(hdrPos + 36);
  } else {
    return false;
  }
  if (height < 0) {
    out.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  out.width = int(width);
  out.height = int(height);
  switch (out.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  switch (out.compression) {
    case BI_RGB: break;
    case BI_BITFIELDS: if (out.bpp != 16 && out.bpp != 32) return false; break;
    case BI_RLE8: if (out.bpp != 8 || out.topDown) return false; break;
    case BI_RLE4: if (out.bpp != 4 || out.topDown) return false; break;
    default: return false;
  }
  out.stride = ((uint64_t(out.width) * out.bpp + 31) / 32) * 4;
  out.imageSize = out.stride * uint64_t(out.height);
  if (out.imageSize > kMaxPictureStore) return false;

  size_t pos = hdrPos + hdrSize;
  if (out.compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header; the longer ones hold them.
    const bool after = hdrSize == sizeof(BITMAPINFOHEADER);
    const size_t at = after ? pos : hdrPos + 40;
    if (size < at + 12) return false;
    for (int i = 0; i < 3; ++i) out.masks[i] = r.u32_at(at + 4 * size_t(i));
    out.hasMasks = true;
    if (after) pos += 12;
  }
  // The colour count never exceeds what the bit count can address, nor 256.
  uint32_t maxColors = out.bpp <= 8 ? (1u << out.bpp) : 256u;
  uint32_t colors = clrUsed ? clrUsed : (out.bpp <= 8 ? (1u << out.bpp) : 0u);
  out.colors = int(std::min(colors, maxColors));
  out.tableOffset = pos;
  size_t tableBytes = size_t(out.colors) * out.tableEntrySize;
  if (size < pos + tableBytes) return false;

  if (offBits) {
    if (offBits < hdrPos + hdrSize) return false;  // rows inside the header
    if (offBits > size) return false;
    out.bitsOffset = size_t(offBits);
  } else {
    out.bitsOffset = pos + tableBytes;
  }
  out.bitsAvailable = size - out.bitsOffset;
  if (out.compression == BI_RLE4 || out.compression == BI_RLE8) {
    uint32_t given = out.core ? 0 : r.u32_at(hdrPos + 20);
    out.compressedSize = given && given <= out.bitsAvailable ? given : out.bitsAvailable;
    if (out.compressedSize == 0) return false;
    // Expansion is bounded by what the data can describe.
    if (out.imageSize > uint64_t(out.compressedSize) * 4096 + (1u << 20)) return false;
  } else if (out.imageSize > out.bitsAvailable) {
    return false;  // rows beyond the end of the data
  }
  return true;
}

void ReadBmpColors(const uint8_t* data, const BmpLayout& l, RGBQUAD* out) {
  for (int i = 0; i < l.colors; ++i) {
    const uint8_t* e = data + l.tableOffset + size_t(i) * l.tableEntrySize;
    out[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
}

}  // namespace qv::imaging
