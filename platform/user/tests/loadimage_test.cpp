// LoadImage of BMP files (formats, sizes, damaged files) and system bitmaps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "user/usergdi.h"

namespace {

void put16(std::string& s, size_t at, uint16_t v) { memcpy(&s[at], &v, 2); }
void put32(std::string& s, size_t at, uint32_t v) { memcpy(&s[at], &v, 4); }

// A BMP file: file header, BITMAPINFOHEADER (or a core header), table, bits.
std::string bmp(int w, int h, int bpp, const std::vector<RGBQUAD>& table, const std::string& bits,
                DWORD compression = BI_RGB, const std::vector<uint32_t>& masks = {}, bool core = false) {
  size_t hdr = core ? 12 : 40;
  size_t table_bytes = table.size() * (core ? 3 : 4) + masks.size() * 4;
  std::string s(14 + hdr + table_bytes, '\0');
  s[0] = 'B';
  s[1] = 'M';
  put32(s, 10, uint32_t(14 + hdr + table_bytes));
  put32(s, 14, uint32_t(hdr));
  if (core) {
    put16(s, 18, uint16_t(w));
    put16(s, 20, uint16_t(h));
    put16(s, 22, 1);
    put16(s, 24, uint16_t(bpp));
  } else {
    put32(s, 18, uint32_t(w));
    put32(s, 22, uint32_t(h));
    put16(s, 26, 1);
    put16(s, 28, uint16_t(bpp));
    put32(s, 30, compression);
    put32(s, 34, uint32_t(bits.size()));
    put32(s, 46, uint32_t(table.size()));
  }
  size_t at = 14 + hdr;
  for (uint32_t m : masks) {
    put32(s, at, m);
    at += 4;
  }
  for (const RGBQUAD& q : table) {
    s[at++] = char(q.rgbBlue);
    s[at++] = char(q.rgbGreen);
    s[at++] = char(q.rgbRed);
    if (!core) s[at++] = 0;
  }
  s += bits;
  put32(s, 2, uint32_t(s.size()));
  return s;
}

class LoadImageTest : public ::testing::Test {
 protected:
  HBITMAP load(const std::string& data, UINT flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION, int cx = 0,
               int cy = 0) {
    prefix_.write("C:\\img\\t.bmp", data);
    return static_cast<HBITMAP>(LoadImage(nullptr, "C:\\img\\t.bmp", IMAGE_BITMAP, cx, cy, flags));
  }
  COLORREF pixel(HBITMAP b, int x, int y) {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    return c;
  }
  qv::ScopedTestPrefix prefix_;
};

const RGBQUAD kRed{0, 0, 255, 0}, kGreen{0, 255, 0, 0}, kBlue{255, 0, 0, 0}, kWhite{255, 255, 255, 0};

TEST_F(LoadImageTest, TwentyFourBitBottomUp) {
  // 2 x 2; rows of 6 bytes padded to 8; the bottom row first.
  std::string bits("\x00\x00\xFF\x00\xFF\x00\0\0\xFF\x00\x00\xFF\xFF\xFF\0\0", 16);
  HBITMAP b = load(bmp(2, 2, 24, {}, bits));
  ASSERT_NE(b, nullptr);
  DIBSECTION ds;
  ASSERT_EQ(GetObject(b, sizeof(ds), &ds), int(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(ds.dsBm.bmWidth, 2);
  EXPECT_EQ(pixel(b, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(pixel(b, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(pixel(b, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(pixel(b, 1, 0), RGB(255, 255, 255));
  DeleteObject(b);
}

TEST_F(LoadImageTest, PaletteFormatsAndCoreHeader) {
  // 8 bpp, 3 x 1, indices 2 1 0.
  HBITMAP b = load(bmp(3, 1, 8, {kRed, kGreen, kBlue}, std::string("\x02\x01\x00\x00", 4)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(pixel(b, 2, 0), RGB(255, 0, 0));
  DeleteObject(b);
  // 1 bpp, 3 x 1: 1 0 1.
  b = load(bmp(3, 1, 1, {kRed, kWhite}, std::string("\xA0\0\0\0", 4)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixel(b, 1, 0), RGB(255, 0, 0));
  DeleteObject(b);
  // 4 bpp with a 12-byte core header and its full RGBTRIPLE table.
  std::vector<RGBQUAD> sixteen(16, kWhite);
  sixteen[0] = kRed;
  sixteen[1] = kGreen;
  b = load(bmp(2, 1, 4, sixteen, std::string("\x10\0\0\0", 4), BI_RGB, {}, true));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(pixel(b, 1, 0), RGB(255, 0, 0));
  DeleteObject(b);
}

TEST_F(LoadImageTest, RunLengthEncoded) {
  // RLE8, 4 x 2: bottom row "3 x index1, then absolute 1 pixel index 2";
  // top row: end of line straight away (index 0), end of bitmap.
  std::string rle("\x03\x01\x00\x03\x02\x02\x02\x00\x00\x00\x00\x00\x00\x01", 14);
  HBITMAP b = load(bmp(4, 2, 8, {kRed, kGreen, kBlue}, rle, BI_RLE8));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 1), RGB(0, 255, 0));
  EXPECT_EQ(pixel(b, 2, 1), RGB(0, 255, 0));
  EXPECT_EQ(pixel(b, 3, 1), RGB(0, 0, 255));
  EXPECT_EQ(pixel(b, 0, 0), RGB(255, 0, 0));
  DeleteObject(b);
  // RLE4: a run of 4 alternating 1, 2.
  b = load(bmp(4, 1, 4, {kRed, kGreen, kBlue}, std::string("\x04\x12\x00\x01", 4), BI_RLE4));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(pixel(b, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(pixel(b, 2, 0), RGB(0, 255, 0));
  DeleteObject(b);
}

TEST_F(LoadImageTest, BitfieldsTopDownAndDeviceBitmap) {
  // 16 bpp 565, top-down (negative height): red then green.
  std::string s = bmp(2, 1, 16, {}, std::string("\x00\xF8\xE0\x07", 4), BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  put32(s, 22, uint32_t(-1));
  HBITMAP b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel(b, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(pixel(b, 1, 0), RGB(0, 255, 0));
  DeleteObject(b);
  // Without LR_CREATEDIBSECTION: a 32 bpp device bitmap.
  b = load(s, LR_LOADFROMFILE);
  ASSERT_NE(b, nullptr);
  BITMAP bm;
  GetObject(b, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(pixel(b, 1, 0), RGB(0, 255, 0));
  DeleteObject(b);
  // Stretched to a requested size.
  b = load(s, LR_LOADFROMFILE | LR_CREATEDIBSECTION, 4, 3);
  ASSERT_NE(b, nullptr);
  GetObject(b, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(pixel(b, 3, 2), RGB(0, 255, 0));
  DeleteObject(b);
}

TEST_F(LoadImageTest, DamagedFilesFailCleanly) {
  std::string good = bmp(2, 2, 24, {}, std::string(16, '\x7F'));
  std::vector<std::string> bad;
  bad.push_back("");
  bad.push_back("BM");
  bad.push_back(good.substr(0, good.size() - 1));  // truncated bits
  bad.push_back(good.substr(0, 30));              // truncated header
  std::string s = good;
  put32(s, 14, 41);  // unknown header size shorter than the data needs
  s.resize(14 + 41);
  bad.push_back(s);
  s = good;
  put32(s, 18, 30000);  // huge width, tiny file
  put32(s, 22, 30000);
  bad.push_back(s);
  s = good;
  put32(s, 18, uint32_t(-5));  // negative width
  bad.push_back(s);
  s = good;
  put16(s, 28, 13);  // bit count
  bad.push_back(s);
  s = good;
  put32(s, 30, BI_RLE8);  // RLE with 24 bpp
  bad.push_back(s);
  s = bmp(2, 2, 8, {kRed}, std::string(8, '\0'));
  put32(s, 46, 100000);  // colour count beyond the file
  bad.push_back(s);
  s = good;
  s[0] = 'X';  // not a BMP
  bad.push_back(s);
  for (size_t i = 0; i < bad.size(); ++i) {
    SetLastError(0);
    EXPECT_EQ(load(bad[i]), nullptr) << i;
    EXPECT_NE(GetLastError(), 0u) << i;
  }
  // Garbage RLE data decodes as far as it is valid.
  std::string rle = bmp(4, 4, 8, {kRed, kGreen}, std::string("\x00\x02\xFF\xFF\x05\x01\x00\x07\x01", 9), BI_RLE8);
  HBITMAP b = load(rle);
  EXPECT_NE(b, nullptr);
  DeleteObject(b);
}

TEST_F(LoadImageTest, RleDeltasPastTheRowEndStayInsideThePicture) {
  // 8.5M delta escapes of 255 columns on the bottom row (more than an int
  // can count), a run there, an end of line, two pixels of index 1 on top.
  std::string rle(8'500'000 * 4, '\0');
  for (size_t i = 0; i < rle.size(); i += 4) rle[i + 1] = 2, rle[i + 2] = char(255);
  rle.append("\x04\x01\x00\x00\x02\x01\x00\x01", 8);
  HBITMAP b = load(bmp(4, 2, 8, {kRed, kGreen}, rle, BI_RLE8));
  ASSERT_NE(b, nullptr);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(pixel(b, x, 1), RGB(255, 0, 0)) << x;
    EXPECT_EQ(pixel(b, x, 0), x < 2 ? RGB(0, 255, 0) : RGB(255, 0, 0)) << x;
  }
  DeleteObject(b);
}

TEST_F(LoadImageTest, MissingFileAndUnsupportedRequests) {
  SetLastError(0);
  EXPECT_EQ(LoadImage(nullptr, "C:\\img\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(LoadImage(nullptr, "C:\\img\\none.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

TEST(SystemBitmapTest, CheckMarkAndMenuArrowAreMonochrome) {
  for (int obm : {OBM_CHECK, OBM_MNARROW}) {
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(obm));
    ASSERT_NE(b, nullptr) << obm;
    BITMAP bm;
    GetObject(b, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 13);
    // Blitted onto colour, the mark takes the text colour, the rest the background.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    int marks = 0;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) marks += GetPixel(mem, x, y) == RGB(0, 0, 0);
    EXPECT_GT(marks, 5);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
  }
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST(BmpMemoryTest, PackedDibWithoutFileHeader) {
  std::string s = bmp(1, 1, 32, {}, std::string("\x11\x22\x33\x00", 4)).substr(14);
  HBITMAP b = qv::gdi::create_bitmap_from_bmp(s.data(), s.size(), LR_CREATEDIBSECTION);
  ASSERT_NE(b, nullptr);
  DIBSECTION ds;
  GetObject(b, sizeof(ds), &ds);
  EXPECT_EQ(*static_cast<uint32_t*>(ds.dsBm.bmBits), 0x00332211u);
  DeleteObject(b);
}

}  // namespace
