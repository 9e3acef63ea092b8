// Metrics and measuring: the test face's exact numbers, and, with real
// fonts, extents that are the sums of the character widths.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "font/font_object.h"
#include "font_test_util.h"
#include "kernel/settings.h"

using fonttest::Canvas;
using fonttest::extent;
using fonttest::FontSpec;
using fonttest::Selected;
using fonttest::TestFace;

namespace {

struct TestFaceCase {
  int height;
  int weight;
  int width;
  LONG tmHeight, ascent, descent, advance;
};

TEST(FontMetrics, TestFaceIsExact) {
  TestFace on;
  Canvas c(10, 10);
  const TestFaceCase cases[] = {
      {-16, FW_NORMAL, 0, 16, 13, 3, 8},  {16, FW_NORMAL, 0, 16, 13, 3, 8},
      {0, FW_NORMAL, 0, 16, 13, 3, 8},    {-10, FW_NORMAL, 0, 10, 8, 2, 5},
      {7, FW_NORMAL, 0, 7, 6, 1, 4},      {-16, FW_BOLD, 0, 16, 13, 3, 9},
      {-16, FW_SEMIBOLD, 0, 16, 13, 3, 9}, {-16, FW_MEDIUM, 0, 16, 13, 3, 8},
      {-20, FW_NORMAL, 6, 20, 16, 4, 6},  {-1, FW_NORMAL, 0, 1, 1, 0, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.height);
    FontSpec s;
    s.height = k.height;
    s.weight = k.weight;
    s.width = k.width;
    Selected f(c.dc(), s);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, k.tmHeight);
    EXPECT_EQ(tm.tmAscent, k.ascent);
    EXPECT_EQ(tm.tmDescent, k.descent);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, k.advance);
    EXPECT_EQ(tm.tmMaxCharWidth, k.advance);
    EXPECT_EQ(tm.tmWeight, k.weight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL);
    int w[256];
    ASSERT_TRUE(GetCharWidth32(c.dc(), 0, 255, w));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(w[i], k.advance) << i;
    EXPECT_EQ(extent(c.dc(), "Hello world").cx, 11 * k.advance);
    EXPECT_EQ(extent(c.dc(), "Hello world").cy, k.tmHeight);
  }
}

TEST(FontMetrics, TestFaceReportsStyleAndCharset) {
  TestFace on;
  Canvas c(10, 10);
  FontSpec s;
  s.italic = true;
  s.underline = true;
  s.charset = GREEK_CHARSET;
  s.face = "News Gothic MT";
  Selected f(c.dc(), s);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
  EXPECT_NE(tm.tmItalic, 0);
  EXPECT_NE(tm.tmUnderlined, 0);
  EXPECT_EQ(tm.tmStruckOut, 0);
  EXPECT_EQ(tm.tmCharSet, GREEK_CHARSET);
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFace(c.dc(), sizeof face, face), 15);
  EXPECT_STREQ(face, "News Gothic MT");
}

TEST(FontMetrics, SettingSwitchesTheTestFace) {
  qv::gdi::clear_test_font_override();
  qv::settings::set_override("TestFont", "1");
  Canvas c(10, 10);
  {
    FontSpec s;
    s.height = -30;
    Selected f(c.dc(), s);
    EXPECT_EQ(extent(c.dc(), "abc").cx, 45);
  }
  qv::settings::set_override("TestFont", "0");
  {
    FontSpec s;
    s.height = -30;
    Selected f(c.dc(), s);
    EXPECT_NE(extent(c.dc(), "iii").cx, 45);
  }
  qv::settings::clear_override("TestFont");
  qv::gdi::set_test_font(false);
}

TEST(FontMetrics, CharacterExtraIsAddedPerCharacter) {
  TestFace on;
  Canvas c(10, 10);
  Selected f(c.dc(), FontSpec{});
  EXPECT_EQ(SetTextCharacterExtra(c.dc(), 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(c.dc()), 3);
  EXPECT_EQ(extent(c.dc(), "abcd").cx, 4 * (8 + 3));
  int w = 0;
  GetCharWidth32(c.dc(), 'a', 'a', &w);
  EXPECT_EQ(w, 8);  // widths leave the extra out
  SetTextCharacterExtra(c.dc(), 0);
}

TEST(FontMetrics, ExtentExPointFitsAndPartialExtents) {
  TestFace on;
  Canvas c(10, 10);
  Selected f(c.dc(), FontSpec{});
  int fit = -1;
  int dx[5] = {};
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentExPoint(c.dc(), "abcde", 5, 20, &fit, dx, &sz));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(sz.cx, 40);
  EXPECT_EQ(dx[0], 8);
  EXPECT_EQ(dx[4], 40);
  ASSERT_TRUE(GetTextExtentExPoint(c.dc(), "abcde", 5, 40, &fit, nullptr, &sz));
  EXPECT_EQ(fit, 5);
}

// With real fonts a run's width is exactly the sum of its characters'
// widths: no kerning, no fractional accumulation.
TEST(FontMetrics, RealExtentIsSumOfCharWidths) {
  TestFace off(false);
  Canvas c(10, 10);
  const char* faces[] = {"Arial", "Times New Roman", "Courier New", "News Gothic MT", "Tahoma",
                         "Symbol"};
  const std::string texts[] = {"AVATAR Wavy", "To be, or not to be", "ffi fl \xE9t\xE9 \x80",
                               "iiiiiiiiiiWWWWWWWWWW"};
  for (const char* face : faces) {
    for (int h : {-11, -12, 13, -16, 20, -33}) {
      for (int weight : {FW_NORMAL, FW_BOLD}) {
        FontSpec s;
        s.face = face;
        s.height = h;
        s.weight = weight;
        Selected f(c.dc(), s);
        int w[256];
        ASSERT_TRUE(GetCharWidth(c.dc(), 0, 255, w));
        for (const auto& t : texts) {
          long sum = 0;
          for (unsigned char ch : t) sum += w[ch];
          SIZE sz = extent(c.dc(), t);
          EXPECT_EQ(sz.cx, sum) << face << " " << h << " " << t;
          TEXTMETRIC tm{};
          GetTextMetrics(c.dc(), &tm);
          EXPECT_EQ(sz.cy, tm.tmHeight);
          // GetTextExtentExPoint agrees with the plain extent.
          std::vector<int> dx(t.size());
          SIZE sz2{};
          int fit = 0;
          GetTextExtentExPoint(c.dc(), t.data(), static_cast<int>(t.size()), 1 << 20, &fit,
                               dx.data(), &sz2);
          EXPECT_EQ(sz2.cx, sz.cx);
          EXPECT_EQ(dx.back(), sz.cx);
          EXPECT_EQ(fit, static_cast<int>(t.size()));
        }
      }
    }
  }
}

// A negative height is the em (character height), a positive one the cell.
TEST(FontMetrics, NegativeHeightIsEmPositiveIsCell) {
  TestFace off(false);
  Canvas c(10, 10);
  for (const char* face : {"Arial", "Times New Roman", "Tahoma", "Courier New"}) {
    for (int h : {8, 12, 16, 24, 37}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(h));
      TEXTMETRIC em{}, cell{};
      {
        FontSpec s;
        s.face = face;
        s.height = -h;
        Selected f(c.dc(), s);
        GetTextMetrics(c.dc(), &em);
      }
      {
        FontSpec s;
        s.face = face;
        s.height = h;
        Selected f(c.dc(), s);
        GetTextMetrics(c.dc(), &cell);
      }
      EXPECT_EQ(cell.tmHeight, h);
      EXPECT_EQ(cell.tmAscent + cell.tmDescent, h);
      EXPECT_EQ(em.tmHeight - em.tmInternalLeading, h);
      EXPECT_GT(em.tmHeight, cell.tmHeight);
      EXPECT_GT(em.tmInternalLeading, 0);
    }
  }
}

TEST(FontMetrics, ArialLikeMetricsAtSixteenPixels) {
  TestFace off(false);
  Canvas c(10, 10);
  FontSpec s;
  s.height = -16;
  Selected f(c.dc(), s);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
  // Liberation Sans: usWinAscent 1854, usWinDescent 434, 2048 units per em.
  EXPECT_EQ(tm.tmAscent, 14);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmHeight, 17);
  EXPECT_EQ(tm.tmInternalLeading, 1);
  EXPECT_EQ(tm.tmExternalLeading, 1);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // set: variable pitch
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  int wI = 0, wW = 0;
  GetCharWidth32(c.dc(), 'i', 'i', &wI);
  GetCharWidth32(c.dc(), 'W', 'W', &wW);
  EXPECT_LT(wI, wW);
}

TEST(FontMetrics, FixedPitchFace) {
  TestFace off(false);
  Canvas c(10, 10);
  FontSpec s;
  s.face = "Courier New";
  Selected f(c.dc(), s);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc(), &tm);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // clear: fixed pitch
  EXPECT_EQ(extent(c.dc(), "iiii").cx, extent(c.dc(), "WWWW").cx);
}

TEST(FontMetrics, PointFontHeight) {
  EXPECT_EQ(qv::gdi::point_font_height(120, nullptr), -16);
  EXPECT_EQ(qv::gdi::point_font_height(80, nullptr), -11);  // 10.67 rounds to 11
  EXPECT_EQ(qv::gdi::point_font_height(100, nullptr), -13);
  Canvas c(4, 4);
  EXPECT_EQ(qv::gdi::point_font_height(90, c.dc()), -12);
}

TEST(FontMetrics, BadArguments) {
  Canvas c(10, 10);
  SIZE sz{};
  EXPECT_FALSE(GetTextExtentPoint32(nullptr, "a", 1, &sz));
  EXPECT_FALSE(GetTextExtentPoint32(c.dc(), nullptr, 3, &sz));
  EXPECT_FALSE(GetTextExtentPoint32(c.dc(), "a", -1, &sz));
  EXPECT_TRUE(GetTextExtentPoint32(c.dc(), nullptr, 0, &sz));
  EXPECT_EQ(sz.cx, 0);
  int w[2];
  EXPECT_FALSE(GetCharWidth32(c.dc(), 'b', 'a', w));
  EXPECT_FALSE(GetCharWidth32(c.dc(), 255, 256, w));
  TEXTMETRIC tm;
  EXPECT_FALSE(GetTextMetrics(nullptr, &tm));
  EXPECT_EQ(GetTextAlign(nullptr), GDI_ERROR);
}

TEST(FontMetrics, DeletedDcFails) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE sz{};
  EXPECT_TRUE(GetTextExtentPoint32(dc, "ab", 2, &sz));
  DeleteDC(dc);
  SetLastError(0);
  EXPECT_FALSE(GetTextExtentPoint32(dc, "ab", 2, &sz));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  TEXTMETRIC tm;
  EXPECT_FALSE(GetTextMetrics(dc, &tm));
}

TEST(FontMetrics, HugeHeightsAreBounded) {
  Canvas c(16, 16);
  for (bool test : {true, false}) {
    TestFace face(test);
    FontSpec s;
    s.height = -1000000000;
    s.width = 2000000000;
    Selected f(c.dc(), s);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    EXPECT_LE(tm.tmHeight, 4096);
    EXPECT_TRUE(TextOut(c.dc(), 0, 0, "W", 1));
  }
}

TEST(FontMetrics, DefaultFontIsTheSystemFont) {
  TestFace on;
  Canvas c(10, 10);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  char face[LF_FACESIZE];
  GetTextFace(c.dc(), sizeof face, face);
  EXPECT_STREQ(face, "System");
}

}  // namespace
