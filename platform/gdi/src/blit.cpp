#include "blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw.h"
#include "raster.h"

namespace qv::gdi {

namespace {

// Turns raw source pixels into raw destination pixels.
struct Converter {
  enum class Kind { Identity, Lut, ToMonoByBk, Direct };
  Kind kind = Kind::Identity;
  uint32_t lut[256] = {};
  uint32_t bk_raw = 0;
  uint32_t src_mask = 0xFFFFFFFF;
  const Surface* s = nullptr;
  const Surface* d = nullptr;

  void run(const uint32_t* in, uint32_t* out, int n) const {
    switch (kind) {
      case Kind::Identity:
        if (in != out) std::memcpy(out, in, sizeof(uint32_t) * size_t(n));
        break;
      case Kind::Lut:
        for (int i = 0; i < n; ++i) out[i] = lut[in[i] & 0xFF];
        break;
      case Kind::ToMonoByBk:
        for (int i = 0; i < n; ++i) out[i] = (in[i] & src_mask) == bk_raw ? 1u : 0u;
        break;
      case Kind::Direct: {
        uint32_t last_in = 0, last_out = d->pixel_of_rgb(s->rgb_of_pixel(0));
        for (int i = 0; i < n; ++i) {
          if (in[i] != last_in) {
            last_in = in[i];
            last_out = d->pixel_of_rgb(s->rgb_of_pixel(in[i]));
          }
          out[i] = last_out;
        }
        break;
      }
    }
  }
};

bool same_masks(const Surface& a, const Surface& b) { return std::memcmp(a.masks, b.masks, sizeof(a.masks)) == 0; }
bool std_masks(const Surface& a) {
  return a.masks[0] == 0x00FF0000 && a.masks[1] == 0x0000FF00 && a.masks[2] == 0x000000FF;
}

Converter make_converter(const DC& dst, const BlitSource& src) {
  Converter c;
  const Surface& d = dst.surface();
  const Surface& s = *src.surf;
  c.s = &s;
  c.d = &d;
  bool dst_mono_ddb = d.bpp == 1 && dst.target && !dst.target->dib;
  COLORREF bk = dst.resolve(src.bk_color);
  if (src.mono_ddb) {
    if (dst_mono_ddb) return c;
    c.kind = Converter::Kind::Lut;
    c.lut[0] = dst.pixel_of(dst.text_color);
    c.lut[1] = dst.pixel_of(dst.bk_color);
    return c;
  }
  if (s.bpp <= 8) {
    if (s.bpp == d.bpp && s.ncolors == d.ncolors && !dst_mono_ddb &&
        std::memcmp(s.colors, d.colors, sizeof(RGBQUAD) * size_t(s.ncolors)) == 0)
      return c;
    c.kind = Converter::Kind::Lut;
    for (int i = 0; i < (1 << s.bpp); ++i) {
      COLORREF rgb = i < s.ncolors ? s.rgb_of_pixel(uint32_t(i)) : 0;
      c.lut[i] = dst_mono_ddb ? (rgb == bk ? 1u : 0u) : d.pixel_of_rgb(rgb);
    }
    return c;
  }
  if (dst_mono_ddb) {
    c.kind = Converter::Kind::ToMonoByBk;
    c.src_mask = s.pixel_mask();
    c.bk_raw = s.pixel_of_rgb(bk) & c.src_mask;
    return c;
  }
  if (s.bpp >= 24 && d.bpp >= 24 && std_masks(s) && std_masks(d)) return c;
  if (s.bpp == d.bpp && same_masks(s, d)) return c;
  c.kind = Converter::Kind::Direct;
  return c;
}

// Source column/row of each destination column/row (nearest), or the range
// of source columns/rows it covers.
void build_map(int dpos, int dlen, int spos, int slen, bool mirror, std::vector<int>& near,
               std::vector<int>* lo, std::vector<int>* hi) {
  near.resize(size_t(dlen));
  if (lo) {
    lo->resize(size_t(dlen));
    hi->resize(size_t(dlen));
  }
  (void)dpos;
  for (int i = 0; i < dlen; ++i) {
    int k = mirror ? dlen - 1 - i : i;
    long long n = ((2LL * k + 1) * slen) / (2LL * dlen);
    near[size_t(i)] = spos + static_cast<int>(n);
    if (lo) {
      long long a = (1LL * k * slen) / dlen, b = (1LL * (k + 1) * slen) / dlen;
      if (b <= a) b = a + 1;
      (*lo)[size_t(i)] = spos + static_cast<int>(a);
      (*hi)[size_t(i)] = spos + static_cast<int>(b);
    }
  }
}

// The destination index range whose source position lies in [0, limit).
void valid_range(const std::vector<int>& map, int limit, int& first, int& last) {
  first = 0;
  last = 0;
  int n = static_cast<int>(map.size());
  int i = 0;
  while (i < n && (map[size_t(i)] < 0 || map[size_t(i)] >= limit)) ++i;
  first = i;
  while (i < n && map[size_t(i)] >= 0 && map[size_t(i)] < limit) ++i;
  last = i;
}

}  // namespace

bool blit(DC& dst, int dx, int dy, int dw, int dh, const BlitSource& src, int sx, int sy, int sw, int sh,
          DWORD rop, const Surface* mask, int mx, int my) {
  const Surface& d = dst.surface();
  if (!d.valid()) return true;
  const uint8_t fore = rop_index(rop);
  const uint8_t back = mask ? static_cast<uint8_t>((rop >> 24) & 0xFF) : fore;
  const bool use_src = rop_uses_source(fore) || rop_uses_source(back);
  const bool use_pat = rop_uses_pattern(fore) || rop_uses_pattern(back);
  if (use_src && (!src.surf || !src.surf->valid())) return false;
  if (!use_src) {
    sw = dw;
    sh = dh;
  }
  bool mirror_x = (dw < 0) != (sw < 0), mirror_y = (dh < 0) != (sh < 0);
  if (dw < 0) {
    dx += dw;
    dw = -dw;
  }
  if (dh < 0) {
    dy += dh;
    dh = -dh;
  }
  if (sw < 0) {
    sx += sw;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh;
    sh = -sh;
  }
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
  const Surface* s = use_src ? src.surf : nullptr;
  const bool stretch = use_src && (sw != dw || sh != dh || mirror_x || mirror_y);

  Region area(dx, dy, dx + dw, dy + dh);
  area.intersect(dst.clip());
  if (mask) area.intersect(RECT{dx - mx, dy - my, dx - mx + mask->width, dy - my + mask->height});

  std::vector<int> xmap, ymap, xlo, xhi, ylo, yhi;
  int mode = dst.stretch_mode;
  bool shrink = stretch && (sw > dw || sh > dh);
  bool combine = shrink && (mode == BLACKONWHITE || mode == WHITEONBLACK);
  bool average = shrink && mode == HALFTONE;
  if (use_src) {
    if (stretch) {
      build_map(dx, dw, sx, sw, mirror_x, xmap, (combine || average) ? &xlo : nullptr, &xhi);
      build_map(dy, dh, sy, sh, mirror_y, ymap, (combine || average) ? &ylo : nullptr, &yhi);
      int x0, x1, y0, y1;
      valid_range(xmap, s->width, x0, x1);
      valid_range(ymap, s->height, y0, y1);
      area.intersect(RECT{dx + x0, dy + y0, dx + x1, dy + y1});
    } else {
      area.intersect(RECT{dx - sx, dy - sy, dx - sx + s->width, dy - sy + s->height});
    }
  }
  if (area.empty()) return true;

  Pattern pat;
  if (use_pat) {
    pat = brush_pattern(dst);
    if (pat.none) return true;
  }
  Converter conv;
  if (use_src) conv = make_converter(dst, src);
  const uint32_t pmask = d.pixel_mask();

  int nbox = 0;
  const pixman_box32_t* boxes = area.boxes(&nbox);
  // Copying within one surface downwards: go bottom-up so rows are read
  // before they are overwritten.
  const bool same = use_src && s->bits == d.bits;
  const bool reverse = same && !stretch && dy > sy;

  for (int bi = 0; bi < nbox; ++bi) {
    const pixman_box32_t& b = boxes[reverse ? nbox - 1 - bi : bi];
    const int w = b.x2 - b.x1;
    uint32_t* sbuf = scratch(0, size_t(w));
    uint32_t* pbuf = use_pat ? scratch(1, size_t(w)) : nullptr;
    uint32_t* dbuf = scratch(2, size_t(w));
    uint8_t* wpat = (use_pat && pat.has_transparent) ? scratch8(size_t(w) * 3) : nullptr;
    std::vector<uint8_t> wmask;
    if (mask) wmask.resize(size_t(w) * 2);
    // Nearest stretch: the converted source row, cached between rows.
    int cached_row = -1;
    int seg0 = 0, seg1 = 0;
    std::vector<uint32_t> seg;
    if (stretch && !combine && !average) {
      const int* xm = xmap.data() + (b.x1 - dx);
      seg0 = *std::min_element(xm, xm + w);
      seg1 = *std::max_element(xm, xm + w) + 1;
      seg.resize(size_t(seg1 - seg0));
    }
    for (int k = 0; k < b.y2 - b.y1; ++k) {
      const int y = reverse ? b.y2 - 1 - k : b.y1 + k;
      const uint32_t* S = nullptr;
      if (use_src) {
        if (!stretch) {
          int srow = sy + (y - dy), scol = sx + (b.x1 - dx);
          if (!mask && !use_pat && fore == kRopSrc && conv.kind == Converter::Kind::Identity && s->bpp == 32 &&
              d.bpp == 32) {
            std::memmove(d.row(y) + 4 * size_t(b.x1), s->row(srow) + 4 * size_t(scol), 4 * size_t(w));
            continue;
          }
          if (conv.kind == Converter::Kind::Identity && s->bpp == 32 && !same) {
            // Read in place: the raster operation only reads the source row.
            S = reinterpret_cast<const uint32_t*>(s->row(srow)) + scol;
          } else {
            load_row(*s, scol, srow, w, sbuf);
            conv.run(sbuf, sbuf, w);
            S = sbuf;
          }
        } else if (!combine && !average) {
          int srow = ymap[size_t(y - dy)];
          if (!mask && !use_pat && fore == kRopSrc && conv.kind == Converter::Kind::Identity && s->bpp == 32 &&
              d.bpp == 32 && !same) {
            // Plain 32 bpp copy: gather straight from the source row; a row
            // that repeats the previous one is copied whole.
            uint32_t* out = reinterpret_cast<uint32_t*>(d.row(y)) + b.x1;
            if (srow == cached_row && k > 0) {
              std::memcpy(out, reinterpret_cast<uint32_t*>(d.row(y - 1)) + b.x1, 4 * size_t(w));
              continue;
            }
            const uint32_t* sr = reinterpret_cast<const uint32_t*>(s->row(srow));
            const int* xm = xmap.data() + (b.x1 - dx);
            for (int i = 0; i < w; ++i) out[i] = sr[xm[i]];
            cached_row = srow;
            continue;
          }
          if (srow != cached_row) {
            uint32_t* tmp = scratch(3, seg.size());
            load_row(*s, seg0, srow, seg1 - seg0, tmp);
            conv.run(tmp, seg.data(), seg1 - seg0);
            cached_row = srow;
          }
          const int* xm = xmap.data() + (b.x1 - dx);
          if (!mask && !use_pat && fore == kRopSrc && d.bpp == 32) {
            uint32_t* out = reinterpret_cast<uint32_t*>(d.row(y)) + b.x1;
            const uint32_t* sg = seg.data() - seg0;
            for (int i = 0; i < w; ++i) out[i] = sg[xm[i]] & pmask;
            continue;
          }
          const uint32_t* sg = seg.data() - seg0;
          for (int i = 0; i < w; ++i) sbuf[i] = sg[xm[i]];
          S = sbuf;
        } else {
          // Shrinking with AND / OR of the dropped pixels, or averaging.
          int r0 = ylo[size_t(y - dy)], r1 = std::min(yhi[size_t(y - dy)], s->height);
          int c0 = INT32_MAX, c1 = INT32_MIN;
          for (int i = 0; i < w; ++i) {
            c0 = std::min(c0, xlo[size_t(b.x1 - dx + i)]);
            c1 = std::max(c1, xhi[size_t(b.x1 - dx + i)]);
          }
          c0 = std::max(c0, 0);
          c1 = std::min(c1, s->width);
          int segw = std::max(1, c1 - c0);
          std::vector<uint32_t> rowbuf(static_cast<size_t>(segw));
          std::vector<uint64_t> acc;
          if (average) acc.assign(size_t(w) * 4, 0);
          for (int r = r0; r < std::max(r1, r0 + 1) && r < s->height; ++r) {
            load_row(*s, c0, r, segw, rowbuf.data());
            for (int i = 0; i < w; ++i) {
              int a = std::max(xlo[size_t(b.x1 - dx + i)], c0), e = std::min(xhi[size_t(b.x1 - dx + i)], c1);
              if (e <= a) e = a + 1;
              for (int c = a; c < e && c - c0 < segw; ++c) {
                uint32_t v = rowbuf[size_t(c - c0)];
                if (average) {
                  COLORREF rgb = src.mono_ddb ? (v ? dst.resolve(dst.bk_color) : dst.resolve(dst.text_color))
                                              : s->rgb_of_pixel(v);
                  uint64_t* q = &acc[size_t(i) * 4];
                  q[0] += GetRValue(rgb);
                  q[1] += GetGValue(rgb);
                  q[2] += GetBValue(rgb);
                  q[3] += 1;
                } else {
                  uint32_t cv;
                  conv.run(&v, &cv, 1);
                  bool first = (r == r0 && c == a);
                  sbuf[i] = first ? cv : (mode == BLACKONWHITE ? (sbuf[i] & cv) : (sbuf[i] | cv));
                }
              }
            }
          }
          if (average)
            for (int i = 0; i < w; ++i) {
              const uint64_t* q = &acc[size_t(i) * 4];
              uint64_t n = std::max<uint64_t>(q[3], 1);
              sbuf[i] = d.pixel_of_rgb(RGB((q[0] + n / 2) / n, (q[1] + n / 2) / n, (q[2] + n / 2) / n));
            }
          S = sbuf;
        }
      }
      uint8_t* wp = nullptr;
      if (use_pat) {
        pat.row(b.x1, y, w, pbuf, wpat);
        wp = wpat;
      }
      uint32_t* D;
      if (d.bpp == 32) {
        D = reinterpret_cast<uint32_t*>(d.row(y)) + b.x1;
      } else {
        D = dbuf;
        load_row(d, b.x1, y, w, D);
      }
      if (mask) {
        uint8_t* wf = wmask.data();
        uint8_t* wb = wmask.data() + w;
        int mrow = my + (y - dy);
        for (int i = 0; i < w; ++i) {
          bool on = mask->get(mx + (b.x1 - dx) + i, mrow) != 0;
          bool p = wp ? wp[i] != 0 : true;
          wf[i] = (on && p) ? 1 : 0;
          wb[i] = (!on && p) ? 1 : 0;
        }
        rop_row(fore, D, S, pbuf, w, pmask, wf);
        rop_row(back, D, S, pbuf, w, pmask, wb);
      } else {
        rop_row(fore, D, S, pbuf, w, pmask, wp);
      }
      if (d.bpp != 32) store_row(d, b.x1, y, w, D);
    }
  }
  return true;
}

}  // namespace qv::gdi

// The blit functions ------------------------------------------------------------

#include "base/winerror.h"
#include "objects.h"

using namespace qv::gdi;

namespace {

bool source_of(HDC hdcSrc, BlitSource& out, std::shared_ptr<DC>& keep) {
  keep = dc_from_handle(hdcSrc);
  if (!keep) return false;
  out.surf = &keep->surface();
  out.mono_ddb = keep->target && !keep->target->dib && keep->surface().bpp == 1;
  out.bk_color = keep->resolve(keep->bk_color);
  return true;
}

}  // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  auto dc = dc_from_handle(hdcDest);
  if (!dc) return FALSE;
  uint8_t r = rop_index(rop);
  BlitSource src;
  std::shared_ptr<DC> sdc;
  POINT sp{0, 0};
  if (rop_uses_source(r)) {
    if (!source_of(hdcSrc, src, sdc)) return FALSE;
    sp = to_surface(*sdc, xSrc, ySrc);
  }
  POINT dp = to_surface(*dc, xDest, yDest);
  return blit(*dc, dp.x, dp.y, wDest, hDest, src, sp.x, sp.y, wSrc, hSrc, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
             HBITMAP hbmMask, int xMask, int yMask, DWORD rop) {
  if (!hbmMask) return BitBlt(hdcDest, xDest, yDest, width, height, hdcSrc, xSrc, ySrc, rop & 0x00FFFFFF);
  auto dc = dc_from_handle(hdcDest);
  if (!dc) return FALSE;
  auto mbm = get_bitmap(hbmMask);
  if (!mbm || mbm->surf.bpp != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Keep the mask alive and unchanged while it is read.
  auto mask = mbm;
  uint8_t fore = rop_index(rop), back = static_cast<uint8_t>((rop >> 24) & 0xFF);
  BlitSource src;
  std::shared_ptr<DC> sdc;
  POINT sp{0, 0};
  if (rop_uses_source(fore) || rop_uses_source(back)) {
    if (!source_of(hdcSrc, src, sdc)) return FALSE;
    sp = to_surface(*sdc, xSrc, ySrc);
  }
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT dp = to_surface(*dc, xDest, yDest);
  return blit(*dc, dp.x, dp.y, width, height, src, sp.x, sp.y, width, height, rop, &mask->surf, xMask, yMask)
             ? TRUE
             : FALSE;
}
