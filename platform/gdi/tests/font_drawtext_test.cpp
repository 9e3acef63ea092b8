// DrawText with the test face (16 pixels: ascent 13, descent 3, every
// character 8 pixels wide; glyphs are boxes at columns 1..6 and rows 1..11
// of their cell), so every rectangle and pixel is known exactly.

#include <gtest/gtest.h>

#include <string>

#include "font_test_util.h"

using fonttest::Canvas;
using fonttest::FontSpec;
using fonttest::Selected;
using fonttest::TestFace;

namespace {

struct CalcCase {
  const char* text;
  UINT format;
  RECT in;
  RECT out;
  int result;
};

TEST(DrawText, CalcRect) {
  TestFace on;
  Canvas c(10, 10);
  Selected f(c.dc(), FontSpec{});
  const CalcCase cases[] = {
      {"Hello", DT_SINGLELINE, {10, 20, 30, 25}, {10, 20, 50, 36}, 16},
      {"Hello", 0, {10, 20, 30, 25}, {10, 20, 50, 36}, 16},
      {"ab\ncde", 0, {0, 0, 100, 0}, {0, 0, 24, 32}, 32},
      {"ab\r\ncde\rf", 0, {0, 0, 100, 0}, {0, 0, 24, 48}, 48},
      {"ab\n", 0, {0, 0, 100, 0}, {0, 0, 16, 16}, 16},
      {"ab\n\ncd", 0, {0, 0, 100, 0}, {0, 0, 16, 48}, 48},
      {"ab\ncde", DT_SINGLELINE, {0, 0, 100, 0}, {0, 0, 48, 16}, 16},
      // Word breaks: "aaa bbb" is 56 wide, more than 50.
      {"aaa bbb ccc", DT_WORDBREAK, {0, 0, 50, 0}, {0, 0, 24, 48}, 48},
      {"aaa bbb ccc", DT_WORDBREAK, {0, 0, 56, 0}, {0, 0, 56, 32}, 32},
      {"aaa   bbb", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 24, 32}, 32},
      // A word wider than the box keeps its own line and widens the box.
      {"abcdefghij k", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 80, 32}, 32},
      {"aa bb\ncc", DT_WORDBREAK, {0, 0, 20, 0}, {0, 0, 16, 48}, 48},
      {"aaa bbb", DT_WORDBREAK | DT_SINGLELINE, {0, 0, 20, 0}, {0, 0, 56, 16}, 16},
      // Prefixes.
      {"&File", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 32, 16}, 16},
      {"a&&b", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 24, 16}, 16},
      {"ab&", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 16, 16}, 16},
      {"&File", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 0, 0}, {0, 0, 40, 16}, 16},
      // Tabs: stops every 8 average widths (64 pixels) with DT_EXPANDTABS.
      {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 0, 0}, {0, 0, 72, 16}, 16},
      {"abcdefgh\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 0, 0}, {0, 0, 136, 16}, 16},
      {"a\tb", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 24, 16}, 16},
      // The menu measure: text plus three spaces.
      {"Open\tCtrl+O   ", DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 0, 0},
       {0, 0, 136, 16}, 16},
      // Vertical placement does not change the measure.
      {"ab", DT_SINGLELINE | DT_VCENTER, {5, 5, 100, 100}, {5, 5, 21, 21}, 16},
      {"", DT_SINGLELINE, {5, 5, 100, 100}, {5, 5, 5, 5}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    RECT r = k.in;
    EXPECT_EQ(DrawText(c.dc(), k.text, -1, &r, k.format | DT_CALCRECT), k.result);
    EXPECT_EQ(r.left, k.out.left);
    EXPECT_EQ(r.top, k.out.top);
    EXPECT_EQ(r.right, k.out.right);
    EXPECT_EQ(r.bottom, k.out.bottom);
  }
  EXPECT_TRUE(c.white(0, 0));  // DT_CALCRECT draws nothing
  EXPECT_EQ(c.inked(0, 0, 10, 10), 0);
}

TEST(DrawText, CharacterCountAndExternalLeading) {
  TestFace off(false);
  Canvas c(10, 10);
  Selected f(c.dc(), FontSpec{});
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc(), &tm);
  ASSERT_GT(tm.tmExternalLeading, 0);
  RECT r{0, 0, 0, 0};
  EXPECT_EQ(DrawText(c.dc(), "abc\ndef", 3, &r, DT_CALCRECT), tm.tmHeight);
  SIZE sz{};
  GetTextExtentPoint32(c.dc(), "abc", 3, &sz);
  EXPECT_EQ(r.right, sz.cx);
  r = RECT{0, 0, 0, 0};
  EXPECT_EQ(DrawText(c.dc(), "a\nb", -1, &r, DT_CALCRECT | DT_EXTERNALLEADING),
            2 * (tm.tmHeight + tm.tmExternalLeading));
}

// Left edge of the first glyph box drawn in row y, or -1.
int first_ink_column(const Canvas& c, int y, int width) {
  for (int x = 0; x < width; ++x)
    if (!c.white(x, y)) return x;
  return -1;
}
int first_ink_row(const Canvas& c, int x, int height) {
  for (int y = 0; y < height; ++y)
    if (!c.white(x, y)) return y;
  return -1;
}

struct PlaceCase {
  UINT format;
  int x0;      // left of the text cell
  int y0;      // top of the text cell
  int result;  // DrawText's return value
};

TEST(DrawText, Placement) {
  TestFace on;
  Canvas c(120, 60);
  Selected f(c.dc(), FontSpec{});
  RECT box{10, 10, 110, 40};  // 100 x 30; "ab" is 16 x 16
  const PlaceCase cases[] = {
      {DT_SINGLELINE, 10, 10, 16},
      {DT_SINGLELINE | DT_CENTER, 52, 10, 16},
      {DT_SINGLELINE | DT_RIGHT, 94, 10, 16},
      {DT_SINGLELINE | DT_VCENTER, 10, 17, 23},
      {DT_SINGLELINE | DT_BOTTOM, 10, 24, 30},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 94, 24, 30},
      {DT_SINGLELINE | DT_VCENTER | DT_CENTER, 52, 17, 23},
      // Without DT_SINGLELINE the vertical flags do nothing.
      {DT_BOTTOM, 10, 10, 16},
      {DT_VCENTER | DT_CENTER, 52, 10, 16},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.format);
    c.clear();
    RECT r = box;
    EXPECT_EQ(DrawText(c.dc(), "ab", 2, &r, k.format), k.result);
    EXPECT_EQ(r.right, box.right);  // the rectangle is left alone
    EXPECT_EQ(first_ink_column(c, k.y0 + 5, 120), k.x0 + 1);
    EXPECT_EQ(first_ink_row(c, k.x0 + 3, 60), k.y0 + 1);
    RECT ink = c.ink_box();
    EXPECT_EQ(ink.left, k.x0 + 1);
    EXPECT_EQ(ink.top, k.y0 + 1);
    EXPECT_EQ(ink.right, k.x0 + 15);
    EXPECT_EQ(ink.bottom, k.y0 + 12);
  }
}

TEST(DrawText, MultiLineAlignment) {
  TestFace on;
  Canvas c(120, 60);
  Selected f(c.dc(), FontSpec{});
  RECT r{0, 0, 100, 60};
  EXPECT_EQ(DrawText(c.dc(), "abcd\nab", -1, &r, DT_CENTER), 32);
  EXPECT_EQ(first_ink_column(c, 5, 120), 34 + 1);   // (100 - 32) / 2
  EXPECT_EQ(first_ink_column(c, 21, 120), 42 + 1);  // (100 - 16) / 2
  c.clear();
  r = RECT{0, 0, 50, 60};
  EXPECT_EQ(DrawText(c.dc(), "aaa bbb ccc", -1, &r, DT_WORDBREAK | DT_RIGHT), 48);
  for (int line = 0; line < 3; ++line) EXPECT_EQ(first_ink_column(c, 16 * line + 5, 120), 27);
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
  TestFace on;
  Canvas c(100, 40);
  Selected f(c.dc(), FontSpec{});
  RECT r{0, 0, 20, 10};
  DrawText(c.dc(), "abcdef", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(c.ink_box().right, 20);
  EXPECT_EQ(c.ink_box().bottom, 10);
  c.clear();
  DrawText(c.dc(), "abcdef", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(c.ink_box().right, 47);
  EXPECT_EQ(c.ink_box().bottom, 12);
}

TEST(DrawText, PrefixUnderline) {
  TestFace on;
  Canvas c(100, 40);
  Selected f(c.dc(), FontSpec{});
  RECT r{0, 0, 100, 40};
  DrawText(c.dc(), "a&bc", -1, &r, DT_SINGLELINE);
  // The underline is on the baseline row (13), under "b" only.
  for (int x = 0; x < 30; ++x) EXPECT_EQ(c.white(x, 13), x < 8 || x >= 16) << x;
  EXPECT_EQ(c.inked(0, 14, 100, 40), 0);
  c.clear();
  DrawText(c.dc(), "a&bc", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(c.inked(0, 13, 100, 14), 0);
  EXPECT_EQ(c.ink_box().right, 23);
  c.clear();
  DrawText(c.dc(), "a&bc", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
  EXPECT_EQ(c.inked(0, 0, 100, 13), 0);
  EXPECT_EQ(c.inked(8, 13, 16, 14), 8);
  c.clear();
  DrawText(c.dc(), "a&&b", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(c.inked(0, 13, 100, 14), 0);
  EXPECT_EQ(c.ink_box().right, 23);  // three boxes: "a&b"
}

TEST(DrawText, OpaqueBackgroundFillsEachLine) {
  TestFace on;
  Canvas c(100, 60);
  Selected f(c.dc(), FontSpec{});
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(255, 0, 0));
  RECT r{0, 0, 100, 60};
  DrawText(c.dc(), "abc\na", -1, &r, 0);
  EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.at(23, 15), RGB(255, 0, 0));
  EXPECT_TRUE(c.white(24, 0));
  EXPECT_EQ(c.at(7, 31), RGB(255, 0, 0));
  EXPECT_TRUE(c.white(8, 16));
  EXPECT_TRUE(c.white(0, 32));
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
}

TEST(DrawText, BadArguments) {
  TestFace on;
  Canvas c(10, 10);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawText(c.dc(), "a", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawText(c.dc(), nullptr, 3, &r, 0), 0);
  EXPECT_EQ(DrawText(nullptr, "a", 1, &r, 0), 0);
  SetLastError(0);
  EXPECT_EQ(DrawText(c.dc(), "a", 1, &r, DT_END_ELLIPSIS), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
