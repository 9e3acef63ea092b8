// Raster operations: every named ROP3 code against pixels worked out by
// hand, and the monochrome/colour conversions of blits.

#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "gdi_test_util.h"

using qv::gdi::test::MonoDC;
using qv::gdi::test::TestDC;

namespace {

// Channel values chosen so that every bit combination of P, S and D occurs.
constexpr uint32_t P = 0x00F0F00F;  // pattern (brush) as a raw pixel
constexpr uint32_t S = 0x00CCCC33;  // source
constexpr uint32_t D = 0x00AA55AA;  // destination
constexpr uint32_t M = 0x00FFFFFF;

COLORREF ref(uint32_t raw) { return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF); }

struct RopCase {
  const char* name;
  DWORD rop;
  uint32_t expected;
};

const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, S},
    {"SRCPAINT", SRCPAINT, S | D},
    {"SRCAND", SRCAND, S & D},
    {"SRCINVERT", SRCINVERT, S ^ D},
    {"SRCERASE", SRCERASE, S & (~D & M)},
    {"NOTSRCCOPY", NOTSRCCOPY, ~S & M},
    {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & M},
    {"MERGECOPY", MERGECOPY, P & S},
    {"MERGEPAINT", MERGEPAINT, (~S | D) & M},
    {"PATCOPY", PATCOPY, P},
    {"PATPAINT", PATPAINT, (P | ~S | D) & M},
    {"PATINVERT", PATINVERT, P ^ D},
    {"DSTINVERT", DSTINVERT, ~D & M},
    {"BLACKNESS", BLACKNESS, 0},
    {"WHITENESS", WHITENESS, M},
    {"DSna", 0x00220326, D & ~S & M},
    {"PSDPxax", 0x00B8074A, ((P ^ D) & S) ^ P},
    {"DPSoon", 0x000102A9, ~(D | P | S) & M},
    {"DPSxx", 0x00960169, P ^ D ^ S},
    {"SPna", 0x000C0324, S & ~P & M},
    {"DSPDxox", 0x00740000, ((D ^ P) | S) ^ D},
};

class RopTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(RopTest, BitBltGivesTheBooleanFunction) {
  const RopCase& c = GetParam();
  TestDC dst(4, 3, ref(D)), src(4, 3, ref(S));
  HBRUSH br = CreateSolidBrush(ref(P));
  HGDIOBJ old = SelectObject(dst.dc(), br);
  ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 1, src.dc(), 0, 0, c.rop));
  EXPECT_EQ(dst.raw(1, 1), c.expected) << c.name;
  EXPECT_EQ(dst.raw(2, 1), c.expected) << c.name;
  EXPECT_EQ(dst.raw(0, 1), D) << "outside the rectangle";
  EXPECT_EQ(dst.raw(3, 1), D);
  EXPECT_EQ(dst.raw(1, 0), D);
  SelectObject(dst.dc(), old);
  DeleteObject(br);
}

INSTANTIATE_TEST_SUITE_P(All, RopTest, ::testing::ValuesIn(kRops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RopTest, PatBltRefusesSourceRops) {
  TestDC dst(2, 2);
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(dst.dc(), 0, 0, 2, 2, BLACKNESS));
  EXPECT_EQ(dst.at(1, 1), RGB(0, 0, 0));
  // Negative sizes extend left and up.
  EXPECT_TRUE(PatBlt(dst.dc(), 2, 2, -1, -1, WHITENESS));
  EXPECT_EQ(dst.at(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 0));
}

TEST(RopTest, Rop2LinesWithXorRestoreOnSecondPass) {
  TestDC dst(8, 2, RGB(10, 200, 30));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
  HGDIOBJ old = SelectObject(dst.dc(), pen);
  SetROP2(dst.dc(), R2_XORPEN);
  MoveToEx(dst.dc(), 0, 0, nullptr);
  LineTo(dst.dc(), 8, 0);
  EXPECT_EQ(dst.at(3, 0), RGB(10 ^ 255, 200, 30 ^ 255));
  MoveToEx(dst.dc(), 0, 0, nullptr);
  LineTo(dst.dc(), 8, 0);
  EXPECT_EQ(dst.at(3, 0), RGB(10, 200, 30));
  SetROP2(dst.dc(), R2_NOT);
  MoveToEx(dst.dc(), 0, 1, nullptr);
  LineTo(dst.dc(), 8, 1);
  EXPECT_EQ(dst.at(5, 1), RGB(245, 55, 225));
  SelectObject(dst.dc(), old);
  DeleteObject(pen);
}

TEST(MonoConversion, ColourToMonoMarksTheSourceBackgroundColour) {
  TestDC src(3, 1);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 255));
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 0));
  SetPixel(src.dc(), 2, 0, RGB(255, 0, 254));
  MonoDC mono(3, 1);
  SetBkColor(src.dc(), RGB(255, 0, 255));
  // The destination's colours play no part.
  SetTextColor(mono.dc(), RGB(255, 255, 255));
  SetBkColor(mono.dc(), RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(mono.bit(0, 0), 1);
  EXPECT_EQ(mono.bit(1, 0), 0);
  EXPECT_EQ(mono.bit(2, 0), 0);
}

TEST(MonoConversion, MonoToColourUsesDestinationTextAndBackground) {
  MonoDC mono(2, 1);
  PatBlt(mono.dc(), 0, 0, 1, 1, WHITENESS);
  PatBlt(mono.dc(), 1, 0, 1, 1, BLACKNESS);
  TestDC dst(2, 1);
  SetTextColor(dst.dc(), RGB(10, 20, 30));
  SetBkColor(dst.dc(), RGB(200, 100, 50));
  // The source DC's colours play no part.
  SetTextColor(mono.dc(), RGB(1, 2, 3));
  SetBkColor(mono.dc(), RGB(4, 5, 6));
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.at(0, 0), RGB(200, 100, 50));  // 1 bit: background colour
  EXPECT_EQ(dst.at(1, 0), RGB(10, 20, 30));    // 0 bit: text colour
}

TEST(MonoConversion, MonoToColourThroughSrcAnd) {
  MonoDC mono(2, 1);
  PatBlt(mono.dc(), 0, 0, 1, 1, WHITENESS);
  PatBlt(mono.dc(), 1, 0, 1, 1, BLACKNESS);
  TestDC dst(2, 1, RGB(0x12, 0x34, 0x56));
  SetTextColor(dst.dc(), RGB(0, 0, 0));
  SetBkColor(dst.dc(), RGB(255, 255, 255));
  BitBlt(dst.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCAND);
  EXPECT_EQ(dst.at(0, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(dst.at(1, 0), RGB(0, 0, 0));
}

// Mask rows are read and written a byte at a time: runs that begin and end
// inside a byte keep the bits around them, both ways.
TEST(MonoConversion, RunsInsideBytesKeepTheirNeighbours) {
  const COLORREF key = RGB(255, 0, 255);
  TestDC src(24, 1, RGB(0, 0, 0));
  for (int x : {3, 7, 8, 12, 16, 17}) SetPixel(src.dc(), x, 0, key);
  SetBkColor(src.dc(), key);
  MonoDC mono(24, 1);
  PatBlt(mono.dc(), 0, 0, 24, 1, WHITENESS);
  // Columns 3 to 16 from the source; 0 to 2 and 17 to 23 stay set.
  ASSERT_TRUE(BitBlt(mono.dc(), 3, 0, 14, 1, src.dc(), 3, 0, SRCCOPY));
  for (int x = 0; x < 24; ++x) {
    const bool copied = x >= 3 && x < 17;
    const bool keyed = x == 3 || x == 7 || x == 8 || x == 12 || x == 16;
    EXPECT_EQ(mono.bit(x, 0), !copied || keyed ? 1 : 0) << x;
  }
  // Back to colour from column 5 on: 1 bits take the background colour.
  TestDC dst(24, 1, RGB(9, 9, 9));
  SetTextColor(dst.dc(), RGB(0, 0, 0));
  SetBkColor(dst.dc(), RGB(255, 255, 255));
  ASSERT_TRUE(BitBlt(dst.dc(), 1, 0, 13, 1, mono.dc(), 5, 0, SRCCOPY));
  for (int x = 0; x < 24; ++x) {
    const int from = x - 1 + 5;
    const COLORREF want = x < 1 || x >= 14 ? RGB(9, 9, 9) : mono.bit(from, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    EXPECT_EQ(dst.at(x, 0), want) << x;
  }
}

// The transparent blit of the skinned controls: a mask made by colour-to-mono
// conversion, then SRCAND of the mask and SRCPAINT of the masked image.
TEST(MonoConversion, TransparentBlitSequenceKeepsKeyColourPixels) {
  const COLORREF key = RGB(255, 0, 255);
  TestDC image(3, 1);
  SetPixel(image.dc(), 0, 0, key);
  SetPixel(image.dc(), 1, 0, RGB(10, 20, 30));
  SetPixel(image.dc(), 2, 0, key);
  TestDC dest(3, 1, RGB(100, 110, 120));
  MonoDC mask(3, 1);
  SetBkColor(image.dc(), key);
  BitBlt(mask.dc(), 0, 0, 3, 1, image.dc(), 0, 0, SRCCOPY);
  SetBkColor(image.dc(), RGB(0, 0, 0));
  SetTextColor(image.dc(), RGB(255, 255, 255));
  BitBlt(image.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, SRCAND);
  SetBkColor(dest.dc(), RGB(255, 255, 255));
  SetTextColor(dest.dc(), RGB(0, 0, 0));
  BitBlt(dest.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, SRCAND);
  BitBlt(dest.dc(), 0, 0, 3, 1, image.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(dest.at(0, 0), RGB(100, 110, 120));
  EXPECT_EQ(dest.at(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dest.at(2, 0), RGB(100, 110, 120));
}

TEST(MaskBltTest, ForegroundWhereMaskIsSetBackgroundElsewhere) {
  TestDC src(2, 1, RGB(1, 2, 3)), dst(2, 1, RGB(50, 60, 70));
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mask);
  SetPixel(mdc, 0, 0, RGB(255, 255, 255));
  SelectObject(mdc, old);
  DeleteDC(mdc);
  // Foreground SRCCOPY, background: keep the destination.
  ASSERT_TRUE(MaskBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(dst.at(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(dst.at(1, 0), RGB(50, 60, 70));
  DeleteObject(mask);
}

TEST(BlitTest, OverlappingCopyWithinOneSurface) {
  TestDC d(1, 5);
  for (int y = 0; y < 5; ++y) SetPixel(d.dc(), 0, y, RGB(y, 0, 0));
  BitBlt(d.dc(), 0, 1, 1, 4, d.dc(), 0, 0, SRCCOPY);
  for (int y = 1; y < 5; ++y) EXPECT_EQ(d.at(0, y), RGB(y - 1, 0, 0));
}

TEST(BlitTest, StretchNearestAndMirror) {
  TestDC src(2, 1), dst(4, 1);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
  SetStretchBltMode(dst.dc(), COLORONCOLOR);
  StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.at(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.at(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.at(3, 0), RGB(0, 0, 255));
  // A negative width runs left from x: the rectangle [x - 4, x).
  StretchBlt(dst.dc(), 4, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.at(3, 0), RGB(255, 0, 0));
}

TEST(BlitTest, StretchShrinkModes) {
  TestDC src(2, 1), dst(1, 1);
  SetPixel(src.dc(), 0, 0, RGB(200, 100, 0));
  SetPixel(src.dc(), 1, 0, RGB(100, 50, 255));
  SetStretchBltMode(dst.dc(), HALFTONE);
  StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(150, 75, 128));
  SetStretchBltMode(dst.dc(), BLACKONWHITE);
  StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(200 & 100, 100 & 50, 0));
  SetStretchBltMode(dst.dc(), WHITEONBLACK);
  StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(200 | 100, 100 | 50, 255));
}

TEST(BlitTest, SourceOutsideItsBitmapLeavesDestination) {
  TestDC src(2, 2, RGB(1, 1, 1)), dst(4, 4, RGB(9, 9, 9));
  BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), -1, -1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(dst.at(1, 1), RGB(1, 1, 1));
  EXPECT_EQ(dst.at(2, 2), RGB(1, 1, 1));
  EXPECT_EQ(dst.at(3, 3), RGB(9, 9, 9));
}

}  // namespace
