// PNG export, read back with libpng.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "gdi_test_util.h"
#include "kernel/test_prefix.h"

namespace {

std::vector<uint8_t> read_png(const std::filesystem::path& p, int& w, int& h) {
  png_image img;
  memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> out;
  if (!png_image_begin_read_from_file(&img, p.c_str())) return out;
  img.format = PNG_FORMAT_RGB;
  out.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) out.clear();
  w = int(img.width);
  h = int(img.height);
  return out;
}

TEST(PngTest, DCBitmapAndPackedDib) {
  qv::ScopedTestPrefix prefix;
  qv::gdi::test::TestDC d(3, 2, RGB(0, 0, 255));
  SetPixel(d.dc(), 2, 1, RGB(255, 128, 0));
  auto path = prefix.path() / "shot.png";
  ASSERT_TRUE(qv::gdi::save_png(d.dc(), path));
  int w = 0, h = 0;
  auto px = read_png(path, w, h);
  ASSERT_EQ(px.size(), 18u);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px[2], 255);  // blue
  EXPECT_EQ(px[15], 255);
  EXPECT_EQ(px[16], 128);
  EXPECT_EQ(px[17], 0);

  HBITMAP mono = CreateBitmap(2, 1, 1, 1, "\x80\0");
  ASSERT_TRUE(qv::gdi::save_png(mono, path));
  px = read_png(path, w, h);
  ASSERT_EQ(px.size(), 6u);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[3], 0);
  DeleteObject(mono);

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biHeight = 1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t bits = 0x00102030;
  ASSERT_TRUE(qv::gdi::save_png(&bi, &bits, path));
  px = read_png(path, w, h);
  ASSERT_EQ(px.size(), 3u);
  EXPECT_EQ(px[0], 0x10);
  EXPECT_EQ(px[2], 0x30);
  EXPECT_FALSE(qv::gdi::save_png(d.dc(), prefix.path() / "missing" / "dir" / "x.png"));
}

}  // namespace
