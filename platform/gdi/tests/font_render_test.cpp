// Pixel probes of TextOut and ExtTextOut: colours, opaque backgrounds,
// clipping, alignment, the current position, decorations, escapement, and
// real glyphs on colour and monochrome targets. The test face (16 pixels)
// puts glyph boxes at columns 1..6 and rows 1..11 of each 8 x 16 cell.

#include <gtest/gtest.h>

#include <string>

#include "font_test_util.h"

using fonttest::Canvas;
using fonttest::FontSpec;
using fonttest::Selected;
using fonttest::TestFace;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

TEST(TextOut, TransparentGlyphBoxes) {
  TestFace on;
  Canvas c(60, 40);
  Selected f(c.dc(), FontSpec{});
  ASSERT_TRUE(TextOut(c.dc(), 10, 20, "a b", 3));
  RECT ink = c.ink_box();
  EXPECT_EQ(ink.left, 11);
  EXPECT_EQ(ink.top, 21);
  EXPECT_EQ(ink.right, 33);
  EXPECT_EQ(ink.bottom, 32);
  EXPECT_EQ(c.inked(11, 21, 17, 32), 6 * 11);  // a full box
  EXPECT_EQ(c.inked(17, 0, 27, 40), 0);        // gap and the blank space
  EXPECT_EQ(c.at(11, 21), kBlack);
}

TEST(TextOut, ColourAndOpaqueBackground) {
  TestFace on;
  Canvas c(60, 40);
  Selected f(c.dc(), FontSpec{});
  SetTextColor(c.dc(), kRed);
  SetBkColor(c.dc(), kBlue);
  SetBkMode(c.dc(), OPAQUE);
  ASSERT_TRUE(TextOut(c.dc(), 10, 20, "ab", 2));
  EXPECT_EQ(c.at(12, 22), kRed);
  EXPECT_EQ(c.at(10, 20), kBlue);    // cell corner
  EXPECT_EQ(c.at(17, 25), kBlue);    // gap between boxes
  EXPECT_EQ(c.at(25, 35), kBlue);    // last cell pixel
  EXPECT_EQ(c.at(26, 20), kWhite);   // past the run
  EXPECT_EQ(c.at(10, 36), kWhite);   // below the cell
  EXPECT_EQ(c.at(9, 20), kWhite);
}

TEST(TextOut, ClipRegionAndEtoClipped) {
  TestFace on;
  Canvas c(60, 40);
  Selected f(c.dc(), FontSpec{});
  IntersectClipRect(c.dc(), 0, 0, 14, 40);
  TextOut(c.dc(), 10, 0, "ab", 2);
  SelectClipRgn(c.dc(), nullptr);  // GetPixel reads only inside the clip
  EXPECT_EQ(c.at(13, 5), kBlack);
  EXPECT_EQ(c.at(14, 5), kWhite);
  EXPECT_EQ(c.inked(14, 0, 60, 40), 0);

  c.clear();
  SetBkColor(c.dc(), kBlue);
  RECT r{20, 0, 30, 10};
  ASSERT_TRUE(ExtTextOut(c.dc(), 20, 0, ETO_CLIPPED | ETO_OPAQUE, &r, "ab", 2, nullptr));
  EXPECT_EQ(c.at(20, 0), kBlue);
  EXPECT_EQ(c.at(28, 9), kBlue);
  EXPECT_EQ(c.at(21, 1), kBlack);
  EXPECT_EQ(c.at(21, 10), kWhite);  // below the clip rectangle
  EXPECT_EQ(c.at(30, 1), kWhite);

  // ETO_OPAQUE with no text fills the rectangle (CDC::FillSolidRect).
  c.clear();
  RECT fill{1, 2, 5, 6};
  ASSERT_TRUE(ExtTextOut(c.dc(), 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr));
  EXPECT_EQ(c.inked(0, 0, 60, 40), 16);
  EXPECT_EQ(c.at(4, 5), kBlue);
}

TEST(TextOut, ExplicitCharacterDistances) {
  TestFace on;
  Canvas c(80, 20);
  Selected f(c.dc(), FontSpec{});
  const INT dx[3] = {20, 3, 8};
  ASSERT_TRUE(ExtTextOut(c.dc(), 0, 0, 0, nullptr, "abc", 3, dx));
  EXPECT_EQ(c.at(1, 5), kBlack);
  EXPECT_EQ(c.at(8, 5), kWhite);
  EXPECT_EQ(c.at(21, 5), kBlack);  // b at 20
  EXPECT_EQ(c.at(24, 5), kBlack);  // c at 23 overlaps b
  EXPECT_EQ(c.ink_box().right, 30);
}

struct AlignCase {
  UINT align;
  int left;  // cell left for x = 50
  int top;   // cell top for y = 30
};

TEST(TextOut, Alignment) {
  TestFace on;
  Canvas c(100, 60);
  Selected f(c.dc(), FontSpec{});
  const AlignCase cases[] = {
      {TA_LEFT | TA_TOP, 50, 30},     {TA_RIGHT | TA_TOP, 34, 30},
      {TA_CENTER | TA_TOP, 42, 30},   {TA_LEFT | TA_BASELINE, 50, 17},
      {TA_LEFT | TA_BOTTOM, 50, 14},  {TA_RIGHT | TA_BASELINE, 34, 17},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.align);
    c.clear();
    EXPECT_EQ(SetTextAlign(c.dc(), k.align) != GDI_ERROR, true);
    EXPECT_EQ(GetTextAlign(c.dc()), k.align);
    ASSERT_TRUE(TextOut(c.dc(), 50, 30, "ab", 2));
    RECT ink = c.ink_box();
    EXPECT_EQ(ink.left, k.left + 1);
    EXPECT_EQ(ink.top, k.top + 1);
    EXPECT_EQ(ink.right, k.left + 15);
    EXPECT_EQ(ink.bottom, k.top + 12);
  }
  SetTextAlign(c.dc(), TA_LEFT | TA_TOP);
}

TEST(TextOut, UpdateCurrentPosition) {
  TestFace on;
  Canvas c(100, 40);
  Selected f(c.dc(), FontSpec{});
  SetTextAlign(c.dc(), TA_UPDATECP);
  MoveToEx(c.dc(), 10, 5, nullptr);
  TextOut(c.dc(), 0, 0, "ab", 2);
  TextOut(c.dc(), 0, 0, "c", 1);
  POINT p{};
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 34);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(c.ink_box().left, 11);
  EXPECT_EQ(c.ink_box().right, 33);
  EXPECT_EQ(c.at(27, 6), kBlack);  // "c" at 26
  SetTextAlign(c.dc(), TA_UPDATECP | TA_RIGHT);
  TextOut(c.dc(), 0, 0, "d", 1);
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 26);
  SetTextAlign(c.dc(), 0);
}

TEST(TextOut, UnderlineAndStrikeOut) {
  TestFace on;
  Canvas c(60, 40);
  {
    FontSpec s;
    s.underline = true;
    Selected f(c.dc(), s);
    TextOut(c.dc(), 10, 10, "ab", 2);
  }
  // Underline: the baseline row (10 + 13), the run's whole width.
  for (int x = 5; x < 30; ++x) EXPECT_EQ(c.at(x, 23) == kBlack, x >= 10 && x < 26) << x;
  EXPECT_EQ(c.inked(0, 24, 60, 40), 0);
  EXPECT_EQ(c.at(17, 22), kWhite);  // gap column above the line
  c.clear();
  {
    FontSpec s;
    s.strike = true;
    Selected f(c.dc(), s);
    TextOut(c.dc(), 10, 10, "ab", 2);
  }
  // Strike-out: row 10 + 13 / 2, through the gaps too.
  EXPECT_EQ(c.at(10, 16), kBlack);
  EXPECT_EQ(c.at(17, 16), kBlack);
  EXPECT_EQ(c.at(17, 15), kWhite);
  EXPECT_EQ(c.at(17, 17), kWhite);
  EXPECT_EQ(c.at(26, 16), kWhite);
  EXPECT_EQ(c.inked(0, 23, 60, 24), 0);
}

TEST(TextOut, Escapement900RunsUpwards) {
  TestFace on;
  Canvas c(100, 100);
  FontSpec s;
  s.escapement = 900;
  Selected f(c.dc(), s);
  SIZE sz{};
  GetTextExtentPoint32(c.dc(), "ab", 2, &sz);
  EXPECT_EQ(sz.cx, 16);  // extents are along the baseline
  EXPECT_EQ(sz.cy, 16);
  ASSERT_TRUE(TextOut(c.dc(), 50, 80, "ab", 2));
  // "a": baseline columns 1..6 become rows 79-1 .. 79-6; cell rows 1..11
  // become columns 51..61 (the glyph tops face left).
  EXPECT_EQ(c.at(51, 78), kBlack);
  EXPECT_EQ(c.at(61, 73), kBlack);
  EXPECT_EQ(c.at(51, 79), kWhite);
  EXPECT_EQ(c.at(50, 78), kWhite);
  EXPECT_EQ(c.at(62, 78), kWhite);
  EXPECT_EQ(c.at(51, 72), kWhite);  // gap between the glyphs
  EXPECT_EQ(c.at(51, 71), kWhite);
  EXPECT_EQ(c.at(51, 70), kBlack);  // "b"
  RECT ink = c.ink_box();
  EXPECT_EQ(ink.left, 51);
  EXPECT_EQ(ink.right, 62);
  EXPECT_EQ(ink.top, 65);
  EXPECT_EQ(ink.bottom, 79);

  // Opaque background: the cell is 16 wide (cell height) and 16 high (run).
  c.clear();
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), kBlue);
  TextOut(c.dc(), 50, 80, "ab", 2);
  EXPECT_EQ(c.at(50, 79), kBlue);
  EXPECT_EQ(c.at(65, 64), kBlue);
  EXPECT_EQ(c.at(66, 79), kWhite);
  EXPECT_EQ(c.at(50, 80), kWhite);
  EXPECT_EQ(c.at(50, 63), kWhite);
}

TEST(TextOut, OtherEscapementsFailLoudly) {
  TestFace on;
  Canvas c(20, 20);
  FontSpec s;
  s.escapement = 450;
  Selected f(c.dc(), s);
  SetLastError(0);
  EXPECT_FALSE(TextOut(c.dc(), 5, 5, "a", 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_EQ(c.inked(0, 0, 20, 20), 0);
}

TEST(TextOut, RealGlyphsStayInTheirCell) {
  TestFace off(false);
  Canvas c(200, 60);
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "Tahoma", "Symbol"}) {
    SCOPED_TRACE(face);
    c.clear();
    FontSpec s;
    s.face = face;
    s.height = -20;
    Selected f(c.dc(), s);
    // (In Symbol, 0xE9 and 0x80 would be bracket pieces that reach out of
    // the cell by design.)
    const bool symbol = std::string(face) == "Symbol";
    const char* text = symbol ? "Hxgy ab" : "Hxgy \xE9\x80";
    SIZE sz{};
    GetTextExtentPoint32(c.dc(), text, 7, &sz);
    ASSERT_TRUE(TextOut(c.dc(), 20, 10, text, 7));
    RECT ink = c.ink_box();
    EXPECT_GT(c.inked(0, 0, 200, 60), 40);
    EXPECT_GE(ink.left, 20 - 2);
    EXPECT_LE(ink.right, 20 + sz.cx + 2);
    // Antialiased edges of the tallest glyphs may touch one row outside.
    EXPECT_GE(ink.top, 10 - 1);
    EXPECT_LE(ink.bottom, 10 + sz.cy + 1);
    // Antialiased: some edge pixels are between black and white.
    bool grey = false;
    for (int y = ink.top; y < ink.bottom && !grey; ++y)
      for (int x = ink.left; x < ink.right && !grey; ++x) {
        const int g = GetGValue(c.at(x, y));
        grey = g > 30 && g < 225;
      }
    EXPECT_TRUE(grey);
  }
}

TEST(TextOut, MonochromeTargetsGetThresholdedGlyphs) {
  TestFace off(false);
  Canvas colour(120, 40);
  Canvas mono(120, 40, 1);
  FontSpec s;
  s.height = -24;
  {
    Selected f(colour.dc(), s);
    TextOut(colour.dc(), 4, 4, "Wax", 3);
  }
  {
    Selected f(mono.dc(), s);
    TextOut(mono.dc(), 4, 4, "Wax", 3);
  }
  int dark = 0, set = 0, mismatched = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const int g = GetGValue(colour.at(x, y));
      const bool on = mono.at(x, y) == kBlack;
      dark += g < 128;
      set += on;
      mismatched += on != (g < 128);
    }
  EXPECT_GT(set, 50);
  // Coverage of one half or more sets the pixel; rounding may differ by one
  // step at exactly half coverage.
  EXPECT_LE(mismatched, dark / 20 + 2);
}

TEST(TextOut, BadArguments) {
  Canvas c(10, 10);
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "a", 1));
  EXPECT_FALSE(TextOut(c.dc(), 0, 0, nullptr, 1));
  EXPECT_FALSE(TextOut(c.dc(), 0, 0, "a", -1));
  EXPECT_TRUE(TextOut(c.dc(), 0, 0, "", 0));
  EXPECT_FALSE(ExtTextOut(c.dc(), 0, 0, ETO_GLYPH_INDEX, nullptr, "a", 1, nullptr));
}

}  // namespace
