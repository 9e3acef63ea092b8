#pragma once
// Builders of picture bytes and a drawing surface for the picture tests.

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/wingdi.h"

namespace qv::imaging::test {

using Bytes = std::vector<uint8_t>;

// Packs LZW codes least significant bit first with the widths a decoder
// uses (minimum code size minSize; widths grow as the table fills).
Bytes PackCodes(int minSize, const std::vector<int>& codes);
// Splits data into sub-blocks of at most 255 bytes and the 0 terminator.
Bytes SubBlocks(const Bytes& data, size_t piece = 255);

// A plain LZW encoding of indices that never sends a clear code after the
// first one (the table stays full at 4096 entries).
std::vector<int> LzwCodesNoClear(int minSize, const Bytes& indices);

struct GifSpec {
  int width = 1, height = 1;
  int globalBits = 0;           // 0: no global table; n: 2^n entries
  Bytes globalTable;            // rgb
  int localBits = 0;
  Bytes localTable;
  int transparent = -1;         // graphic control extension when >= 0
  bool interlaced = false;
  int minCodeSize = 8;
  Bytes lzwData;                // the packed codes (without sub-blocks)
  bool version89 = true;
};
Bytes BuildGif(const GifSpec& spec);

// Indices of the first image decoded by giflib, or empty on error.
Bytes GiflibDecode(const Bytes& gif, int* width = nullptr, int* height = nullptr);
// A GIF made by giflib's encoder.
Bytes GiflibEncode(int width, int height, int bits, const Bytes& indices, bool interlaced);

struct BmpSpec {
  int headerSize = 40;      // 12, 40, 108 or 124 (or anything, for refusals)
  bool fileHeader = true;
  int width = 1, height = 1;  // negative height: top-down
  int bpp = 8;
  DWORD compression = BI_RGB;
  std::vector<RGBQUAD> colors;  // written as triples after a core header
  DWORD clrUsed = 0;
  uint32_t masks[3] = {0, 0, 0};
  Bytes pixels;             // as stored in the file
  DWORD sizeImage = 0;
};
Bytes BuildBmp(const BmpSpec& spec);

// Deterministic pseudo-random bytes.
Bytes Noise(size_t n, uint32_t seed, int modulo = 256);

// A 32 bpp top-down DIB section in a memory DC.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bm; }
  // Takes the bitmap out of the DC (a bitmap is selected into one DC at a
  // time) so that the code under test can select it; pixels stay readable.
  HBITMAP take_out() {
    if (m_old) SelectObject(m_dc, m_old);
    m_old = nullptr;
    return m_bm;
  }
  COLORREF at(int x, int y) const;
  void set(int x, int y, COLORREF c);
  void fill(COLORREF c);
  int width() const { return m_w; }
  int height() const { return m_h; }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bm = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  int m_w, m_h;
};

}  // namespace qv::imaging::test
