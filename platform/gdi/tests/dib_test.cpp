// Bitmaps and DIBs: formats round-tripped through GetDIBits and
// SetDIBitsToDevice, DIB_PAL_COLORS, header completion, size limits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/wingdi.h"
#include "gdi_test_util.h"

using qv::gdi::test::BitmapInfo256;
using qv::gdi::test::TestDC;

namespace {

// Colours every format below can hold exactly.
const COLORREF kColors[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};

BitmapInfo256 info(int w, int h, int bpp, DWORD compression = BI_RGB) {
  BitmapInfo256 bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = WORD(bpp);
  bi.bmiHeader.biCompression = compression;
  if (bpp <= 8) {
    // Black, white, red, blue, then greys.
    for (int i = 0; i < (1 << bpp); ++i) bi.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    bi.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    bi.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    if (bpp > 1) {
      bi.bmiColors[2] = RGBQUAD{0, 0, 255, 0};
      bi.bmiColors[3] = RGBQUAD{255, 0, 0, 0};
    }
  }
  return bi;
}

struct FormatCase {
  int bpp;
  bool top_down;
};

class DibFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DibFormatTest, RoundTripThroughGetDIBitsAndSetDIBitsToDevice) {
  const auto [bpp, top_down] = GetParam();
  const int w = 7, h = 5;
  int ncol = bpp == 1 ? 2 : 4;
  BitmapInfo256 bi = info(w, top_down ? -h : h, bpp);
  HDC mem = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(dib, sizeof(ds), &ds), int(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, ((w * bpp + 31) / 32) * 4);
  EXPECT_EQ(ds.dsBm.bmHeight, h);
  EXPECT_EQ(ds.dsBmih.biHeight, top_down ? -h : h);
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  HGDIOBJ old = SelectObject(mem, dib);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(mem, x, y, kColors[(x + 2 * y) % ncol]);
  // The bits are where the orientation says: the first row in memory is
  // the top row for top-down DIBs, the bottom row otherwise.
  const size_t stride = size_t(ds.dsBm.bmWidthBytes);
  std::vector<uint8_t> first(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + stride);
  SelectObject(mem, old);

  // GetDIBits to 32 bpp top-down.
  BitmapInfo256 out = info(w, -h, 32);
  std::vector<uint32_t> px(size_t(w * h));
  ASSERT_EQ(GetDIBits(mem, dib, 0, UINT(h), px.data(), out.get(), DIB_RGB_COLORS), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = kColors[(x + 2 * y) % ncol];
      uint32_t expect = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
      EXPECT_EQ(px[size_t(y * w + x)] & 0xFFFFFF, expect) << x << "," << y;
    }
  int first_row = top_down ? 0 : h - 1;
  // Compare the memory row with a re-read of that picture row in the DIB's own format.
  BitmapInfo256 own = info(w, top_down ? -h : h, bpp);
  std::vector<uint8_t> again(stride * size_t(h));
  ASSERT_EQ(GetDIBits(mem, dib, 0, UINT(h), again.data(), own.get(), DIB_RGB_COLORS), h);
  EXPECT_EQ(0, memcmp(again.data(), first.data(), stride)) << "first row in memory is picture row " << first_row;

  // Back onto a device through SetDIBitsToDevice.
  TestDC dst(w, h, RGB(1, 2, 3));
  EXPECT_EQ(SetDIBitsToDevice(dst.dc(), 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), again.data(), own.get(),
                              DIB_RGB_COLORS),
            h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(dst.at(x, y), kColors[(x + 2 * y) % ncol]) << x << "," << y;
  DeleteObject(dib);
  DeleteDC(mem);
}

INSTANTIATE_TEST_SUITE_P(All, DibFormatTest,
                         ::testing::Values(FormatCase{1, false}, FormatCase{1, true}, FormatCase{4, false},
                                           FormatCase{4, true}, FormatCase{8, false}, FormatCase{8, true},
                                           FormatCase{16, false}, FormatCase{16, true}, FormatCase{24, false},
                                           FormatCase{24, true}, FormatCase{32, false}, FormatCase{32, true}),
                         [](const auto& i) {
                           return std::to_string(i.param.bpp) + (i.param.top_down ? "_topdown" : "_bottomup");
                         });

TEST(DibTest, HeaderCompletionWithNullBits) {
  TestDC d(10, 3);
  BitmapInfo256 bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(d.dc(), d.bitmap(), 0, 3, nullptr, bi.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biWidth, 10);
  EXPECT_EQ(bi.bmiHeader.biHeight, 3);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 120u);
  // With a bit count: the size of that format and its colour table.
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biSizeImage = 0;
  EXPECT_NE(GetDIBits(d.dc(), d.bitmap(), 0, 3, nullptr, bi.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 32u * 3);
  bi.bmiHeader.biBitCount = 1;
  EXPECT_NE(GetDIBits(d.dc(), d.bitmap(), 0, 3, nullptr, bi.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiColors[1].rgbRed, 255);
}

// GetDIBits writes every byte of its rows, so a caller's buffer need not be
// cleared: the padding and the unused bits of a last byte come out 0.
TEST(DibTest, GetDIBitsWritesWholeRows) {
  TestDC d(7, 2, RGB(255, 255, 255));
  for (int x = 0; x < 7; ++x) SetPixel(d.dc(), x, 0, RGB(10 * x, 100 + x, 200 - x));
  SetPixel(d.dc(), 6, 1, RGB(0, 0, 0));
  {
    BitmapInfo256 bi = info(7, -2, 24);
    std::vector<uint8_t> bits(2 * 24, 0xAA);  // 21 bytes of pixels, 3 of padding a row
    ASSERT_EQ(GetDIBits(d.dc(), d.bitmap(), 0, 2, bits.data(), bi.get(), DIB_RGB_COLORS), 2);
    for (int x = 0; x < 7; ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(bits[size_t(x) * 3], 200 - x);  // blue, green, red
      EXPECT_EQ(bits[size_t(x) * 3 + 1], 100 + x);
      EXPECT_EQ(bits[size_t(x) * 3 + 2], 10 * x);
    }
    for (size_t i : {21, 22, 23, 45, 46, 47}) EXPECT_EQ(bits[i], 0) << i;
    EXPECT_EQ(bits[24 + 18], 0);  // the black pixel of the second row
  }
  {
    BitmapInfo256 bi = info(7, -2, 1);
    std::vector<uint8_t> bits(2 * 4, 0xAA);
    ASSERT_EQ(GetDIBits(d.dc(), d.bitmap(), 0, 2, bits.data(), bi.get(), DIB_RGB_COLORS), 2);
    // Second row: six white pixels and a black one, the eighth bit unused.
    EXPECT_EQ(bits[4], 0xFC);
    EXPECT_EQ(bits[5], 0);
    EXPECT_EQ(bits[6], 0);
  }
}

TEST(DibTest, BottomUpScanLinesCountFromTheBottom) {
  TestDC d(1, 4);
  for (int y = 0; y < 4; ++y) SetPixel(d.dc(), 0, y, RGB(y * 10, 0, 0));
  BitmapInfo256 bi = info(1, 4, 32);
  uint32_t px[2] = {};
  // Lines 1 and 2 counted from the bottom: picture rows 2 and 1.
  EXPECT_EQ(GetDIBits(d.dc(), d.bitmap(), 1, 2, px, bi.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[0], 20u << 16);
  EXPECT_EQ(px[1], 10u << 16);
}

TEST(DibTest, PalColorsGoThroughTheSelectedPalette) {
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[2];
  } pal{};
  pal.lp.palVersion = 0x300;
  pal.lp.palNumEntries = 3;
  PALETTEENTRY* e = pal.lp.palPalEntry;
  e[0] = PALETTEENTRY{10, 20, 30, 0};
  e[1] = PALETTEENTRY{40, 50, 60, 0};
  e[2] = PALETTEENTRY{70, 80, 90, 0};
  HPALETTE hp = CreatePalette(&pal.lp);
  ASSERT_NE(hp, nullptr);
  TestDC dst(3, 1);
  SelectPalette(dst.dc(), hp, FALSE);
  RealizePalette(dst.dc());
  // An 8 bpp DIB whose table holds palette indices 2, 0, 1.
  struct {
    BITMAPINFOHEADER h;
    WORD idx[3];
  } bi{};
  bi.h.biSize = sizeof(BITMAPINFOHEADER);
  bi.h.biWidth = 3;
  bi.h.biHeight = 1;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 8;
  bi.h.biClrUsed = 3;
  bi.idx[0] = 2;
  bi.idx[1] = 0;
  bi.idx[2] = 1;
  uint8_t bits[4] = {0, 1, 2, 0};
  EXPECT_EQ(StretchDIBits(dst.dc(), 0, 0, 3, 1, 0, 0, 3, 1, bits, reinterpret_cast<BITMAPINFO*>(&bi),
                          DIB_PAL_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(dst.at(0, 0), RGB(70, 80, 90));
  EXPECT_EQ(dst.at(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.at(2, 0), RGB(40, 50, 60));
  // A DIB section made with DIB_PAL_COLORS takes the colours at creation.
  void* p = nullptr;
  HBITMAP dib = CreateDIBSection(dst.dc(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_PAL_COLORS, &p, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  static_cast<uint8_t*>(p)[0] = 1;
  HDC mem = CreateCompatibleDC(dst.dc());
  HGDIOBJ old = SelectObject(mem, dib);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(10, 20, 30));
  RGBQUAD table[3];
  EXPECT_EQ(GetDIBColorTable(mem, 0, 3, table), 3u);
  EXPECT_EQ(table[0].rgbRed, 70);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  SelectPalette(dst.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(hp);
}

TEST(DibTest, StretchDIBitsBottomUpSourceRectangle) {
  // 1 x 4 bottom-up: memory rows are picture rows 3, 2, 1, 0.
  BitmapInfo256 bi = info(1, 4, 32);
  uint32_t bits[4] = {0x000003, 0x000002, 0x000001, 0x000000};
  TestDC dst(1, 2, RGB(9, 9, 9));
  // ySrc counts from the bottom: rows 1..2 from the bottom = picture rows 1..2.
  StretchDIBits(dst.dc(), 0, 0, 1, 2, 0, 1, 1, 2, bits, bi.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.raw(0, 0), 1u);
  EXPECT_EQ(dst.raw(0, 1), 2u);
}

TEST(DibTest, SetDIBitsAndCreateDIBitmap) {
  BitmapInfo256 bi = info(2, 2, 24);
  uint8_t bits[16] = {0, 0, 255, 255, 0, 0, 0, 0,   // bottom row: red, blue
                      0, 255, 0, 255, 255, 255, 0, 0};  // top row: green, white
  TestDC screen_like(1, 1);
  HBITMAP ddb = CreateDIBitmap(screen_like.dc(), &bi.bmiHeader, CBM_INIT, bits, bi.get(), DIB_RGB_COLORS);
  ASSERT_NE(ddb, nullptr);
  BITMAP bm;
  GetObject(ddb, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmBits, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, ddb);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 0, 255));
  SelectObject(mem, old);
  // Into a fresh memory DC (1 x 1 monochrome bitmap) CreateDIBitmap makes a
  // monochrome bitmap.
  HBITMAP mono = CreateDIBitmap(mem, &bi.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  GetObject(mono, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(mono);
  DeleteObject(ddb);
  DeleteDC(mem);
}

TEST(DibTest, BitmapBitsOfDeviceBitmaps) {
  const uint8_t rows[4] = {0xA5, 0x00, 0x5A, 0x00};  // 8 x 2, rows WORD-aligned
  HBITMAP b = CreateBitmap(8, 2, 1, 1, rows);
  BITMAP bm;
  ASSERT_EQ(GetObject(b, sizeof(bm), &bm), int(sizeof(bm)));
  EXPECT_EQ(bm.bmWidthBytes, 2);
  uint8_t back[4] = {};
  EXPECT_EQ(GetBitmapBits(b, 4, back), 4);
  EXPECT_EQ(0, memcmp(back, rows, 4));
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, b);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  const uint8_t zero[4] = {};
  EXPECT_EQ(SetBitmapBits(b, 4, zero), 4);
  GetBitmapBits(b, 4, back);
  EXPECT_EQ(back[0], 0);
  DeleteObject(b);
}

TEST(DibTest, AbsurdSizesFailWithoutAllocating) {
  BitmapInfo256 bi = info(100000, 100000, 32);
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bi = info(60000, 60000, 32);  // within the side limit, beyond the byte limit
  EXPECT_EQ(CreateDIBSection(nullptr, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateBitmap(70000, 1, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 1, 1, 1, nullptr), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 60000, 60000), nullptr);
  DeleteDC(dc);
  bi = info(10, 10, 7);
  EXPECT_EQ(CreateDIBSection(nullptr, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bi = info(10, 10, 8);
  bi.bmiHeader.biClrUsed = 5000;
  EXPECT_EQ(CreateDIBSection(nullptr, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DibTest, BitfieldsSixteenBit) {
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } bi{};
  bi.h.biSize = sizeof(BITMAPINFOHEADER);
  bi.h.biWidth = 2;
  bi.h.biHeight = -1;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 16;
  bi.h.biCompression = BI_BITFIELDS;
  bi.masks[0] = 0xF800;
  bi.masks[1] = 0x07E0;
  bi.masks[2] = 0x001F;
  void* p = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  SetPixel(mem, 0, 0, RGB(255, 0, 0));
  SetPixel(mem, 1, 0, RGB(0, 255, 0));
  EXPECT_EQ(static_cast<uint16_t*>(p)[0], 0xF800);
  EXPECT_EQ(static_cast<uint16_t*>(p)[1], 0x07E0);
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 255, 0));
  DIBSECTION ds;
  GetObject(dib, sizeof(ds), &ds);
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
}

// RLE8 bits for a 4 x 2 picture whose delta escapes add up to more than an
// int can count on the bottom row, before a run there, an end of line and a
// run of two pixels of index 2 on the top row.
std::string EndlessDeltas() {
  std::string s(8'500'000 * 4, '\0');  // 8.5M x 255 > 2^31
  for (size_t i = 0; i < s.size(); i += 4) s[i + 1] = 2, s[i + 2] = char(255);
  s.append("\x04\x03\x00\x00\x02\x02\x00\x01", 8);
  return s;
}

TEST(DibTest, RleDeltasPastTheRowEndStayInsideThePicture) {
  const std::string rle = EndlessDeltas();
  BitmapInfo256 bi = info(4, 2, 8, BI_RLE8);
  bi.bmiHeader.biSizeImage = DWORD(rle.size());
  auto check = [](const TestDC& d, const char* what) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(d.at(x, 1), RGB(0, 0, 0)) << what << " bottom " << x;
      EXPECT_EQ(d.at(x, 0), x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 0)) << what << " top " << x;
    }
  };
  TestDC a(4, 2, RGB(9, 9, 9));
  EXPECT_EQ(StretchDIBits(a.dc(), 0, 0, 4, 2, 0, 0, 4, 2, rle.data(), bi.get(), DIB_RGB_COLORS, SRCCOPY), 2);
  check(a, "StretchDIBits");
  TestDC b(4, 2, RGB(9, 9, 9));
  EXPECT_EQ(SetDIBitsToDevice(b.dc(), 0, 0, 4, 2, 0, 0, 0, 2, rle.data(), bi.get(), DIB_RGB_COLORS), 2);
  check(b, "SetDIBitsToDevice");
  TestDC c(4, 2, RGB(9, 9, 9));
  HBITMAP target = CreateCompatibleBitmap(c.dc(), 4, 2);
  EXPECT_EQ(SetDIBits(c.dc(), target, 0, 2, rle.data(), bi.get(), DIB_RGB_COLORS), 2);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, target);
  BitBlt(c.dc(), 0, 0, 4, 2, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(target);
  check(c, "SetDIBits");
}

}  // namespace
