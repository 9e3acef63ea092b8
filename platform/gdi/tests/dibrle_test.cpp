// The RLE decoder: runs, escapes and absolute runs in both depths, and
// positions that escapes push past the picture's edges.

#include "gdi/dibrle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RleCase {
  const char* name;
  bool four;
  int width, height;
  std::string data;
  std::vector<std::string> rows;  // bottom row first, one hex digit a pixel
};

// Decodes into a buffer with guard bytes on both sides and reads the pixels back.
std::vector<std::string> Decode(const RleCase& c) {
  const size_t stride = ((size_t(c.width) * (c.four ? 4 : 8) + 31) / 32) * 4;
  const size_t guard = 64;
  std::vector<uint8_t> buf(stride * size_t(c.height) + 2 * guard, 0xAB);
  std::fill(buf.begin() + guard, buf.end() - guard, 0);
  qv::gdi::decode_dib_rle({reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()}, c.four, c.width,
                          c.height, stride, buf.data() + guard);
  for (size_t i = 0; i < guard; ++i) {
    EXPECT_EQ(buf[i], 0xAB) << c.name << ": written before the rows";
    EXPECT_EQ(buf[buf.size() - 1 - i], 0xAB) << c.name << ": written after the rows";
  }
  std::vector<std::string> rows;
  for (int y = 0; y < c.height; ++y) {
    const uint8_t* row = buf.data() + guard + size_t(y) * stride;
    std::string r;
    for (int x = 0; x < c.width; ++x) {
      int v = c.four ? ((x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4) : row[x];
      r += "0123456789ABCDEF"[v & 15];
    }
    rows.push_back(r);
  }
  return rows;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += char(v);
  return s;
}

TEST(DibRleTest, RunsEscapesAndEdges) {
  const RleCase cases[] = {
      {"runs and end of line", false, 4, 2, Bytes({2, 1, 2, 2, 0, 0, 1, 3, 0, 1}), {"1122", "3000"}},
      {"run cut at the row end", false, 3, 2, Bytes({5, 7, 0, 0, 1, 1}), {"777", "100"}},
      {"absolute run padded", false, 4, 2, Bytes({0, 3, 4, 5, 6, 0, 1, 9, 0, 0, 1, 2}), {"4569", "2000"}},
      {"delta right and up", false, 4, 3, Bytes({0, 2, 2, 1, 1, 5, 0, 1}), {"0000", "0050", "0000"}},
      {"delta past the row end", false, 3, 2, Bytes({0, 2, 200, 0, 2, 4, 0, 0, 1, 6}), {"000", "600"}},
      {"delta above the top", false, 3, 2, Bytes({0, 2, 0, 255, 2, 4}), {"000", "000"}},
      {"end of bitmap", false, 2, 2, Bytes({1, 1, 0, 1, 1, 2}), {"10", "00"}},
      {"absolute run cut by the data", false, 4, 1, Bytes({0, 4, 7, 8}), {"7800"}},
      {"RLE4 runs alternate nibbles", true, 5, 1, Bytes({5, 0x12}), {"12121"}},
      {"RLE4 odd absolute run", true, 4, 2, Bytes({0, 3, 0xAB, 0xC0, 0, 0, 2, 0x33}), {"ABC0", "3300"}},
      {"RLE4 absolute run past the row end", true, 2, 2, Bytes({0, 4, 0x12, 0x34, 0, 0, 1, 0x50}), {"12", "5000"}},
      {"rows beyond the data stay zero", false, 2, 3, Bytes({2, 1}), {"11", "00", "00"}},
  };
  for (const RleCase& c : cases) {
    std::vector<std::string> want = c.rows;
    for (auto& r : want) r.resize(size_t(c.width), '0');
    EXPECT_EQ(Decode(c), want) << c.name;
  }
}

TEST(DibRleTest, EndlessDeltasStayInsideThePicture) {
  // Deltas adding up to more columns than an int can count: the position
  // stays at the row's end, and what follows the next end of line lands on
  // its row; a delta of more rows than are left ends the picture.
  std::string data(8'500'000 * 4, '\0');
  for (size_t i = 0; i < data.size(); i += 4) data[i + 1] = 2, data[i + 2] = char(255);
  data += Bytes({3, 9, 0, 0, 2, 4, 0, 2, 0, 255, 1, 8});
  EXPECT_EQ(Decode({"deltas", false, 3, 3, data, {}}), (std::vector<std::string>{"000", "440", "000"}));
}

}  // namespace
