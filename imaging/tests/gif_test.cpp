// GIF reading and writing: crafted fixtures, round trips and giflib as an
// independent decoder.

#include <gtest/gtest.h>

#include <string>

#include "imaging/CImage.h"
#include "imaging/CImageImplGIF.h"
#include "imaging/ImagingMessage.h"
#include "imaging_test_util.h"
#include "kernel/test_prefix.h"
#include "dialogs/msgbox.h"

using namespace qv::imaging;
using namespace qv::imaging::test;

namespace {

class GifTest : public ::testing::Test {
 protected:
  void SetUp() override { qv::dialogs::clear_answered_message_boxes(); }
  CString Put(const Bytes& b, const char* name = "C:\\pic.gif") {
    m_prefix.write(name, std::string(b.begin(), b.end()));
    return CString(name);
  }
  // Picture row y (0 = top) of a CImage as indices.
  static Bytes Row(CImage& img, int y) {
    Bytes r;
    for (int x = 0; x < img.GetWidth(); ++x) r.push_back(uint8_t(img.GetIndexAt(x, img.GetHeight() - 1 - y)));
    return r;
  }
  static Bytes Indices(CImage& img) {
    Bytes all;
    for (int y = 0; y < img.GetHeight(); ++y) {
      Bytes r = Row(img, y);
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }
  qv::ScopedTestPrefix m_prefix;
};

// Codes of a string of roots (min code size s): clear, each root, end.
std::vector<int> RootCodes(int s, const Bytes& roots) {
  std::vector<int> c{1 << s};
  for (uint8_t r : roots) c.push_back(r);
  c.push_back((1 << s) + 1);
  return c;
}

Bytes PixelsOf(const GifPicture& pic) { return Bytes(pic.pixels.get(), pic.pixels.get() + pic.pixelCount()); }

Bytes Table16() {
  Bytes t;
  for (int i = 0; i < 16; ++i) {
    t.push_back(uint8_t(i * 16));
    t.push_back(uint8_t(255 - i * 16));
    t.push_back(uint8_t(i * 5));
  }
  return t;
}

TEST_F(GifTest, SixteenColoursWithTransparentIndex) {
  GifSpec s;
  s.width = 4;
  s.height = 2;
  s.globalBits = 4;
  s.globalTable = Table16();
  s.transparent = 5;
  s.minCodeSize = 4;
  Bytes px{1, 5, 2, 15, 5, 5, 0, 3};
  s.lzwData = PackCodes(4, RootCodes(4, px));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetBitsPerPixel(), 8);
  EXPECT_EQ(img.GetColorFlags(), 3);
  EXPECT_EQ(Indices(img), px);
  EXPECT_EQ(img.GetImpl()->GetTransparentIndex(), 5);
  ASSERT_NE(img.GetPalette(), nullptr);
  EXPECT_EQ(img.GetPalette()->GetEntryCount(), 256);
  BYTE r, g, b;
  ASSERT_TRUE(img.GetPalette()->GetEntryColor(5, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 0));
  ASSERT_TRUE(img.GetPalette()->GetEntryColor(2, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(32, 223, 10));
  for (int i : {16, 100, 255}) {
    ASSERT_TRUE(img.GetPalette()->GetEntryColor(i, &r, &g, &b));
    EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 255)) << i;
  }
  EXPECT_EQ(GiflibDecode(BuildGif(s)), px);
}

TEST_F(GifTest, TransparentFullTableWithoutWhiteGetsWhiteInLastEntry) {
  GifSpec s;
  s.width = s.height = 1;
  s.globalBits = 8;
  s.globalTable.assign(768, 10);
  s.transparent = 0;
  s.lzwData = PackCodes(8, RootCodes(8, {3}));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  BYTE r, g, b;
  ASSERT_TRUE(img.GetPalette()->GetEntryColor(255, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 255));
  ASSERT_TRUE(img.GetPalette()->GetEntryColor(254, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(10, 10, 10));
}

TEST_F(GifTest, OpaqueGifKeepsItsTableSize) {
  GifSpec s;
  s.width = 2;
  s.height = 1;
  s.globalBits = 2;
  s.globalTable = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  s.minCodeSize = 2;
  s.lzwData = PackCodes(2, RootCodes(2, {3, 1}));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetPalette()->GetEntryCount(), 4);
  EXPECT_EQ(img.GetImpl()->GetTransparentIndex(), -1);
  BYTE r, g, b;
  ASSERT_TRUE(img.GetColorAt(0, 0, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(10, 11, 12));
}

TEST_F(GifTest, InterlacedHeightFourFillsRowsZeroTwoOneThree) {
  GifSpec s;
  s.width = 2;
  s.height = 4;
  s.globalBits = 3;
  s.minCodeSize = 3;
  s.interlaced = true;
  // Lines in data order: rows 0, 2, 1, 3.
  s.lzwData = PackCodes(3, RootCodes(3, {1, 1, 3, 3, 2, 2, 4, 4}));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(Row(img, 0), (Bytes{1, 1}));
  EXPECT_EQ(Row(img, 1), (Bytes{2, 2}));
  EXPECT_EQ(Row(img, 2), (Bytes{3, 3}));
  EXPECT_EQ(Row(img, 3), (Bytes{4, 4}));
  EXPECT_EQ(GiflibDecode(BuildGif(s)), Indices(img));
}

TEST_F(GifTest, InterlacedHeightOne) {
  GifSpec s;
  s.width = 3;
  s.height = 1;
  s.globalBits = 3;
  s.minCodeSize = 3;
  s.interlaced = true;
  s.lzwData = PackCodes(3, RootCodes(3, {7, 6, 5}));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(Row(img, 0), (Bytes{7, 6, 5}));
}

TEST_F(GifTest, LocalColourTableReplacesTheGlobalOne) {
  GifSpec s;
  s.width = 1;
  s.height = 1;
  s.globalBits = 1;
  s.globalTable = {9, 9, 9, 9, 9, 9};
  s.localBits = 2;
  s.localTable = {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 100, 50};
  s.minCodeSize = 2;
  s.lzwData = PackCodes(2, RootCodes(2, {3}));
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetPalette()->GetEntryCount(), 4);
  BYTE r, g, b;
  ASSERT_TRUE(img.GetColorAt(0, 0, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(200, 100, 50));
}

TEST_F(GifTest, CodeSizesOutsideOneToEightAreRefused) {
  for (int size : {0, 9, 10, 12, 255}) {
    GifSpec s;
    s.width = 3;
    s.height = 2;
    s.globalBits = 2;
    s.minCodeSize = size;
    s.lzwData = PackCodes(8, RootCodes(8, {1, 2, 3, 1, 2, 3}));
    const Bytes gif = BuildGif(s);
    GifPicture pic;
    EXPECT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::BadCodeSize) << size;
    EXPECT_EQ(pic.pixels, nullptr) << size;
    CImage img(Put(gif));
    EXPECT_FALSE(img.IsValid()) << size;
    if (size > 8) {
      EXPECT_TRUE(GiflibDecode(gif).empty()) << size;
    }
  }
}

TEST_F(GifTest, CodeSizeOneDecodesLikeGiflib) {
  // Two colours with 1-bit roots: the codes are 3 bits wide from the
  // second code on, and grow from there.
  Bytes px = Noise(64 * 40, 5, 2);
  for (size_t i = 0; i < px.size(); i += 5) px[i] = 1;
  GifSpec g;
  g.width = 64;
  g.height = 40;
  g.globalBits = 1;
  g.minCodeSize = 1;
  g.lzwData = PackCodes(1, LzwCodesNoClear(1, px));
  const Bytes gif = BuildGif(g);
  ASSERT_EQ(GiflibDecode(gif), px);
  GifPicture pic;
  ASSERT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::Ok);
  EXPECT_EQ(PixelsOf(pic), px);
}

TEST_F(GifTest, GraphicControlBlocksOfOtherSizesAreSkippedBySize) {
  GifSpec s;
  s.width = 3;
  s.height = 1;
  s.globalBits = 2;
  s.minCodeSize = 2;
  const Bytes px{1, 2, 3};
  s.lzwData = PackCodes(2, RootCodes(2, px));
  const Bytes plain = BuildGif(s);
  const size_t afterTable = 13 + 3 * 4;
  struct Case {
    Bytes gce;
    int transparent;
  };
  const Case cases[] = {
      {{0x21, 0xF9, 5, 1, 0, 0, 2, 7, 0}, 2},  // a longer block: the known fields come first
      {{0x21, 0xF9, 3, 1, 0, 0, 0}, -1},       // too short to hold the transparent index
      {{0x21, 0xF9, 0, 0}, -1},
      {{0x21, 0xF9, 6, 1, 0, 0, 3, 9, 9, 2, 8, 8, 0}, 3},  // and more sub-blocks after it
  };
  for (const Case& c : cases) {
    Bytes gif = plain;
    gif.insert(gif.begin() + long(afterTable), c.gce.begin(), c.gce.end());
    GifPicture pic;
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::Ok) << c.gce.size();
    EXPECT_EQ(PixelsOf(pic), px) << c.gce.size();
    EXPECT_EQ(pic.transparentIndex, c.transparent) << c.gce.size();
    EXPECT_EQ(GiflibDecode(gif), px) << c.gce.size();
  }
}

TEST_F(GifTest, TruncatedDataKeepsWhatWasDecoded) {
  GifSpec s;
  s.width = 4;
  s.height = 4;
  s.globalBits = 8;
  s.lzwData = PackCodes(8, RootCodes(8, Noise(16, 3)));
  Bytes gif = BuildGif(s);
  // Cut inside the codes: 13 + 768 + comment 7 + descriptor 10 + size 1 + block length 1 + 6 bytes.
  size_t cut = 13 + 768 + 7 + 10 + 1 + 1 + 6;
  Bytes part(gif.begin(), gif.begin() + long(cut));
  CImage img(Put(part));
  ASSERT_TRUE(img.IsValid());
  Bytes got = Indices(img);
  Bytes want = Noise(16, 3);
  // 48 bits hold the clear code and four 9-bit pixels.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got[size_t(i)], want[size_t(i)]) << i;
  for (int i = 5; i < 16; ++i) EXPECT_EQ(got[size_t(i)], 0) << i;
}

TEST_F(GifTest, CodeBeyondNextFreeSlotEndsThePicture) {
  GifSpec s;
  s.width = 4;
  s.height = 1;
  s.globalBits = 2;
  s.minCodeSize = 2;
  // clear, 1, then 7 while the next free slot is 6.
  s.lzwData = PackCodes(2, {4, 1, 7, 3, 5});
  CImage img(Put(BuildGif(s)));
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(Row(img, 0), (Bytes{1, 0, 0, 0}));
}

TEST_F(GifTest, SelfReferringCodesAndAFullTableWithoutClear) {
  // Every code names the slot being defined (KwKwK), so each string is one
  // longer than the last; the table fills and 12-bit codes go on without a
  // clear code.
  const int s = 2;
  std::vector<int> codes{4, 1};
  for (int slot = 6; slot < 4096; ++slot) codes.push_back(slot);
  for (int i = 0; i < 50; ++i) codes.push_back(4095 - i);
  codes.push_back(5);
  const int w = 4096, h = 64;
  GifSpec g;
  g.width = w;
  g.height = h;
  g.globalBits = 2;
  g.minCodeSize = s;
  g.lzwData = PackCodes(s, codes);
  Bytes gif = BuildGif(g);
  GifPicture pic;
  ASSERT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::Ok);
  // All ones: every string is made of the first root.
  EXPECT_EQ(PixelsOf(pic), Bytes(size_t(w) * h, 1));
  EXPECT_EQ(GiflibDecode(gif), PixelsOf(pic));
}

TEST_F(GifTest, DeferredClearMatchesGiflib) {
  Bytes px = Noise(200 * 150, 77, 16);
  for (size_t i = 0; i < px.size(); i += 7) px[i] = 3;  // some repetition
  GifSpec g;
  g.width = 200;
  g.height = 150;
  g.globalBits = 4;
  g.minCodeSize = 4;
  g.lzwData = PackCodes(4, LzwCodesNoClear(4, px));
  Bytes gif = BuildGif(g);
  GifPicture pic;
  ASSERT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::Ok);
  EXPECT_EQ(PixelsOf(pic), px);
  EXPECT_EQ(GiflibDecode(gif), px);
}

TEST_F(GifTest, GeneratedPicturesDecodeLikeGiflib) {
  struct Case {
    int w, h, bits;
    bool interlaced;
  } cases[] = {{1, 1, 1, false}, {7, 5, 1, true}, {33, 17, 2, false}, {64, 9, 3, true},
               {100, 100, 4, false}, {255, 3, 5, true}, {320, 240, 8, false}, {123, 321, 8, true},
               {17, 600, 6, true}, {2000, 2, 7, false}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    Bytes px = Noise(size_t(c.w) * size_t(c.h), seed++, 1 << c.bits);
    // Runs and repeats, as real pictures have.
    for (size_t i = 0; i + 40 < px.size(); i += 97) std::fill(px.begin() + long(i), px.begin() + long(i + 40), px[i]);
    Bytes gif = GiflibEncode(c.w, c.h, c.bits, px, c.interlaced);
    ASSERT_FALSE(gif.empty());
    GifPicture pic;
    ASSERT_EQ(DecodeGif(gif.data(), gif.size(), pic), GifStatus::Ok) << c.w << "x" << c.h;
    EXPECT_EQ(PixelsOf(pic), px) << c.w << "x" << c.h;
    EXPECT_EQ(GiflibDecode(gif), px);
  }
}

TEST_F(GifTest, TransparencyIsResetForTheNextPicture) {
  GifSpec s;
  s.width = s.height = 1;
  s.globalBits = 2;
  s.minCodeSize = 2;
  s.transparent = 1;
  s.lzwData = PackCodes(2, RootCodes(2, {1}));
  Put(BuildGif(s), "C:\\a.gif");
  s.transparent = -1;
  Put(BuildGif(s), "C:\\b.gif");
  CImage img("C:\\a.gif");
  EXPECT_EQ(img.GetImpl()->GetTransparentIndex(), 1);
  ASSERT_TRUE(img.Load("C:\\b.gif", -1));
  EXPECT_EQ(img.GetImpl()->GetTransparentIndex(), -1);
}

TEST_F(GifTest, NotAGifAndMissingFilesFail) {
  CImage missing("C:\\none.gif");
  EXPECT_FALSE(missing.IsValid());
  CImage bad(Put(Bytes{'G', 'I', 'F', '7', '9', 'a', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(bad.IsValid());
  // Signature without an image: nothing was loaded.
  CImage empty(Put(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, "C:\\e.gif"));
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.Load("C:\\e.gif", 2));
}

TEST_F(GifTest, HugeDeclaredSizeWithLittleDataIsRefused) {
  GifSpec s;
  s.width = 30000;
  s.height = 30000;
  s.globalBits = 1;
  s.minCodeSize = 2;
  s.lzwData = PackCodes(2, RootCodes(2, {1}));
  CImage img(Put(BuildGif(s)));
  EXPECT_FALSE(img.IsValid());
}

TEST_F(GifTest, WriterEmitsTheExpectedCodes) {
  CImage img(CString("C:\\w.gif"), 2);
  img.Create(4, 1, 8, -1);
  BYTE grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = BYTE(i);
  ASSERT_TRUE(img.SetPaletteArrays(256, grey, nullptr, nullptr));
  ASSERT_TRUE(img.SaveAs("C:\\w.gif", -1));
  std::string file = m_prefix.read("C:\\w.gif");
  Bytes want = PackCodes(8, {256, 0, 258, 0, 257});
  // Header 13, table 768, descriptor 10, code size 1, block length 1.
  size_t at = 13 + 768 + 10 + 1;
  ASSERT_GT(file.size(), at + 1 + want.size());
  EXPECT_EQ(std::string(file, 0, 6), "GIF87a");
  EXPECT_EQ(uint8_t(file[at]), want.size());
  EXPECT_EQ(Bytes(file.begin() + long(at + 1), file.begin() + long(at + 1 + want.size())), want);
  EXPECT_EQ(uint8_t(file.back()), 0x3B);
}

TEST_F(GifTest, WriteRefusesDeepPicturesAndReportsFailures) {
  CImage deep(CString("C:\\d.gif"), 2);
  deep.Create(2, 2, 24, -1);
  EXPECT_FALSE(deep.SaveAs("C:\\d.gif", 2));
  ASSERT_FALSE(qv::dialogs::answered_message_boxes().empty());
  EXPECT_EQ(qv::dialogs::answered_message_boxes().back().text, "GIF Images must be 8 bit or less");

  CImage noPalette(CString("C:\\n.gif"), 2);
  noPalette.Create(2, 2, 8, -1);
  EXPECT_FALSE(noPalette.SaveAs("C:\\n.gif", 2));

  CImage ok(CString("C:\\o.gif"), 2);
  ok.Create(2, 2, 8, -1);
  BYTE grey[2] = {0, 255};
  ok.SetPaletteArrays(2, grey, nullptr, nullptr);
  EXPECT_FALSE(ok.SaveAs("C:\\no such folder\\o.gif", 2));
  ASSERT_FALSE(qv::dialogs::answered_message_boxes().empty());
  EXPECT_EQ(qv::dialogs::answered_message_boxes().back().text, "Can't open GIF for writing");
}

TEST_F(GifTest, RoundTripsPixelForPixel) {
  struct Case {
    int w, h, bpp;
  } cases[] = {{300, 200, 8}, {1, 1, 8}, {37, 11, 4}, {9, 13, 1}, {640, 120, 8}};
  uint32_t seed = 40;
  for (const Case& c : cases) {
    CImage img(CString("C:\\r.gif"), 2);
    img.Create(c.w, c.h, c.bpp, -1);
    const int colors = 1 << c.bpp;
    Bytes pal = Noise(size_t(colors) * 3, seed);
    ASSERT_TRUE(img.SetPaletteTriples(colors, pal.data()));
    Bytes px = Noise(size_t(c.w) * size_t(c.h), seed++, colors);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) img.SetIndexAt(x, y, px[size_t(y) * size_t(c.w) + size_t(x)]);
    ASSERT_TRUE(img.SaveAs("C:\\r.gif", 2));
    CImage back("C:\\r.gif");
    ASSERT_TRUE(back.IsValid());
    ASSERT_EQ(back.GetWidth(), c.w);
    ASSERT_EQ(back.GetHeight(), c.h);
    bool same = true;
    for (int y = 0; y < c.h && same; ++y)
      for (int x = 0; x < c.w && same; ++x) same = back.GetIndexAt(x, y) == img.GetIndexAt(x, y);
    EXPECT_TRUE(same) << c.w << "x" << c.h << "x" << c.bpp;
    for (int i = 0; i < colors; ++i) {
      BYTE r, g, b;
      ASSERT_TRUE(back.GetPalette()->GetEntryColor(i, &r, &g, &b));
      EXPECT_EQ(RGB(r, g, b), RGB(pal[3 * size_t(i)], pal[3 * size_t(i) + 1], pal[3 * size_t(i) + 2]));
    }
    // Entries the picture's palette lacks are written black.
    if (colors < 256) {
      BYTE r, g, b;
      ASSERT_TRUE(back.GetPalette()->GetEntryColor(255, &r, &g, &b));
      EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 0));
    }
    std::string file = m_prefix.read("C:\\r.gif");
    EXPECT_EQ(GiflibDecode(Bytes(file.begin(), file.end())), Indices(back));
  }
}

}  // namespace
