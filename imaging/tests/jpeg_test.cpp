// JPEG pictures through libjpeg: colour pictures come back quantised to at
// most 128 palette entries, grey ones with a 256-entry ramp.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <jpeglib.h>
}

#include "imaging/CImage.h"
#include "imaging_test_util.h"
#include "kernel/test_prefix.h"

using namespace qv::imaging::test;

namespace {

Bytes GreyJpeg(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  Bytes row(static_cast<size_t>(w));
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) row[size_t(x)] = uint8_t(x * 255 / std::max(w - 1, 1));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes b(out, out + size);
  std::free(out);
  return b;
}

class JpegTest : public ::testing::Test {
 protected:
  qv::ScopedTestPrefix m_prefix;
};

TEST_F(JpegTest, ColourPictureRoundTripsThroughA128ColourPalette) {
  CImage img(CString("C:\\a.bmp"), 0);
  img.Create(64, 48, 24, -1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.SetColorAt(x, y, BYTE(x * 4), BYTE(y * 5), BYTE(x < 32 ? 40 : 200));
  ASSERT_TRUE(img.SaveAs("C:\\pic.JPG", -1));
  EXPECT_EQ(img.GetType(), 1);

  CImage back(CString("C:\\pic.jpg"));
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetBitsPerPixel(), 8);
  EXPECT_EQ(back.GetColorFlags(), 3);
  ASSERT_NE(back.GetPalette(), nullptr);
  EXPECT_LE(back.GetPalette()->GetEntryCount(), 128);
  EXPECT_GT(back.GetPalette()->GetEntryCount(), 16);
  // Colours stay near the originals (quality 30, 128 colours, dithering).
  long error = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      BYTE r, g, b;
      ASSERT_TRUE(back.GetColorAt(x, y, &r, &g, &b));
      error += std::abs(r - x * 4) + std::abs(g - y * 5) + std::abs(b - (x < 32 ? 40 : 200));
    }
  EXPECT_LT(error / (64 * 48 * 3), 20);
}

TEST_F(JpegTest, GreyPictureReadsWithAGreyRamp) {
  Bytes jpg = GreyJpeg(40, 10);
  m_prefix.write("C:\\g.jpg", std::string(jpg.begin(), jpg.end()));
  CImage img(CString("C:\\g.jpg"));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetBitsPerPixel(), 8);
  EXPECT_EQ(img.GetPalette()->GetEntryCount(), 256);
  BYTE r, g, b;
  ASSERT_TRUE(img.GetPalette()->GetEntryColor(77, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(77, 77, 77));
  EXPECT_LE(img.GetIndexAt(0, 5), 4);
  EXPECT_GE(img.GetIndexAt(39, 5), 250);
}

TEST_F(JpegTest, DamagedAndMissingFilesFail) {
  CImage missing(CString("C:\\none.jpg"));
  EXPECT_FALSE(missing.IsValid());
  m_prefix.write("C:\\bad.jpg", "\xFF\xD8\xFF\xE0 not really a jpeg");
  CImage bad(CString("C:\\bad.jpg"));
  EXPECT_FALSE(bad.IsValid());
  Bytes jpg = GreyJpeg(16, 16);
  jpg.resize(jpg.size() / 3);
  m_prefix.write("C:\\cut.jpg", std::string(jpg.begin(), jpg.end()));
  CImage cut(CString("C:\\cut.jpg"));  // whatever libjpeg makes of it, no crash
  (void)cut.IsValid();
}

}  // namespace
