#include <climits>
#include <cstring>

#include "dc.h"

namespace qv::gdi {

namespace {

int mask_shift(uint32_t m) {
  if (!m) return 0;
  int s = 0;
  while (!(m & 1u)) {
    m >>= 1;
    ++s;
  }
  return s;
}
int mask_bits(uint32_t m) {
  m >>= mask_shift(m);
  int n = 0;
  while (m & 1u) {
    m >>= 1;
    ++n;
  }
  return n;
}
// A channel value 0..255 into a bitfield, and back (replicating high bits).
uint32_t to_field(uint32_t v8, uint32_t mask) {
  int bits = mask_bits(mask);
  if (!bits) return 0;
  uint32_t v = bits >= 8 ? (v8 << (bits - 8)) : (v8 >> (8 - bits));
  return (v << mask_shift(mask)) & mask;
}
uint32_t from_field(uint32_t px, uint32_t mask) {
  int bits = mask_bits(mask);
  if (!bits) return 0;
  uint32_t v = (px & mask) >> mask_shift(mask);
  if (bits >= 8) return v >> (bits - 8);
  // Replicate to 8 bits: 5-bit 31 gives 255.
  uint32_t out = 0;
  int have = 0;
  while (have < 8) {
    out = (out << bits) | v;
    have += bits;
  }
  return out >> (have - 8);
}

bool standard_masks(const uint32_t m[3]) {
  return m[0] == 0x00FF0000 && m[1] == 0x0000FF00 && m[2] == 0x000000FF;
}

}  // namespace

uint32_t Surface::pixel_of_rgb(COLORREF rgb) const {
  uint32_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  switch (bpp) {
    case 32:
      if (standard_masks(masks)) return (r << 16) | (g << 8) | b;
      return to_field(r, masks[0]) | to_field(g, masks[1]) | to_field(b, masks[2]);
    case 24:
      return (r << 16) | (g << 8) | b;
    case 16:
      return to_field(r, masks[0]) | to_field(g, masks[1]) | to_field(b, masks[2]);
    default: {
      // Exact match first, then the least squared distance (first wins ties).
      uint32_t best = 0;
      long best_d = LONG_MAX;
      for (int i = 0; i < ncolors; ++i) {
        long dr = long(colors[i].rgbRed) - long(r), dg = long(colors[i].rgbGreen) - long(g),
             db = long(colors[i].rgbBlue) - long(b);
        long d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
          best_d = d;
          best = static_cast<uint32_t>(i);
          if (d == 0) break;
        }
      }
      return best & pixel_mask();
    }
  }
}

COLORREF Surface::rgb_of_pixel(uint32_t px) const {
  switch (bpp) {
    case 32:
      if (standard_masks(masks)) return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
      return RGB(from_field(px, masks[0]), from_field(px, masks[1]), from_field(px, masks[2]));
    case 24:
      return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    case 16:
      return RGB(from_field(px, masks[0]), from_field(px, masks[1]), from_field(px, masks[2]));
    default:
      if (static_cast<int>(px) < ncolors) {
        const RGBQUAD& q = colors[px];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      return 0;
  }
}

uint32_t Surface::get(int x, int y) const {
  const uint8_t* p = row(y);
  switch (bpp) {
    case 1:
      return (p[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (p[x >> 1] & 0x0Fu) : (p[x >> 1] >> 4);
    case 8:
      return p[x];
    case 16:
      return uint32_t(p[2 * x]) | (uint32_t(p[2 * x + 1]) << 8);
    case 24:
      return uint32_t(p[3 * x]) | (uint32_t(p[3 * x + 1]) << 8) | (uint32_t(p[3 * x + 2]) << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, p + 4 * x, 4);
      return v;
    }
  }
}

void Surface::put(int x, int y, uint32_t v) const {
  uint8_t* p = row(y);
  switch (bpp) {
    case 1: {
      uint8_t bit = uint8_t(0x80u >> (x & 7));
      if (v & 1u)
        p[x >> 3] |= bit;
      else
        p[x >> 3] &= uint8_t(~bit);
      break;
    }
    case 4:
      if (x & 1)
        p[x >> 1] = uint8_t((p[x >> 1] & 0xF0) | (v & 0x0F));
      else
        p[x >> 1] = uint8_t((p[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8:
      p[x] = uint8_t(v);
      break;
    case 16:
      p[2 * x] = uint8_t(v);
      p[2 * x + 1] = uint8_t(v >> 8);
      break;
    case 24:
      p[3 * x] = uint8_t(v);
      p[3 * x + 1] = uint8_t(v >> 8);
      p[3 * x + 2] = uint8_t(v >> 16);
      break;
    default:
      std::memcpy(p + 4 * x, &v, 4);
      break;
  }
}

}  // namespace qv::gdi
