#include "testkit/bmpfile.h"

#include <cstdint>

namespace qv::testkit {

std::string MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t image = static_cast<uint32_t>(stride * h);
  std::string out(54 + image, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + image);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = colour(x, y);
      const size_t at = 54 + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3;
      out[at] = static_cast<char>(GetBValue(c));
      out[at + 1] = static_cast<char>(GetGValue(c));
      out[at + 2] = static_cast<char>(GetRValue(c));
    }
  return out;
}

}  // namespace qv::testkit
