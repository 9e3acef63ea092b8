/*
 * Combines rows of raw pixel values with patterns and raster operations, and fills regions with
 * them. A brush is first turned into a Pattern whose colours are already pixels of the
 * destination; paint_region then clips the region and works through its boxes row by row. At 32
 * bpp rows are changed in place, while other depths are unpacked to one 32-bit value per pixel,
 * combined and packed again. The temporary rows come from per-thread buffers that are reused
 * between calls, so a pointer to one must not be held across calls that may ask for the same
 * buffer.
 */
#include "raster.h"

#include <algorithm>
#include <cstring>

namespace qv::gdi {

// Four separate buffers per thread, chosen by the low two bits of which. They only grow and aren't
// cleared, so expect old contents. Rows needed at the same time must use different slots:
// paint_region has the destination in 0 and the pattern in 1.
uint32_t* scratch(int which, size_t n) {
  thread_local std::vector<uint32_t> bufs[4];
  auto& b = bufs[which & 3];
  if (b.size() < n) b.resize(n);
  return b.data();
}

uint8_t* scratch8(size_t n) {
  thread_local std::vector<uint8_t> buf;
  if (buf.size() < n) buf.resize(n);
  return buf.data();
}

// Yields raw pixel values, not colours, with the lowest byte first: bytes 11 22 33 (hex) at 24 bpp
// give 0x332211. Nothing is checked against the surface size, so the span must already be clipped.
void load_row(const Surface& s, int x, int y, int n, uint32_t* out) {
  const uint8_t* p = s.row(y);
  switch (s.bpp) {
    case 32:
      std::memcpy(out, p + 4 * size_t(x), 4 * size_t(n));
      break;
    case 24:
      p += 3 * size_t(x);
      for (int i = 0; i < n; ++i, p += 3) out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      break;
    case 16:
      p += 2 * size_t(x);
      for (int i = 0; i < n; ++i, p += 2) out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
      break;
    case 8:
      p += x;
      for (int i = 0; i < n; ++i) out[i] = p[i];
      break;
    case 1:
      // Masks: unpacked a byte at a time rather than pixel by pixel.
      for (int i = 0; i < n;) {
        // The leftmost pixel is the top bit: pixel 10 is in byte 1, bit 2 from the left, so it is
        // read with a shift of 5. Only the first byte can start midway.
        const int c = x + i;
        const unsigned byte = p[c >> 3];
        for (int b = c & 7; b < 8 && i < n; ++b, ++i) out[i] = (byte >> (7 - b)) & 1u;
      }
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = s.get(x + i, y);
      break;
  }
}

// The reverse of load_row; bits above the surface's depth are dropped.
void store_row(const Surface& s, int x, int y, int n, const uint32_t* in) {
  uint8_t* p = s.row(y);
  switch (s.bpp) {
    case 32:
      std::memcpy(p + 4 * size_t(x), in, 4 * size_t(n));
      break;
    case 24:
      p += 3 * size_t(x);
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
      }
      break;
    case 16:
      p += 2 * size_t(x);
      for (int i = 0; i < n; ++i, p += 2) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
      }
      break;
    case 8:
      p += x;
      for (int i = 0; i < n; ++i) p[i] = uint8_t(in[i]);
      break;
    case 1:
      for (int i = 0; i < n;) {
        const int c = x + i;
        uint8_t& byte = p[c >> 3];
        // Starts from the stored byte, so neighbouring pixels outside the span keep their bits.
        unsigned v = byte;
        for (int b = c & 7; b < 8 && i < n; ++b, ++i) {
          const unsigned bit = 0x80u >> b;
          v = (in[i] & 1u) ? (v | bit) : (v & ~bit);
        }
        byte = uint8_t(v);
      }
      break;
    default:
      for (int i = 0; i < n; ++i) s.put(x + i, y, in[i]);
      break;
  }
}

// A pen mode less one is a 4-bit truth table indexed by pen * 2 + destination. It is spread over
// the 8 entries of a ternary code, where bit 2 of the index is the pattern, bit 1 the source
// (ignored) and bit 0 the destination. R2_XORPEN, 7, gives table 0110 and so 0x5A, the P ^ D case
// of rop_row.
uint8_t rop2_to_rop3(int rop2) {
  int t = std::clamp(rop2, 1, 16) - 1;
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) out = uint8_t(out | (1u << i));
  }
  return out;
}

namespace {
// A missing pattern or source reads as 0. Where write holds 0 the destination pixel stays as it
// is; elsewhere the result is cut to mask.
template <class F>
void apply(uint32_t* d, const uint32_t* s, const uint32_t* p, int n, uint32_t mask, const uint8_t* write,
           F f) {
  if (write) {
    for (int i = 0; i < n; ++i)
      if (write[i]) d[i] = f(p ? p[i] : 0u, s ? s[i] : 0u, d[i]) & mask;
  } else {
    for (int i = 0; i < n; ++i) d[i] = f(p ? p[i] : 0u, s ? s[i] : 0u, d[i]) & mask;
  }
}
}  // namespace

// Common codes get their own loop; the default case handles the rest through eval_rop. s may be
// null for codes that don't use the source, and p for those that don't use the pattern.
void rop_row(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n, uint32_t mask,
             const uint8_t* write) {
  using U = uint32_t;
  switch (rop) {
    case 0x00: apply(d, s, p, n, mask, write, [](U, U, U) { return 0u; }); break;
    case 0xFF: apply(d, s, p, n, mask, write, [](U, U, U) { return ~0u; }); break;
    case 0xCC: apply(d, s, p, n, mask, write, [](U, U S, U) { return S; }); break;
    case 0xF0: apply(d, s, p, n, mask, write, [](U P, U, U) { return P; }); break;
    // The result is the destination itself, so there is nothing to do.
    case 0xAA: break;
    case 0x55: apply(d, s, p, n, mask, write, [](U, U, U D) { return ~D; }); break;
    case 0x5A: apply(d, s, p, n, mask, write, [](U P, U, U D) { return P ^ D; }); break;
    case 0x66: apply(d, s, p, n, mask, write, [](U, U S, U D) { return S ^ D; }); break;
    case 0x88: apply(d, s, p, n, mask, write, [](U, U S, U D) { return S & D; }); break;
    case 0xEE: apply(d, s, p, n, mask, write, [](U, U S, U D) { return S | D; }); break;
    case 0x44: apply(d, s, p, n, mask, write, [](U, U S, U D) { return S & ~D; }); break;
    case 0x33: apply(d, s, p, n, mask, write, [](U, U S, U) { return ~S; }); break;
    case 0x11: apply(d, s, p, n, mask, write, [](U, U S, U D) { return ~(S | D); }); break;
    case 0x22: apply(d, s, p, n, mask, write, [](U, U S, U D) { return ~S & D; }); break;
    case 0xC0: apply(d, s, p, n, mask, write, [](U P, U S, U) { return P & S; }); break;
    case 0xBB: apply(d, s, p, n, mask, write, [](U, U S, U D) { return ~S | D; }); break;
    case 0xFB: apply(d, s, p, n, mask, write, [](U P, U S, U D) { return P | ~S | D; }); break;
    // Source bits that are 1 keep the destination and those that are 0 take the pattern; 0xE2
    // below is the other way round.
    case 0xB8: apply(d, s, p, n, mask, write, [](U P, U S, U D) { return ((P ^ D) & S) ^ P; }); break;
    case 0xE2: apply(d, s, p, n, mask, write, [](U P, U S, U D) { return ((D ^ P) & S) ^ D; }); break;
    default: {
      const uint8_t r = rop;
      apply(d, s, p, n, mask, write, [r](U P, U S, U D) { return eval_rop(r, P, S, D); });
      break;
    }
  }
}

void Pattern::row(int x, int y, int n, uint32_t* out, uint8_t* write) const {
  if (solid) {
    std::fill(out, out + n, color);
    if (write) std::memset(write, 1, size_t(n));
    return;
  }
  // The remainder is negative left of or above the origin, so it is moved into range: 3 rows above
  // an 8-row pattern, -3 becomes row 5.
  int py = (y - org_y) % h;
  if (py < 0) py += h;
  int px0 = (x - org_x) % w;
  if (px0 < 0) px0 += w;
  const uint32_t* src = this->px.data() + size_t(py) * size_t(w);
  const uint8_t* op = opaque.empty() ? nullptr : opaque.data() + size_t(py) * size_t(w);
  int k = px0;
  for (int i = 0; i < n; ++i) {
    out[i] = src[k];
    // Without an opacity table each pixel is to be written.
    if (write) write[i] = op ? op[k] : 1;
    if (++k == w) k = 0;
  }
}

Pattern solid_pattern(uint32_t raw) {
  Pattern p;
  p.none = false;
  p.solid = true;
  p.color = raw;
  return p;
}

namespace {
// Hatch cells, 8x8, one byte per row, bit 7 = column 0.
const uint8_t kHatch[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0xFF},                                  // HS_HORIZONTAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},             // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},             // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},             // HS_BDIAGONAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},             // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},             // HS_DIAGCROSS
};
}  // namespace

// Colours are converted to destination pixels here, so later changes to the DC's colours don't
// affect the pattern. A null brush, or one without a usable bitmap, returns a pattern still marked
// none.
Pattern make_pattern(const DC& dc, const Brush* brush) {
  Pattern p;
  if (!brush) return p;
  // On a printer DC this asks for the raster, so from here the page is no longer kept as drawn.
  const Surface& dst = dc.surface();
  p.org_x = dc.dc_org.x + dc.brush_org.x;
  p.org_y = dc.dc_org.y + dc.brush_org.y;
  switch (brush->lb.lbStyle) {
    case BS_SOLID:
      return solid_pattern(dc.pixel_of(brush->lb.lbColor));
    case BS_HATCHED: {
      // Hatch values past the table use its last entry.
      size_t hatch = std::min<size_t>(brush->lb.lbHatch, 5);
      p.none = false;
      p.w = p.h = 8;
      p.px.resize(64);
      p.opaque.resize(64);
      uint32_t fg = dc.pixel_of(brush->lb.lbColor), bg = dc.pixel_of(dc.bk_color);
      bool transparent = dc.bk_mode == TRANSPARENT;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (kHatch[hatch][y] >> (7 - x)) & 1;
          p.px[size_t(y * 8 + x)] = on ? fg : bg;
          p.opaque[size_t(y * 8 + x)] = (on || !transparent) ? 1 : 0;
        }
      p.has_transparent = transparent;
      // With an opaque background there is nothing to skip, and an empty table lets row() and
      // paint_region do without one.
      if (!transparent) p.opaque.clear();
      return p;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      if (!brush->pattern || !brush->pattern->surf.valid()) return p;
      const Surface& src = brush->pattern->surf;
      p.none = false;
      p.w = src.width;
      p.h = src.height;
      p.px.resize(size_t(p.w) * size_t(p.h));
      bool mono_ddb = !brush->pattern->dib && src.bpp == 1;
      uint32_t fg = dc.pixel_of(dc.text_color), bg = dc.pixel_of(dc.bk_color);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          uint32_t v = src.get(x, y);
          uint32_t out;
          // Between two monochrome device bitmaps the bits are copied as they are, without the
          // text and background colours.
          if (mono_ddb && dst.bpp == 1 && !dc.target->dib)
            out = v;
          else if (mono_ddb)
            out = v ? bg : fg;  // 0 bits take the text colour, 1 bits the background
          else
            out = dst.pixel_of_rgb(src.rgb_of_pixel(v));
          p.px[size_t(y) * size_t(p.w) + size_t(x)] = out;
        }
      return p;
    }
    default:  // BS_NULL
      return p;
  }
}

void paint_rect(DC& dc, const RECT& surface_rc, const Pattern& pat, uint8_t rop) {
  Region r(surface_rc);
  paint_region(dc, r, pat, rop);
}

void paint_region(DC& dc, const Region& rgn, const Pattern& pat, uint8_t rop) {
  // Tested before the surface is requested, so painting with no brush doesn't create a raster.
  // Operations that ignore the pattern, such as inverting, still go ahead.
  if (rop_uses_pattern(rop) && pat.none) return;
  const Surface& s = dc.surface();
  if (!s.valid()) return;
  // Works on a copy, leaving the caller's region unclipped. The boxes exclude their right and
  // bottom edges.
  Region r(rgn);
  r.intersect(dc.clip());
  int n = 0;
  const pixman_box32_t* b = r.boxes(&n);
  const uint32_t mask = s.pixel_mask();
  const bool need_pat = rop_uses_pattern(rop);
  for (int i = 0; i < n; ++i) {
    int x0 = b[i].x1, w = b[i].x2 - b[i].x1;
    // Solid copy on 32 bpp: plain fill.
    if (s.bpp == 32 && need_pat && pat.solid && rop == kRopPat) {
      uint32_t v = pat.color & mask;
      for (int y = b[i].y1; y < b[i].y2; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(s.row(y)) + x0;
        std::fill(d, d + w, v);
      }
      continue;
    }
    uint32_t* prow = need_pat ? scratch(1, size_t(w)) : nullptr;
    // The write flags are needed only when some pattern pixels are transparent; null means write
    // all.
    uint8_t* wr = (need_pat && pat.has_transparent) ? scratch8(size_t(w)) : nullptr;
    for (int y = b[i].y1; y < b[i].y2; ++y) {
      if (need_pat) pat.row(x0, y, w, prow, wr);
      if (s.bpp == 32) {
        uint32_t* d = reinterpret_cast<uint32_t*>(s.row(y)) + x0;
        rop_row(rop, d, nullptr, prow, w, mask, wr);
      } else {
        // The row is loaded first because store_row writes the whole span: pixels skipped by the
        // flags must go back unchanged.
        uint32_t* d = scratch(0, size_t(w));
        load_row(s, x0, y, w, d);
        rop_row(rop, d, nullptr, prow, w, mask, wr);
        store_row(s, x0, y, w, d);
      }
    }
  }
}

}  // namespace qv::gdi
