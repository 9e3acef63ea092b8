// Palettes: entries, nearest index, PALETTEINDEX colours.

#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "gdi_test_util.h"

using qv::gdi::test::TestDC;

namespace {

HPALETTE make_palette(std::initializer_list<PALETTEENTRY> entries) {
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[16];
  } pal{};
  pal.lp.palVersion = 0x300;
  pal.lp.palNumEntries = WORD(entries.size());
  PALETTEENTRY* out = pal.lp.palPalEntry;  // the table runs on into `more`
  for (const auto& e : entries) *out++ = e;
  return CreatePalette(&pal.lp);
}

TEST(PaletteTest, NearestIndexIsLeastSquaredDistance) {
  HPALETTE p = make_palette({{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 0, 0, 0}, {0, 0, 100, 0}});
  struct Case {
    COLORREF c;
    UINT index;
  } cases[] = {
      {RGB(0, 0, 0), 0},       {RGB(250, 250, 250), 1}, {RGB(150, 0, 0), 2},
      {RGB(60, 0, 60), 3},  // black 7200, blue 5200
      {RGB(100, 0, 0), 0},  // black and red both 10000: the lower index
      {PALETTEINDEX(3), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(GetNearestPaletteIndex(p, c.c), c.index) << std::hex << c.c;
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, 0), CLR_INVALID);
  DeleteObject(p);
}

TEST(PaletteTest, EntriesGetSetAndDefault) {
  HPALETTE p = make_palette({{1, 2, 3, 0}, {4, 5, 6, 0}});
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 2u);
  PALETTEENTRY e[4] = {};
  EXPECT_EQ(GetPaletteEntries(p, 1, 4, e), 1u);
  EXPECT_EQ(e[0].peRed, 4);
  PALETTEENTRY n{7, 8, 9, 0};
  EXPECT_EQ(SetPaletteEntries(p, 0, 1, &n), 1u);
  GetPaletteEntries(p, 0, 1, e);
  EXPECT_EQ(e[0].peBlue, 9);
  HPALETTE def = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetPaletteEntries(def, 0, 0, nullptr), 20u);
  PALETTEENTRY sys[20];
  GetPaletteEntries(def, 0, 20, sys);
  EXPECT_EQ(sys[0].peRed, 0);
  EXPECT_EQ(sys[7].peRed, 192);
  EXPECT_EQ(sys[19].peGreen, 255);
  EXPECT_EQ(SetPaletteEntries(def, 0, 1, &n), 0u) << "the default palette is fixed";
  DeleteObject(p);
}

TEST(PaletteTest, PaletteIndexColoursOnATrueColourDC) {
  TestDC d(2, 1);
  HPALETTE p = make_palette({{10, 20, 30, 0}, {40, 50, 60, 0}});
  HPALETTE old = SelectPalette(d.dc(), p, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(d.dc()), 0u);
  SetPixel(d.dc(), 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(d.at(0, 0), RGB(40, 50, 60));
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(0));
  RECT r{1, 0, 2, 1};
  qv::gdi::test::fill_rect(d.dc(), r, b);
  EXPECT_EQ(d.at(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetNearestColor(d.dc(), PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetCurrentObject(d.dc(), OBJ_PAL), p);
  SelectPalette(d.dc(), old, FALSE);
  DeleteObject(b);
  DeleteObject(p);
}

TEST(PaletteTest, NearestColourOnAMonochromeBitmap) {
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetNearestColor(mem, RGB(200, 200, 200)), RGB(255, 255, 255));
  EXPECT_EQ(GetNearestColor(mem, RGB(20, 60, 20)), RGB(0, 0, 0));
  DeleteDC(mem);
}

}  // namespace
