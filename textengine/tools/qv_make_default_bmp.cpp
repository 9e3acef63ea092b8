// Writes the default picture of the installation: a 32 x 32, 24-bit BMP that
// stands for pictures that cannot be found (a grey frame with a red cross on
// white).

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_make_default_bmp <output.bmp>\n");
    return 2;
  }
  const int w = 32, h = 32, stride = w * 3;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + stride * h);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, stride * h);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      uint8_t r = 255, g = 255, bl = 255;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) r = g = bl = 0x80;
      else if (x == y || x == w - 1 - y) { r = 0xC0; g = bl = 0; }
      b.push_back(bl);
      b.push_back(g);
      b.push_back(r);
    }
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
