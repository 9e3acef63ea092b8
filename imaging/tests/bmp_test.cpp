// BMP files through CImage: header kinds, bit counts, bitfields, RLE,
// top-down rows, bare DIBs, refusals and round trips.

#include <gtest/gtest.h>

#include <string>

#include "imaging/CImage.h"
#include "imaging/CImageImplBMP.h"
#include "imaging_test_util.h"
#include "kernel/test_prefix.h"

using namespace qv::imaging;
using namespace qv::imaging::test;

namespace {

class BmpTest : public ::testing::Test {
 protected:
  // Returns the name so that a test can pass the result straight to CImage. The string is built
  // from iterators, so zero bytes in the picture are kept. A second Put under the same name
  // replaces the file.
  CString Put(const Bytes& b, const char* name = "C:\\pic.bmp") {
    m_prefix.write(name, std::string(b.begin(), b.end()));
    return CString(name);
  }
  static COLORREF ColorAt(CImage& img, int x, int y) {
    BYTE r = 0, g = 0, b = 0;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The text
    // names the pixel that failed.
    EXPECT_TRUE(img.GetColorAt(x, y, &r, &g, &b)) << x << "," << y;
    return RGB(r, g, b);
  }
  // GoogleTest makes a new fixture object for each test, so the files of one test live under that
  // test's own prefix object.
  qv::ScopedTestPrefix m_prefix;
};

std::vector<RGBQUAD> Quads(std::initializer_list<COLORREF> colors) {
  std::vector<RGBQUAD> q;
  // RGBQUAD is ordered blue, green, red, reserved, the reverse of the RGB macro's arguments.
  for (COLORREF c : colors) q.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
  return q;
}

TEST_F(BmpTest, CoreAndInfoHeadersGiveTheSameColours) {
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.bpp = 4;
  s.colors = Quads({RGB(1, 2, 3), RGB(200, 100, 50), RGB(9, 8, 7)});
  // The 12-byte header has no field for a colour count, so a 4-bit picture needs all 16 entries.
  s.colors.resize(16);
  // The left pixel is the high half of the byte: 0x01 is 0, 1 and 0x20 is 2, 0. Each row is filled
  // up to 4 bytes.
  s.pixels = {0x01, 0, 0, 0, 0x20, 0, 0, 0};  // bottom row: 0,1; top row: 2,0
  CImage info(Put(BuildBmp(s), "C:\\info.bmp"));
  s.headerSize = 12;
  CImage core(Put(BuildBmp(s), "C:\\core.bmp"));
  for (CImage* img : {&info, &core}) {
    ASSERT_TRUE(img->IsValid());
    EXPECT_EQ(img->GetBitsPerPixel(), 4);
    EXPECT_EQ(img->GetIndexAt(1, 0), 1);
    EXPECT_EQ(img->GetIndexAt(0, 1), 2);
    EXPECT_EQ(ColorAt(*img, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(ColorAt(*img, 1, 0), RGB(200, 100, 50));
    EXPECT_EQ(ColorAt(*img, 0, 1), RGB(9, 8, 7));
  }
}

TEST_F(BmpTest, BitCounts) {
  // 3 x 2 pictures; colour of (x, y) in store coordinates.
  const COLORREF want[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                               {RGB(10, 20, 30), RGB(255, 255, 255), RGB(0, 0, 0)}};
  auto quads = Quads({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(10, 20, 30), RGB(255, 255, 255),
                      RGB(0, 0, 0)});
  struct Case {
    int bpp;
    // Both rows with their padding, bottom row first. Three pixels take 3 bytes at 8 bits, 2 at 4
    // bits and 9 at 24 bits, stored as 4, 4 and 12; at 32 bits the 12 bytes need no filling.
    Bytes pixels;
  } cases[] = {
      {8, {0, 1, 2, 0, 3, 4, 5, 0}},
      {4, {0x01, 0x20, 0, 0, 0x34, 0x50, 0, 0}},
      {24, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 30, 20, 10, 255, 255, 255, 0, 0, 0, 0, 0, 0}},
      {32, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 30, 20, 10, 0, 255, 255, 255, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bpp = c.bpp;
    if (c.bpp <= 8) {
      s.colors = quads;
      // Fills the six colours up to 16 or 256 entries, the full table for the bit count.
      s.colors.resize(size_t(1) << c.bpp);
    }
    s.pixels = c.pixels;
    CImage img(Put(BuildBmp(s)));
    ASSERT_TRUE(img.IsValid()) << c.bpp;
    EXPECT_EQ(img.GetColorFlags(), c.bpp <= 8 ? 3 : 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(ColorAt(img, x, y), want[y][x]) << c.bpp << " " << x << "," << y;
  }
}

TEST_F(BmpTest, OneBitPicture) {
  BmpSpec s;
  s.width = 10;
  s.height = 1;
  s.bpp = 1;
  s.colors = Quads({RGB(0, 0, 0), RGB(255, 255, 255)});
  // The highest bit is the leftmost pixel: 0xA5 is 1 0 1 0 0 1 0 1, and the top two bits of 0x40
  // give the last pixels, 0 and 1.
  s.pixels = {0xA5, 0x40, 0, 0};
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  const int bits[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(img.GetIndexAt(x, 0), bits[x]) << x;
  EXPECT_EQ(ColorAt(img, 0, 0), RGB(255, 255, 255));
}

TEST_F(BmpTest, BitfieldsReadTheirMasksAndKeepThePixelsInPlace) {
  BmpSpec s;
  s.width = 2;
  s.height = 1;
  s.bpp = 32;
  s.compression = BI_BITFIELDS;
  s.masks[0] = 0x00FF0000;
  s.masks[1] = 0x0000FF00;
  s.masks[2] = 0x000000FF;
  s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  const BYTE* bits = img.GetBitsPointer();
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[4], 4);
  // The second pixel's bytes are 4, 5, 6; the masks put blue lowest, so red is 6 and blue 4.
  EXPECT_EQ(ColorAt(img, 1, 0), RGB(6, 5, 4));
  const BITMAPINFOHEADER* dib = img.GetImpl()->GetDib();
  EXPECT_EQ(dib->biCompression, DWORD(BI_BITFIELDS));
  const DWORD* masks = reinterpret_cast<const DWORD*>(dib + 1);
  EXPECT_EQ(masks[0], 0x00FF0000u);
  // The 40-byte header is followed by three 4-byte masks, so the pixels begin at 40 + 12 = 52.
  EXPECT_EQ(bits, reinterpret_cast<const BYTE*>(dib) + 52);
}

TEST_F(BmpTest, VersionFourAndFiveHeadersReadLikeTheInfoHeader) {
  // Their first 40 bytes are the info header; bitfield masks sit inside them.
  BmpSpec pal;
  pal.width = 2;
  pal.height = 1;
  pal.bpp = 8;
  pal.colors = Quads({RGB(1, 2, 3), RGB(200, 100, 50)});
  // Only two entries are in the table, so the pixels start right after them; a reader that assumed
  // 256 would look too far on.
  pal.clrUsed = 2;
  pal.pixels = {1, 0, 0, 0};
  BmpSpec fields;
  fields.width = 2;
  fields.height = 1;
  fields.bpp = 16;
  fields.compression = BI_BITFIELDS;
  fields.masks[0] = 0xF800;
  fields.masks[1] = 0x07E0;
  fields.masks[2] = 0x001F;
  // The 16-bit values are stored low byte first: 0xF800 is 00 F8 and 0x001F is 1F 00.
  fields.pixels = {0x00, 0xF8, 0x1F, 0x00};  // red, blue
  for (int size : {108, 124}) {
    pal.headerSize = fields.headerSize = size;
    CImage p(Put(BuildBmp(pal), "C:\\pal.bmp"));
    ASSERT_TRUE(p.IsValid()) << size;
    EXPECT_EQ(ColorAt(p, 0, 0), RGB(200, 100, 50)) << size;
    EXPECT_EQ(ColorAt(p, 1, 0), RGB(1, 2, 3)) << size;
    CImage f(Put(BuildBmp(fields), "C:\\fields.bmp"));
    ASSERT_TRUE(f.IsValid()) << size;
    const BITMAPINFOHEADER* dib = f.GetImpl()->GetDib();
    // Whatever the size in the file, the picture in memory has the 40-byte header, with the masks
    // moved behind it.
    EXPECT_EQ(dib->biSize, DWORD(sizeof(BITMAPINFOHEADER))) << size;
    EXPECT_EQ(dib->biCompression, DWORD(BI_BITFIELDS)) << size;
    const DWORD* masks = reinterpret_cast<const DWORD*>(dib + 1);
    EXPECT_EQ(masks[0], 0xF800u) << size;
    EXPECT_EQ(masks[2], 0x001Fu) << size;
    EXPECT_EQ(Bytes(f.GetBitsPointer(), f.GetBitsPointer() + 4), fields.pixels) << size;
  }
}

TEST_F(BmpTest, TopDownRowsAreTurnedUpright) {
  BmpSpec s;
  s.width = 1;
  // A negative height marks rows stored from the top. GetHeight must still give 3, and y must
  // still count from the bottom.
  s.height = -3;
  s.bpp = 8;
  s.colors = Quads({RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2)});
  s.colors.resize(256);
  s.pixels = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};  // top row first
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetHeight(), 3);
  EXPECT_EQ(img.GetIndexAt(0, 2), 0);  // top
  EXPECT_EQ(img.GetIndexAt(0, 0), 2);  // bottom
}

TEST_F(BmpTest, RunLengthEncodedPictures) {
  BmpSpec s;
  s.width = 6;
  s.height = 2;
  s.bpp = 8;
  s.compression = BI_RLE8;
  s.colors.resize(256);
  // Bottom row: 3 x 7, absolute 1 2 3; end of line; top row: delta 2 then 2 x 9; end of bitmap.
  s.pixels = {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 9, 0, 1};
  CImage img8(Put(BuildBmp(s), "C:\\r8.bmp"));
  ASSERT_TRUE(img8.IsValid());
  const int row0[6] = {7, 7, 7, 1, 2, 3}, row1[6] = {0, 0, 9, 9, 0, 0};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(img8.GetIndexAt(x, 0), row0[x]) << x;
    EXPECT_EQ(img8.GetIndexAt(x, 1), row1[x]) << x;
  }
  // The rows are kept decoded, so the header must no longer say RLE.
  EXPECT_EQ(img8.GetImpl()->GetDib()->biCompression, DWORD(BI_RGB));

  s.bpp = 4;
  s.compression = BI_RLE4;
  s.colors.resize(16);
  // 5 pixels alternating 1 and 2, absolute 3 pixels 4 5 6 (padded), end of bitmap.
  s.pixels = {5, 0x12, 0, 3, 0x45, 0x60, 0, 1};
  CImage img4(Put(BuildBmp(s), "C:\\r4.bmp"));
  ASSERT_TRUE(img4.IsValid());
  // The run fills columns 0 to 4 and leaves room for one more pixel, so 4 lands in column 5 while
  // 5 and 6 lie past the row's end.
  const int r4[6] = {1, 2, 1, 2, 1, 4};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img4.GetIndexAt(x, 0), r4[x]) << x;
}

TEST_F(BmpTest, RleDeltasPastTheRowEndStayInsideThePicture) {
  BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.bpp = 8;
  s.compression = BI_RLE8;
  s.colors.resize(256);
  // 8.5M deltas of 255 columns on the bottom row (more than an int can
  // count), a run there, an end of line, two pixels of index 5 on top.
  s.pixels.assign(8'500'000 * 4, 0);
  // Each group of four bytes is 0, 2, 255, 0: escape, delta, 255 columns right, no row up.
  for (size_t i = 0; i < s.pixels.size(); i += 4) s.pixels[i + 1] = 2, s.pixels[i + 2] = 255;
  s.pixels.insert(s.pixels.end(), {4, 9, 0, 0, 2, 5, 0, 1});
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  for (int x = 0; x < 4; ++x) {
    // The run of four 9s starts far past column 3, so none of it may show. The end of line then
    // returns to column 0 for the two 5s.
    EXPECT_EQ(img.GetIndexAt(x, 0), 0) << x;  // rows count from the bottom
    EXPECT_EQ(img.GetIndexAt(x, 1), x < 2 ? 5 : 0) << x;
  }
}

TEST_F(BmpTest, BareDibIsReadFromItsFirstByte) {
  BmpSpec s;
  // Leaves out the 14-byte file header, so the data begins with the info header itself.
  s.fileHeader = false;
  s.width = 2;
  s.height = 1;
  s.bpp = 24;
  s.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(ColorAt(img, 1, 0), RGB(6, 5, 4));
}

TEST_F(BmpTest, DamagedFilesAreRefused) {
  BmpSpec good;
  good.width = 4;
  good.height = 4;
  good.bpp = 24;
  // Four pixels of 3 bytes make 12 per row, with no padding, and 48 for four rows.
  good.pixels.assign(48, 7);
  struct Case {
    const char* what;
    BmpSpec spec;
    size_t cut;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the good picture and changes one aspect, so a refusal
  // can be traced to it. cut is the number of bytes taken off the end of the built file.
  auto add = [&](const char* what, auto change, size_t cut = 0) {
    BmpSpec s = good;
    change(s);
    cases.push_back({what, s, cut});
  };
  add("200-byte header", [](BmpSpec& s) { s.headerSize = 200; });
  add("64-byte header", [](BmpSpec& s) { s.headerSize = 64; });
  add("rows beyond the file", [](BmpSpec&) {}, 10);
  add("absurd width", [](BmpSpec& s) { s.width = 1 << 30; });
  add("zero height", [](BmpSpec& s) { s.height = 0; });
  add("bit count 7", [](BmpSpec& s) { s.bpp = 7; });
  add("RLE8 at 24 bits", [](BmpSpec& s) { s.compression = BI_RLE8; });
  // The header asks for 90,000 * 30,000 = 2,700,000,000 bytes while 48 are there.
  add("huge picture, tiny data", [](BmpSpec& s) {
    s.width = 30000;
    s.height = 30000;
  });
  add("JPEG compression", [](BmpSpec& s) { s.compression = BI_JPEG; });
  for (const Case& c : cases) {
    Bytes b = BuildBmp(c.spec);
    if (c.cut) b.resize(b.size() - c.cut);
    CImage img(Put(b));
    EXPECT_FALSE(img.IsValid()) << c.what;
  }
  CImage missing(CString("C:\\missing.bmp"));
  EXPECT_FALSE(missing.IsValid());
}

TEST_F(BmpTest, ColourCountIsCappedAtTheBitCount) {
  BmpSpec s;
  s.width = 2;
  s.height = 1;
  s.bpp = 1;
  // Taken at its word, this count times 4 bytes an entry would not fit in 32 bits. One bit per
  // pixel allows two entries, and the pixels must be found behind those two.
  s.clrUsed = 0x7FFFFFFF;
  s.colors = Quads({RGB(0, 0, 0), RGB(255, 0, 0)});
  s.pixels = {0x40, 0, 0, 0};
  CImage img(Put(BuildBmp(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetPalette()->GetEntryCount(), 2);
  EXPECT_EQ(ColorAt(img, 1, 0), RGB(255, 0, 0));
}

TEST_F(BmpTest, RoundTrips) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    // Width 13 makes most formats need row padding: 24 bits take 39 bytes, stored as 40, and 8
    // bits take 13, stored as 16.
    CImage img(CString("C:\\a.bmp"), 0);
    img.Create(13, 7, bpp, -1);
    ASSERT_TRUE(img.IsValid());
    if (bpp <= 8) {
      // Three bytes for each of the 2^bpp entries, so 48 at 4 bits.
      Bytes pal = Noise(size_t(3) << bpp, uint32_t(bpp));
      ASSERT_TRUE(img.SetPaletteTriples(1 << bpp, pal.data()));
    }
    // Three values are kept per pixel in each format. A palette picture uses only the first as its
    // index, which is why the third argument is then the number of entries.
    Bytes px = Noise(13 * 7 * 3, uint32_t(bpp) + 100, bpp <= 8 ? 1 << bpp : 256);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        const BYTE* p = px.data() + (size_t(y) * 13 + size_t(x)) * 3;
        if (bpp <= 8)
          img.SetIndexAt(x, y, p[0]);
        else
          img.SetColorAt(x, y, p[0], p[1], p[2]);
      }
    ASSERT_TRUE(img.SaveAs("C:\\a.bmp", -1));
    CImage back(CString("C:\\a.bmp"));
    ASSERT_TRUE(back.IsValid()) << bpp;
    EXPECT_EQ(back.GetBitsPerPixel(), bpp);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        EXPECT_EQ(ColorAt(back, x, y), ColorAt(img, x, y)) << bpp << " " << x << "," << y;
        // Compared as well as the colour, because two palette entries could share a colour and
        // hide a changed index.
        EXPECT_EQ(back.GetIndexAt(x, y), img.GetIndexAt(x, y));
      }
    if (bpp >= 24) {
      std::string file = m_prefix.read("C:\\a.bmp");
      // No colour table: the rows follow the 54 header bytes.
      EXPECT_EQ(uint8_t(file[10]), 54);
    }
  }
}

TEST_F(BmpTest, WriteFailureIsReported) {
  CImage img(CString("C:\\a.bmp"), 0);
  img.Create(2, 2, 24, -1);
  // The picture itself is fine; only the folder does not exist. The second case has a good path
  // but a picture that was never created.
  EXPECT_FALSE(img.SaveAs("C:\\missing folder\\a.bmp", 0));
  CImage empty(CString("C:\\none.bmp"), 0);
  EXPECT_FALSE(empty.SaveAs("C:\\b.bmp", 0));
}

TEST_F(BmpTest, PictureFromABitmapSavesColoursAndKeepsIndices) {
  // An 8-bit DIB section with a small palette.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } bmi{};
  bmi.h.biSize = sizeof(BITMAPINFOHEADER);
  bmi.h.biWidth = 3;
  bmi.h.biHeight = 2;
  bmi.h.biPlanes = 1;
  bmi.h.biBitCount = 8;
  bmi.colors[0] = RGBQUAD{0, 0, 255, 0};
  bmi.colors[1] = RGBQUAD{0, 255, 0, 0};
  bmi.colors[2] = RGBQUAD{255, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  BYTE* b = static_cast<BYTE*>(bits);
  // Rows of three pixels are stored in 4 bytes, so the second row starts at b[4] and b[3] is
  // padding. The positive height makes b[0] to b[2] the bottom row.
  b[0] = 0, b[1] = 1, b[2] = 2, b[4] = 2, b[5] = 1, b[6] = 0;
  CImage img(bm);
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetColorFlags(), 3);
  EXPECT_EQ(img.GetIndexAt(2, 0), 2);
  EXPECT_EQ(ColorAt(img, 2, 0), RGB(0, 0, 255));
  ASSERT_TRUE(img.SaveAs("C:\\cache\\BmpToCollect.bmp", -1) == FALSE);  // no cache folder yet
  // Writing a file there creates the folder, so the same SaveAs that has just failed can now work.
  m_prefix.write("C:\\cache\\x", "");
  ASSERT_TRUE(img.SaveAs("C:\\cache\\BmpToCollect.bmp", -1));
  std::string file = m_prefix.read("C:\\cache\\BmpToCollect.bmp");
  // The file's table holds colours: entry 2 is blue (blue, green, red, 0).
  EXPECT_EQ(uint8_t(file[54 + 8]), 255);
  EXPECT_EQ(uint8_t(file[54 + 9]), 0);
  // The store keeps the index form: entry i is the 16-bit index i.
  const WORD* table = reinterpret_cast<const WORD*>(img.GetImpl()->GetDib() + 1);
  // Read after the save, so it also shows that writing colours to the file left the table in
  // memory as it was.
  EXPECT_EQ(table[2], 2);
  CImage back(CString("C:\\cache\\BmpToCollect.bmp"));
  EXPECT_EQ(ColorAt(back, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(ColorAt(back, 1, 1), RGB(0, 255, 0));
  DeleteObject(bm);
}

}  // namespace
