#include "font/text_render.h"

#include <algorithm>
#include <vector>

#include "base/winerror.h"

namespace qv::gdi {

namespace {

// Unit vectors of the baseline (u) and of "down" (v) on the screen.
struct Orientation {
  int ux, uy, vx, vy;
};

bool orientation_of(LONG escapement, Orientation& o) {
  long e = escapement % 3600;
  if (e < 0) e += 3600;
  if (e % 900 != 0) return false;
  static constexpr Orientation kTable[4] = {
      {1, 0, 0, 1},    // 0
      {0, -1, 1, 0},   // 90: text runs up, glyph tops face left
      {-1, 0, 0, -1},  // 180
      {0, 1, -1, 0},   // 270
  };
  o = kTable[e / 900];
  return true;
}

// Maps text space (p along the baseline, q down from it) to device space
// around the device reference point.
struct Mapper {
  Orientation o;
  int X, Y;
  RECT rect(long p0, long q0, long p1, long q1) const {
    const long xa = X + p0 * o.ux + q0 * o.vx, ya = Y + p0 * o.uy + q0 * o.vy;
    const long xb = X + p1 * o.ux + q1 * o.vx, yb = Y + p1 * o.uy + q1 * o.vy;
    return RECT{static_cast<LONG>(std::min(xa, xb)), static_cast<LONG>(std::min(ya, yb)),
                static_cast<LONG>(std::max(xa, xb)), static_cast<LONG>(std::max(ya, yb))};
  }
  // The device pixel of the text-space pixel (p, q).
  POINT pixel(long p, long q) const {
    const long x2 = 2L * X + (2 * p + 1) * o.ux + (2 * q + 1) * o.vx;
    const long y2 = 2L * Y + (2 * p + 1) * o.uy + (2 * q + 1) * o.vy;
    return POINT{static_cast<LONG>(x2 >> 1), static_cast<LONG>(y2 >> 1)};
  }
};

RECT to_device_rect(const DC& dc, const RECT& r) {
  POINT a = dc.to_device(r.left, r.top), b = dc.to_device(r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Scratch for rotated glyphs, reused so drawing allocates only while it grows.
std::vector<uint8_t>& rotate_scratch() {
  static thread_local std::vector<uint8_t> buf;
  return buf;
}

}  // namespace

bool draw_run(DC& dc, FontObject& font, FontInstance& inst, const RunRequest& req, long* width) {
  const TEXTMETRIC& tm = inst.metrics();
  const int* adv = inst.advances();
  const int n = std::max(0, req.count);

  long w = 0;
  if (req.dx) {
    for (int i = 0; i < n; ++i) w += req.dx[i];
  } else {
    for (int i = 0; i < n; ++i) w += adv[req.text[i]];
    w += static_cast<long>(dc.char_extra) * n;
  }
  if (width) *width = w;

  // The clip of this call (device coordinates).
  RECT clipRect{};
  bool hasClip = false;
  if (req.rect && (req.options & ETO_CLIPPED)) {
    clipRect = to_device_rect(dc, *req.rect);
    hasClip = true;
  }
  if (req.clip) {
    RECT c = to_device_rect(dc, *req.clip);
    clipRect = hasClip ? intersect(clipRect, c) : c;
    hasClip = true;
  }
  const RECT* extra = hasClip ? &clipRect : nullptr;

  if (req.rect && (req.options & ETO_OPAQUE)) {
    RECT r = to_device_rect(dc, *req.rect);
    if (!empty(r)) fill_device_rect(dc, r, dc.bk_color, nullptr);
  }
  if (n == 0) return true;
  Orientation o;
  if (!orientation_of(font.lf.lfEscapement, o)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  if (hasClip && empty(clipRect)) return true;

  // Pen start along the baseline and baseline offset, by alignment.
  long p0 = 0;
  switch (req.align & TA_CENTER) {
    case TA_RIGHT:
      p0 = -w;
      break;
    case TA_CENTER:
      p0 = -(w / 2);
      break;
    default:
      break;
  }
  long qb = tm.tmAscent;  // TA_TOP
  if ((req.align & TA_BASELINE) == TA_BASELINE)
    qb = 0;
  else if (req.align & TA_BOTTOM)
    qb = -tm.tmDescent;

  const POINT ref = dc.to_device(req.x, req.y);
  const Mapper map{o, ref.x, ref.y};
  const bool upright = o.ux == 1;

  if (dc.bk_mode == OPAQUE && req.draw_glyphs) {
    RECT cell = map.rect(p0, qb - tm.tmAscent, p0 + w, qb + tm.tmDescent);
    if (!empty(cell)) fill_device_rect(dc, cell, dc.bk_color, extra);
  }

  const COLORREF color = dc.text_color;
  long pen = p0;
  std::vector<uint8_t>& scratch = rotate_scratch();
  for (int i = 0; i < n && req.draw_glyphs; ++i) {
    const unsigned char c = req.text[i];
    const Glyph& g = inst.glyph(c);
    if (g.width > 0 && g.bits) {
      const long gp = pen + g.left, gq = qb + g.top;
      if (upright) {
        blend_mask(dc, static_cast<int>(ref.x + gp), static_cast<int>(ref.y + gq), g.bits, g.width,
                   g.height, g.width, color, extra);
      } else {
        const RECT d = map.rect(gp, gq, gp + g.width, gq + g.height);
        const int dw = d.right - d.left, dh = d.bottom - d.top;
        scratch.resize(size_t(dw) * size_t(dh));
        for (int row = 0; row < g.height; ++row) {
          const uint8_t* src = g.bits + size_t(row) * size_t(g.width);
          for (int col = 0; col < g.width; ++col) {
            const POINT px = map.pixel(gp + col, gq + row);
            scratch[size_t(px.y - d.top) * size_t(dw) + size_t(px.x - d.left)] = src[col];
          }
        }
        blend_mask(dc, d.left, d.top, scratch.data(), dw, dh, dw, color, extra);
      }
    }
    pen += req.dx ? req.dx[i] : adv[c] + dc.char_extra;
  }

  const LineMetrics& lm = inst.lines();
  auto line = [&](long pa, long pb, int top, int size) {
    if (pb <= pa || size <= 0) return;
    RECT r = map.rect(pa, qb + top, pb, qb + top + size);
    if (!empty(r)) fill_device_rect(dc, r, color, extra);
  };
  if (req.draw_glyphs && font.lf.lfUnderline) line(p0, p0 + w, lm.underline_top, lm.underline_size);
  if (req.draw_glyphs && font.lf.lfStrikeOut) line(p0, p0 + w, lm.strike_top, lm.strike_size);
  if (req.marks && req.mark_count > 0) {
    for (int m = 0; m < req.mark_count; ++m) {
      const int k = req.marks[m];
      if (k < 0 || k >= n) continue;
      long pa = p0;
      for (int i = 0; i < k; ++i) pa += req.dx ? req.dx[i] : adv[req.text[i]] + dc.char_extra;
      line(pa, pa + adv[req.text[k]], lm.underline_top, lm.underline_size);
    }
  }
  return true;
}

}  // namespace qv::gdi
