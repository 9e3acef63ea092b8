#include "imaging_test_util.h"

#include "giflib_mem.h"

#include <cstring>
#include <map>

namespace qv::imaging::test {

Bytes PackCodes(int minSize, const std::vector<int>& codes) {
  const int clear = 1 << minSize, eoi = clear + 1, first = clear + 2;
  int width = minSize + 1, limit = 1 << width, slot = first;
  bool havePrev = false;
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= uint32_t(c) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(uint8_t(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
    if (c == clear) {
      width = minSize + 1;
      limit = 1 << width;
      slot = first;
      havePrev = false;
    } else if (c == eoi) {
    } else {
      // A slot is defined from the second code on; the width grows once the
      // next free slot needs another bit (right after the first code for
      // 1-bit roots).
      if (havePrev && slot < 4096) ++slot;
      havePrev = true;
      if (slot >= limit && width < 12) {
        ++width;
        limit <<= 1;
      }
    }
  }
  if (bits > 0) out.push_back(uint8_t(acc & 0xFF));
  return out;
}

Bytes SubBlocks(const Bytes& data, size_t piece) {
  Bytes out;
  for (size_t i = 0; i < data.size(); i += piece) {
    size_t n = std::min(piece, data.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

std::vector<int> LzwCodesNoClear(int minSize, const Bytes& indices) {
  const int clear = 1 << minSize, eoi = clear + 1;
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  std::vector<int> codes{clear};
  if (indices.empty()) {
    codes.push_back(eoi);
    return codes;
  }
  int cur = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    auto it = table.find({cur, indices[i]});
    if (it != table.end()) {
      cur = it->second;
      continue;
    }
    codes.push_back(cur);
    if (next < 4096) table[{cur, indices[i]}] = next++;
    cur = indices[i];
  }
  codes.push_back(cur);
  codes.push_back(eoi);
  return codes;
}

namespace {
void Put16(Bytes& b, int v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t(v >> 8));
}
}  // namespace

Bytes BuildGif(const GifSpec& s) {
  Bytes b;
  const char* sig = s.version89 ? "GIF89a" : "GIF87a";
  b.insert(b.end(), sig, sig + 6);
  Put16(b, s.width);
  Put16(b, s.height);
  b.push_back(uint8_t(s.globalBits ? (0x80 | 0x70 | (s.globalBits - 1)) : 0));
  b.push_back(0);
  b.push_back(0);
  if (s.globalBits) {
    Bytes t = s.globalTable;
    t.resize(size_t(3) << s.globalBits, 0);
    b.insert(b.end(), t.begin(), t.end());
  }
  if (s.transparent >= 0) {
    const uint8_t gce[] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(s.transparent), 0};
    b.insert(b.end(), gce, gce + sizeof(gce));
  }
  // A comment extension on the way, skipped by readers.
  const uint8_t comment[] = {0x21, 0xFE, 3, 'a', 'b', 'c', 0};
  b.insert(b.end(), comment, comment + sizeof(comment));
  b.push_back(0x2C);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, s.width);
  Put16(b, s.height);
  uint8_t packed = 0;
  if (s.localBits) packed |= uint8_t(0x80 | (s.localBits - 1));
  if (s.interlaced) packed |= 0x40;
  b.push_back(packed);
  if (s.localBits) {
    Bytes t = s.localTable;
    t.resize(size_t(3) << s.localBits, 0);
    b.insert(b.end(), t.begin(), t.end());
  }
  b.push_back(uint8_t(s.minCodeSize));
  Bytes blocks = SubBlocks(s.lzwData);
  b.insert(b.end(), blocks.begin(), blocks.end());
  b.push_back(0x3B);
  return b;
}

Bytes GiflibDecode(const Bytes& gif, int* width, int* height) {
  GifMemReader r{&gif, 0};
  int err = 0;
  GifFileType* f = DGifOpen(&r, GifReadMem, &err);
  if (!f) return {};
  Bytes out;
  if (DGifSlurp(f) == GIF_OK && f->ImageCount > 0) {
    const SavedImage& im = f->SavedImages[0];
    int w = im.ImageDesc.Width, h = im.ImageDesc.Height;
    out.assign(im.RasterBits, im.RasterBits + size_t(w) * size_t(h));
    if (width) *width = w;
    if (height) *height = h;
  }
  DGifCloseFile(f, &err);
  return out;
}

Bytes GiflibEncode(int width, int height, int bits, const Bytes& indices, bool interlaced) {
  Bytes out;
  int err = 0;
  GifFileType* f = EGifOpen(&out, GifWriteMem, &err);
  if (!f) return {};
  int n = 1 << bits;
  ColorMapObject* map = GifMakeMapObject(n, nullptr);
  for (int i = 0; i < n; ++i) map->Colors[i] = GifColorType{uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29)};
  EGifPutScreenDesc(f, width, height, bits, 0, map);
  EGifPutImageDesc(f, 0, 0, width, height, interlaced, nullptr);
  Bytes order(indices);
  if (interlaced) {
    // giflib writes lines as given: give them in interlace order.
    order.clear();
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < height; y += step[p])
        order.insert(order.end(), indices.begin() + long(y) * width, indices.begin() + long(y + 1) * width);
  }
  for (int y = 0; y < height; ++y)
    EGifPutLine(f, const_cast<GifPixelType*>(order.data() + size_t(y) * size_t(width)), width);
  EGifCloseFile(f, &err);
  GifFreeMapObject(map);
  return out;
}

Bytes BuildBmp(const BmpSpec& s) {
  Bytes info;
  auto put32 = [](Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto put16 = [](Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  put32(info, uint32_t(s.headerSize));
  if (s.headerSize == 12) {
    put16(info, uint32_t(s.width));
    put16(info, uint32_t(s.height));
    put16(info, 1);
    put16(info, uint32_t(s.bpp));
  } else {
    put32(info, uint32_t(s.width));
    put32(info, uint32_t(s.height));
    put16(info, 1);
    put16(info, uint32_t(s.bpp));
    put32(info, s.compression);
    put32(info, s.sizeImage);
    put32(info, 0);
    put32(info, 0);
    put32(info, s.clrUsed);
    put32(info, 0);
    // The longer headers hold the masks; a 40-byte one is followed by them.
    if (s.compression == BI_BITFIELDS && s.headerSize > 40)
      for (uint32_t m : s.masks) put32(info, m);
    while (info.size() < size_t(s.headerSize)) info.push_back(0);
    if (s.compression == BI_BITFIELDS && s.headerSize <= 40)
      for (uint32_t m : s.masks) put32(info, m);
  }
  for (const RGBQUAD& q : s.colors) {
    info.push_back(q.rgbBlue);
    info.push_back(q.rgbGreen);
    info.push_back(q.rgbRed);
    if (s.headerSize != 12) info.push_back(0);
  }
  Bytes b;
  if (s.fileHeader) {
    b.push_back('B');
    b.push_back('M');
    put32(b, uint32_t(14 + info.size() + s.pixels.size()));
    put32(b, 0);
    put32(b, uint32_t(14 + info.size()));
  }
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

Bytes Noise(size_t n, uint32_t seed, int modulo) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = uint8_t(x % uint32_t(modulo));
  }
  return b;
}

Surface::Surface(int width, int height, COLORREF fill) : m_w(width), m_h(height) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(bih);
  bih.biWidth = width;
  bih.biHeight = -height;
  bih.biPlanes = 1;
  bih.biBitCount = 32;
  void* bits = nullptr;
  m_dc = CreateCompatibleDC(nullptr);
  m_bm = CreateDIBSection(m_dc, reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<uint32_t*>(bits);
  m_old = SelectObject(m_dc, m_bm);
  this->fill(fill);
}

Surface::~Surface() {
  if (m_old) SelectObject(m_dc, m_old);
  DeleteObject(m_bm);
  DeleteDC(m_dc);
}

COLORREF Surface::at(int x, int y) const {
  uint32_t v = m_bits[size_t(y) * size_t(m_w) + size_t(x)];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void Surface::set(int x, int y, COLORREF c) {
  m_bits[size_t(y) * size_t(m_w) + size_t(x)] =
      (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

void Surface::fill(COLORREF c) {
  for (int y = 0; y < m_h; ++y)
    for (int x = 0; x < m_w; ++x) set(x, y, c);
}

}  // namespace qv::imaging::test
