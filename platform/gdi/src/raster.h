#pragma once
// Row-level pixel work shared by drawing and blits: reading and writing rows
// of raw pixels, the raster-operation evaluator and brush patterns.
//
// Raster operations work on raw pixel values of the destination format (a
// palette index on 1, 4 and 8 bpp surfaces, the packed colour otherwise), as
// GDI does. A ternary ROP index is the truth table of the function: bit
// (P << 2 | S << 1 | D) of the index is the result for those input bits.

#include <cstdint>
#include <vector>

#include "dc.h"

namespace qv::gdi {

// Reads n raw pixels of surface row y from column x; writes them back.
void load_row(const Surface& s, int x, int y, int n, uint32_t* out);
void store_row(const Surface& s, int x, int y, int n, const uint32_t* in);

constexpr uint8_t kRopPat = 0xF0, kRopSrc = 0xCC, kRopDst = 0xAA;
inline uint8_t rop_index(DWORD rop3) { return static_cast<uint8_t>((rop3 >> 16) & 0xFF); }
// Whether the function depends on pattern, source and destination.
inline bool rop_uses_pattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }
inline bool rop_uses_source(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }
inline bool rop_uses_dest(uint8_t r) { return ((r >> 1) & 0x55) != (r & 0x55); }
// The ternary index of a binary (pen, destination) operation R2_*.
uint8_t rop2_to_rop3(int rop2);

inline uint32_t eval_rop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((rop >> i) & 1u) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}
// d[i] = rop(p[i], s[i], d[i]) & mask. p or s may be null when the function
// does not use them; write (when given) keeps d[i] where write[i] is 0.
void rop_row(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n, uint32_t mask,
             const uint8_t* write = nullptr);

// A brush realised for one DC: raw pixels of the destination format, tiled
// from the brush origin.
struct Pattern {
  bool none = true;  // null brush: nothing is painted
  bool solid = false;
  uint32_t color = 0;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<uint8_t> opaque;  // 0 = leave the destination (transparent hatch background)
  bool has_transparent = false;
  int org_x = 0, org_y = 0;  // surface position of pattern pixel (0, 0)

  // n pattern pixels of surface row y from column x; write is filled when
  // the pattern has transparent pixels.
  void row(int x, int y, int n, uint32_t* out, uint8_t* write) const;
};
Pattern make_pattern(const DC& dc, const Brush* brush);
Pattern solid_pattern(uint32_t raw);

// Paints the surface pixels of rgn (surface coordinates) with the pattern
// through rop; rgn is intersected with the DC's clip first.
void paint_region(DC& dc, const Region& rgn, const Pattern& pat, uint8_t rop);
void paint_rect(DC& dc, const RECT& surface_rc, const Pattern& pat, uint8_t rop);

// Thread-local scratch rows (no allocation per row on hot paths).
uint32_t* scratch(int which, size_t n);
uint8_t* scratch8(size_t n);

}  // namespace qv::gdi
