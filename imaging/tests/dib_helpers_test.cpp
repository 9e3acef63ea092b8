// Packed DIBs in global memory: loading BMP files, headers, conversions to
// and from bitmaps, and the free-resources test.

#include <gtest/gtest.h>

#include <string>

#include "imaging/DibHelpers.h"
#include "imaging_test_util.h"
#include "kernel/test_prefix.h"

using namespace qv::imaging;
using namespace qv::imaging::test;

namespace {

class DibTest : public ::testing::Test {
 protected:
  void Put(const Bytes& b, const char* name) { m_prefix.write(name, std::string(b.begin(), b.end())); }
  qv::ScopedTestPrefix m_prefix;
};

TEST_F(DibTest, CoreHeaderBecomesAnInfoHeader) {
  BmpSpec s;
  s.headerSize = 12;
  s.width = 2;
  s.height = 1;
  s.bpp = 4;
  for (int i = 0; i < 16; ++i) s.colors.push_back(RGBQUAD{BYTE(i), BYTE(i * 2), BYTE(i * 3), 0});
  s.pixels = {0x3F, 0, 0, 0};
  Put(BuildBmp(s), "C:\\core.bmp");
  HGLOBAL dib = LoadDibFile("C:\\core.bmp");
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h;
  ASSERT_TRUE(GetDibHeader(dib, &h));
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biClrUsed, 16u);
  EXPECT_EQ(h.biClrImportant, 16u);
  EXPECT_EQ(h.biSizeImage, 4u);
  auto* p = static_cast<BYTE*>(GlobalLock(dib));
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(p + 40);
  EXPECT_EQ(table[5].rgbBlue, 5);
  EXPECT_EQ(table[5].rgbGreen, 10);
  EXPECT_EQ(table[5].rgbRed, 15);
  EXPECT_EQ(table[5].rgbReserved, 0);
  EXPECT_EQ(p[40 + 64], 0x3F);
  EXPECT_EQ(DibPaletteSize(p), 64);
  GlobalUnlock(dib);

  HBITMAP bm = CreateBitmapFromDib(dib, nullptr);
  ASSERT_NE(bm, nullptr);
  Surface out(2, 1, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(out.dc(), 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_EQ(out.at(0, 0), RGB(9, 6, 3));
  EXPECT_EQ(out.at(1, 0), RGB(45, 30, 15));
  DeleteObject(bm);
  GlobalFree(dib);
}

TEST_F(DibTest, RefusalsAndBareDibs) {
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.bpp = 24;
  s.pixels.assign(16, 9);
  s.headerSize = 108;
  Put(BuildBmp(s), "C:\\v4.bmp");
  EXPECT_EQ(LoadDibFile("C:\\v4.bmp"), nullptr);
  EXPECT_EQ(LoadDibFile("C:\\missing.bmp"), nullptr);
  s.headerSize = 40;
  s.fileHeader = false;
  Put(BuildBmp(s), "C:\\bare.dib");
  HGLOBAL dib = LoadDibFile("C:\\bare.dib");
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h;
  ASSERT_TRUE(GetDibHeader(dib, &h));
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biSizeImage, 16u);
  GlobalFree(dib);
  EXPECT_FALSE(GetDibHeader(nullptr, &h));
  EXPECT_EQ(CreateBitmapFromDib(nullptr, nullptr), nullptr);
}

TEST_F(DibTest, BlockTooSmallForItsRowsIsRefused) {
  HGLOBAL block = GlobalAlloc(GHND, 40 + 8);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = 40;
  h->biWidth = 100;
  h->biHeight = 100;
  h->biPlanes = 1;
  h->biBitCount = 24;
  GlobalUnlock(block);
  EXPECT_EQ(CreateBitmapFromDib(block, nullptr), nullptr);
  GlobalFree(block);
}

TEST_F(DibTest, BitmapToDibAndBack) {
  Surface src(5, 3, RGB(1, 2, 3));
  src.set(4, 0, RGB(200, 150, 100));
  HGLOBAL dib = CreateDibFromBitmap(src.take_out(), BI_RGB, 24, nullptr);
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h;
  ASSERT_TRUE(GetDibHeader(dib, &h));
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  auto* p = static_cast<BYTE*>(GlobalLock(dib));
  // Top-right pixel: last row of the bottom-up DIB, rows of 16 bytes.
  const BYTE* px = p + 40 + 2 * 16 + 4 * 3;
  EXPECT_EQ(RGB(px[2], px[1], px[0]), RGB(200, 150, 100));
  GlobalUnlock(dib);
  HBITMAP back = CreateBitmapFromDib(dib, nullptr);
  ASSERT_NE(back, nullptr);
  Surface out(5, 3, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, back);
  BitBlt(out.dc(), 0, 0, 5, 3, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_EQ(out.at(4, 0), RGB(200, 150, 100));
  EXPECT_EQ(out.at(0, 2), RGB(1, 2, 3));
  DeleteObject(back);
  GlobalFree(dib);
  EXPECT_EQ(CreateDibFromBitmap(nullptr, BI_RGB, 24, nullptr), nullptr);
}

TEST_F(DibTest, FreeSystemResources) {
  EXPECT_TRUE(HasFreeSystemResources(30));
  EXPECT_TRUE(HasFreeSystemResources(99));
  EXPECT_FALSE(HasFreeSystemResources(100));
  std::vector<WORD> asked;
  SetFreeResourcesQuery([&](WORD kind) -> WORD {
    asked.push_back(kind);
    return kind == 1 ? 25 : 90;
  });
  EXPECT_TRUE(HasFreeSystemResources(25));
  EXPECT_FALSE(HasFreeSystemResources(26));
  EXPECT_EQ(asked, (std::vector<WORD>{0, 1, 2, 0, 1, 2}));
  SetFreeResourcesQuery(nullptr);
  EXPECT_TRUE(HasFreeSystemResources(30));
}

}  // namespace
