// The system bitmaps the program asks for, drawn in code: the menu check
// mark and submenu arrow (monochrome: the mark in 0 bits, so a blit paints
// it in the text colour on the background colour) and the scroll arrows.

#include "sysbitmaps.h"

#include <cstdint>
#include <vector>

#include "base/winerror.h"

namespace qv::user {

namespace {

// Rows of a 13 x 13 glyph, '#' = the mark. Device bitmap rows are WORD
// aligned, the leftmost pixel in the high bit.
HBITMAP mono_glyph(const char* const rows[13]) {
  uint8_t bits[13][2] = {};
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x)
      if (rows[y][x] != '#') bits[y][x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(13, 13, 1, 1, bits);
}

const char* const kCheck[13] = {
    ".............", ".............", ".............", "..........#..", ".........##..",
    "...#....###..", "...##..###...", "...#####.....", "....###......", ".....#.......",
    ".............", ".............", ".............",
};
const char* const kMenuArrow[13] = {
    ".............", ".............", ".............", ".....#.......", ".....##......",
    ".....###.....", ".....####....", ".....###.....", ".....##......", ".....#.......",
    ".............", ".............", ".............",
};

// A 16 x 16 raised button with a black arrow (dir 0 up, 1 down, 2 right,
// 3 left); grey arrow when inactive, pushed look when down.
HBITMAP arrow_button(int dir, bool pushed, bool inactive) {
  // 32 bpp device pixels: 0x00RRGGBB.
  std::vector<uint32_t> pixels(16 * 16);
  struct Canvas {
    std::vector<uint32_t>& p;
    void put(int x, int y, uint32_t v) const { p[static_cast<size_t>(y) * 16 + static_cast<size_t>(x)] = v; }
  } s{pixels};
  auto px = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
  uint32_t face = px(GetSysColor(COLOR_3DFACE)), light = px(GetSysColor(COLOR_3DLIGHT)),
           hi = px(GetSysColor(COLOR_3DHILIGHT)), shadow = px(GetSysColor(COLOR_3DSHADOW)),
           dark = px(GetSysColor(COLOR_3DDKSHADOW)), ink = px(inactive ? GetSysColor(COLOR_GRAYTEXT) : 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) s.put(x, y, face);
  for (int i = 0; i < 16; ++i) {
    if (pushed) {
      s.put(i, 0, shadow);
      s.put(0, i, shadow);
      s.put(i, 15, shadow);
      s.put(15, i, shadow);
    } else {
      s.put(i, 0, light);
      s.put(0, i, light);
      s.put(i, 15, dark);
      s.put(15, i, dark);
      if (i >= 1 && i <= 14) {
        s.put(i, 1, hi);
        s.put(1, i, hi);
        s.put(i, 14, shadow);
        s.put(14, i, shadow);
      }
    }
  }
  int off = pushed ? 1 : 0;
  // A triangle of 4 rows: widths 1, 3, 5, 7.
  for (int r = 0; r < 4; ++r)
    for (int k = -r; k <= r; ++k) {
      int x, y;
      switch (dir) {
        case 0: x = 7 + k; y = 6 + r; break;
        case 1: x = 7 + k; y = 9 - r; break;
        case 2: x = 9 - r; y = 7 + k; break;
        default: x = 6 + r; y = 7 + k; break;
      }
      s.put(x + off, y + off, ink);
    }
  return CreateBitmap(16, 16, 1, 32, pixels.data());
}

}  // namespace

HBITMAP make_system_bitmap(int obm) {
  switch (obm) {
    case OBM_CHECK: return mono_glyph(kCheck);
    case OBM_MNARROW: return mono_glyph(kMenuArrow);
    case OBM_UPARROW: return arrow_button(0, false, false);
    case OBM_DNARROW: return arrow_button(1, false, false);
    case OBM_RGARROW: return arrow_button(2, false, false);
    case OBM_LFARROW: return arrow_button(3, false, false);
    case OBM_UPARROWD: return arrow_button(0, true, false);
    case OBM_DNARROWD: return arrow_button(1, true, false);
    case OBM_RGARROWD: return arrow_button(2, true, false);
    case OBM_LFARROWD: return arrow_button(3, true, false);
    case OBM_UPARROWI: return arrow_button(0, false, true);
    case OBM_DNARROWI: return arrow_button(1, false, true);
    case OBM_RGARROWI: return arrow_button(2, false, true);
    case OBM_LFARROWI: return arrow_button(3, false, true);
    case OBM_COMBO: return arrow_button(1, false, false);
    default:
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
  }
}

}  // namespace qv::user
