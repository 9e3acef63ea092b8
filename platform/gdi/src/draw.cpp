// Lines, shapes and pixels.

#include "draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/winerror.h"
#include "objects.h"
#include "printer_internal.h"
#include "shapes.h"

namespace qv::gdi {

// The corners are sorted on each axis, since a caller may give them in either order and the
// mapping may flip them. Code that follows can rely on left <= right and top <= bottom.
RECT rect_to_surface(const DC& dc, int l, int t, int r, int b) {
  POINT a = to_surface(dc, l, t), c = to_surface(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

PenState pen_state(const DC& dc) {
  PenState s;
  const Pen* p = dc.pen_obj.get();
  // With no pen or a PS_NULL pen the state keeps its null flag, and the drawing code tests that
  // before using the other fields.
  if (!p || (p->lp.lopnStyle & PS_STYLE_MASK) == PS_NULL) return s;
  s.null = false;
  s.style = static_cast<int>(p->lp.lopnStyle & PS_STYLE_MASK);
  // Width 0 asks for the thinnest line, which is one pixel.
  s.width = std::max<LONG>(1, p->lp.lopnWidth.x);
  // The stock DC pen has no fixed colour of its own; the colour is kept in the DC and can differ
  // between DCs.
  COLORREF c = dc.pen == GetStockObject(DC_PEN) ? dc.dc_pen_color : p->lp.lopnColor;
  s.raw = dc.pixel_of(c);
  s.bk_raw = dc.pixel_of(dc.bk_color);
  s.opaque_gaps = dc.bk_mode == OPAQUE;
  s.rop = rop2_to_rop3(dc.rop2);
  return s;
}

Pattern brush_pattern(const DC& dc) {
  const Brush* b = dc.brush_obj.get();
  if (b && dc.brush == GetStockObject(DC_BRUSH)) return solid_pattern(dc.pixel_of(dc.dc_brush_color));
  return make_pattern(dc, b);
}

// A bad handle is reported through ok, which must not be null, because the returned Pattern alone
// would not tell the caller what went wrong.
Pattern handle_pattern(const DC& dc, HBRUSH h, bool* ok) {
  *ok = true;
  auto b = get_brush(h);
  if (!b) {
    *ok = false;
    SetLastError(ERROR_INVALID_HANDLE);
    return Pattern{};
  }
  if (h == GetStockObject(DC_BRUSH)) return solid_pattern(dc.pixel_of(dc.dc_brush_color));
  return make_pattern(dc, b.get());
}

namespace {

// Run lengths in pixels, alternating on and off and starting with on. style_on takes on or off
// from whether the index is even, so the number of entries has to stay even for the pattern to
// repeat properly.
const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const int kAlternate[] = {1, 1};

// Whether the pixel at position pos of a styled line is "on".
bool style_on(int style, int pos) {
  const int* d;
  int n;
  switch (style) {
    case PS_DASH: d = kDash; n = 2; break;
    case PS_DOT: d = kDot; n = 2; break;
    case PS_DASHDOT: d = kDashDot; n = 4; break;
    case PS_DASHDOTDOT: d = kDashDotDot; n = 6; break;
    case PS_ALTERNATE: d = kAlternate; n = 2; break;
    default: return true;
  }
  // Reduces pos to one period and walks the runs. For PS_DASHDOT at 17 the period is 24; taking
  // off 9 and 6 leaves 2, which is inside the run of 3 at index 2, so the pixel is on. pos must
  // not be negative.
  int period = 0;
  for (int i = 0; i < n; ++i) period += d[i];
  int p = pos % period;
  for (int i = 0; i < n; ++i) {
    if (p < d[i]) return (i & 1) == 0;
    p -= d[i];
  }
  return true;
}

inline void plot(DC& dc, const Surface& s, const Region& clip, int x, int y, uint32_t raw, uint8_t rop) {
  if (!clip.contains(x, y)) return;
  // A plain pen copy does not depend on what is there, so the destination is not read.
  if (rop == kRopPat) {
    s.put(x, y, raw & s.pixel_mask());
    return;
  }
  uint32_t d = s.get(x, y);
  // The pen colour goes in as the pattern operand. Lines have no source, so that operand is 0. The
  // mask drops bits the surface depth does not have.
  s.put(x, y, eval_rop(rop, raw, 0, d) & s.pixel_mask());
  (void)dc;
}

RECT clip_limit(DC& dc) { return dc.clip().box(); }

}  // namespace

// The style position is carried in and out, so a dash pattern can run on over several segments.
// Each pixel of the line moves it by one, whether it is painted, a gap or outside the clip's box.
void draw_thin_line(DC& dc, POINT a, POINT b, const PenState& pen, int& style_pos) {
  const Surface& s = dc.surface();
  if (!s.valid() || pen.null) return;
  const Region& clip = dc.clip();
  if (clip.empty()) return;
  // Skip the walk for lines far outside the clip (the style position still
  // advances by the length).
  RECT box = clip.box();
  // The longer axis gives the pixel count without the end point: from (0,0) to (10,4) it is 10.
  long len = std::max(std::labs(long(b.x) - a.x), std::labs(long(b.y) - a.y));
  // True only when both ends lie beyond the same side of the box. A slanted line that misses the
  // box in another way is sorted out pixel by pixel below.
  if ((a.x < box.left && b.x < box.left) || (a.x >= box.right && b.x >= box.right) ||
      (a.y < box.top && b.y < box.top) || (a.y >= box.bottom && b.y >= box.bottom)) {
    style_pos = static_cast<int>((style_pos + len) % 1000000);
    return;
  }
  // Gaps are painted in the background colour when the background mode is opaque and left alone
  // otherwise.
  auto paint = [&](const POINT& p) {
    if (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME || style_on(pen.style, style_pos))
      plot(dc, s, clip, p.x, p.y, pen.raw, pen.rop);
    else if (pen.opaque_gaps)
      plot(dc, s, clip, p.x, p.y, pen.bk_raw, pen.rop);
    style_pos = (style_pos + 1) % 1000000;
  };
  if (a.y == b.y) {
    // A horizontal line (pixel i at a.x + i in its direction, the end left
    // out): only the pixels over the clip's box are walked, the others
    // advance the style position.
    const long dir = a.x < b.x ? 1 : -1;
    // Both bounds are pixel numbers along the line, whichever way it runs. For a box from 100 to
    // 200, a line from 50 to 300 has first 50 and end 150. The reverse line has 101 and 201. Both
    // paint x from 100 to 199.
    const long first = dir > 0 ? std::max(0L, long(box.left) - a.x) : std::max(0L, long(a.x) - box.right + 1);
    const long end = std::min(len, dir > 0 ? long(box.right) - a.x : long(a.x) - box.left + 1);
    if (first >= end) {
      style_pos = static_cast<int>((style_pos + len) % 1000000);
      return;
    }
    style_pos = static_cast<int>((style_pos + first) % 1000000);
    for (long i = first; i < end; ++i) paint(POINT{LONG(a.x + dir * i), a.y});
    // Accounts for the pixels beyond the box, so the next segment starts at the right place in the
    // pattern.
    style_pos = static_cast<int>((style_pos + (len - end)) % 1000000);
    return;
  }
  // Kept between calls to reuse its memory, so it must be emptied before line_pixels adds to it.
  thread_local std::vector<POINT> pts;
  pts.clear();
  line_pixels(a, b, pts);
  for (const POINT& p : pts) {
    // Outside the clip's box: nothing to ask the region (a long rule drawn
    // in a narrow window is mostly there).
    if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) {
      style_pos = (style_pos + 1) % 1000000;
      continue;
    }
    paint(p);
  }
}

// Thin lines are drawn segment by segment with one style position, so dashes continue round the
// corners. Wider pens become a region that is painted solid.
void draw_path(DC& dc, const POINT* p, int n, bool close, const PenState& pen) {
  if (pen.null || n < 2) return;
  if (pen.width <= 1) {
    int pos = 0;
    for (int i = 0; i + 1 < n; ++i) draw_thin_line(dc, p[i], p[i + 1], pen, pos);
    if (close) draw_thin_line(dc, p[n - 1], p[0], pen, pos);
    return;
  }
  RECT lim = clip_limit(dc);
  // Widened by the pen width, because a line whose centre is outside the clip can still reach into
  // it with its edge.
  lim.left -= pen.width;
  lim.top -= pen.width;
  lim.right += pen.width;
  lim.bottom += pen.width;
  Region r;
  // The segments are united before painting, so the pixels shared at a joint are painted once.
  // Painted one at a time, an XOR pen would undo itself there.
  for (int i = 0; i + 1 < n; ++i) r.unite(wide_line_region(p[i], p[i + 1], pen.width, &lim));
  if (close) r.unite(wide_line_region(p[n - 1], p[0], pen.width, &lim));
  paint_region(dc, r, solid_pattern(pen.raw), pen.rop);
}

}  // namespace qv::gdi

using namespace qv::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->cur_pos;
  // The position is stored in logical coordinates and mapped when a line is drawn, so a change of
  // mapping in between takes effect.
  dc->cur_pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  POINT pts[2] = {to_surface(*dc, dc->cur_pos), to_surface(*dc, x, y)};
  // When keep_line takes the line, nothing is drawn here, but the current position moves all the
  // same.
  if (!keep_line(*dc, pts[0], pts[1])) draw_path(*dc, pts, 2, false, pen_state(*dc));
  dc->cur_pos = POINT{x, y};
  return TRUE;
}

namespace {

std::vector<POINT> surface_points(const DC& dc, const POINT* pts, size_t n) {
  std::vector<POINT> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = to_surface(dc, pts[i]);
  return out;
}

// Bounds the counts callers give (a point list longer than this is refused).
constexpr size_t kMaxPoints = 1u << 20;

}  // namespace

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  if (!apt || cpt < 2 || size_t(cpt) > kMaxPoints) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto pts = surface_points(*dc, apt, size_t(cpt));
  draw_path(*dc, pts.data(), cpt, false, pen_state(*dc));
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  // One point is enough here, unlike in Polyline, because the current position supplies the start.
  if (!apt || cpt == 0 || cpt > kMaxPoints) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<POINT> pts;
  pts.push_back(to_surface(*dc, dc->cur_pos));
  for (DWORD i = 0; i < cpt; ++i) pts.push_back(to_surface(*dc, apt[i]));
  draw_path(*dc, pts.data(), static_cast<int>(pts.size()), false, pen_state(*dc));
  // Taken from the caller's array and not from pts, which holds surface coordinates.
  dc->cur_pos = apt[cpt - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz) {
  if (!apt || !asz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The counts are added up before anything is drawn, so a list that is too long draws nothing.
  // Testing inside the loop stops the sum before it can grow far past the limit.
  size_t total = 0;
  for (DWORD i = 0; i < csz; ++i) {
    total += asz[i];
    if (total > kMaxPoints) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  const POINT* p = apt;
  for (DWORD i = 0; i < csz; ++i) {
    // Entries with fewer than two points draw nothing, but their points are still stepped over to
    // reach the next polyline.
    if (asz[i] >= 2 && !Polyline(hdc, p, static_cast<int>(asz[i]))) return FALSE;
    p += asz[i];
  }
  return TRUE;
}

namespace {

// Paints interior with the brush and outline with the pen, in that order.
void fill_and_frame(DC& dc, const Region& interior, const Region* frame, const PenState& pen) {
  // Interior and outline both go through the DC's binary raster operation, so the two regions
  // passed in should not overlap.
  uint8_t rop = rop2_to_rop3(dc.rop2);
  Pattern pat = brush_pattern(dc);
  if (!pat.none) paint_region(dc, interior, pat, rop);
  if (frame && !pen.null) paint_region(dc, *frame, solid_pattern(pen.raw), pen.rop);
}

RECT deflate(RECT r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// The outer box of a shape drawn with a pen of this width (the pen is
// centred on the outline unless PS_INSIDEFRAME).
RECT outer_box(RECT r, const PenState& pen) {
  // Works together with the inner box in draw_shape. For an edge from 10 to 50 and width 5 the
  // outer box is 8 to 52 and the inner one 13 to 47, so the left side covers 8 to 12 with 10 in
  // its middle.
  if (pen.null || pen.width <= 1 || pen.style == PS_INSIDEFRAME) return r;
  return deflate(r, -((pen.width - 1) / 2));
}

enum class Shape { Rect, Ellipse, RoundRect };

// Builds the shape twice, once at the outer edge of the pen and once at its inner edge. The inner
// region takes the brush and the difference takes the pen.
BOOL draw_shape(HDC hdc, Shape shape, int l, int t, int r, int b, int ew = 0, int eh = 0) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  RECT box = rect_to_surface(*dc, l, t, r, b);
  PenState pen = pen_state(*dc);
  RECT lim = clip_limit(*dc);
  auto make = [&](RECT rc, int w, int h) {
    switch (shape) {
      case Shape::Rect: return Region(rc);
      case Shape::Ellipse: return ellipse_region(rc.left, rc.top, rc.right, rc.bottom, &lim);
      default: return round_rect_region(rc.left, rc.top, rc.right, rc.bottom, w, h, &lim);
    }
  };
  if (pen.null) {
    // Without a pen the shape is one pixel smaller to the right and bottom.
    RECT in{box.left, box.top, box.right - 1, box.bottom - 1};
    fill_and_frame(*dc, make(in, ew, eh), nullptr, pen);
    return TRUE;
  }
  RECT outer = outer_box(box, pen);
  int pw = pen.width;
  RECT inner = deflate(outer, pw);
  Region outer_rgn = make(outer, ew, eh);
  // The corner ellipse shrinks by the pen on both sides along with the box. If the pen is so wide
  // that no inner box is left, the interior is empty and the whole shape is outline.
  Region inner_rgn = (inner.left < inner.right && inner.top < inner.bottom) ? make(inner, ew - 2 * pw, eh - 2 * pw)
                                                                            : Region();
  if (shape == Shape::Rect && pw == 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
    // Styled frame: drawn as lines so the dashes run round the rectangle.
    fill_and_frame(*dc, inner_rgn, nullptr, pen);
    // The box excludes its right and bottom edges while lines run through pixels, hence the - 1.
    POINT pts[4] = {{outer.left, outer.top},
                    {outer.right - 1, outer.top},
                    {outer.right - 1, outer.bottom - 1},
                    {outer.left, outer.bottom - 1}};
    draw_path(*dc, pts, 4, true, pen);
    return TRUE;
  }
  Region frame(outer_rgn);
  // Taking the interior out keeps each pixel to one paint, which matters for operations such as
  // XOR.
  frame.subtract(inner_rgn);
  fill_and_frame(*dc, inner_rgn, &frame, pen);
  return TRUE;
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return draw_shape(hdc, Shape::Rect, left, top, right, bottom);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return draw_shape(hdc, Shape::Ellipse, left, top, right, bottom);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return draw_shape(hdc, Shape::RoundRect, left, top, right, bottom, width, height);
}

BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  if (!apt || !asz || csz <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t total = 0;
  for (int i = 0; i < csz; ++i) {
    // A negative count would turn into a huge number in the cast to size_t below.
    if (asz[i] < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    total += size_t(asz[i]);
    if (total > kMaxPoints) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  auto pts = surface_points(*dc, apt, total);
  RECT lim = clip_limit(*dc);
  Region interior;
  // The polygons go into one region together, so the fill mode decides where they overlap. With
  // ALTERNATE, a polygon lying inside another becomes a hole.
  polygon_region(pts.data(), asz, csz, dc->poly_fill_mode, interior, &lim);
  uint8_t rop = rop2_to_rop3(dc->rop2);
  Pattern pat = brush_pattern(*dc);
  if (!pat.none) paint_region(*dc, interior, pat, rop);
  PenState pen = pen_state(*dc);
  size_t off = 0;
  for (int i = 0; i < csz; ++i) {
    // The outlines are drawn after the fill so they stay on top. The offset moves on for skipped
    // polygons too, to stay in step with the counts.
    if (asz[i] >= 2) draw_path(*dc, pts.data() + off, asz[i], true, pen);
    off += size_t(asz[i]);
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  // PolyPolygon passes over counts of 0 and 1 without an error, so they are refused here. Two
  // points have no interior but still give an outline.
  if (cpt < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  INT n = cpt;
  return PolyPolygon(hdc, apt, &n, 1);
}

namespace {

// Points of the elliptic arc in [l, r) x [t, b) from the angle of (x3, y3)
// counterclockwise to that of (x4, y4) (surface coordinates).
std::vector<POINT> arc_points(RECT box, POINT start, POINT end) {
  // Centre and half axes are measured between pixel centres, and the right and bottom edges are
  // excluded. A box from 0 to 11 has its centre at 5 and a half axis of 5, reaching pixels 0 and
  // 10.
  double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
  double a = (box.right - box.left - 1) / 2.0, b = (box.bottom - box.top - 1) / 2.0;
  // Gives the ellipse's own parameter for the ray through the point, not the plain angle. Scaling
  // y by a and x by b undoes the stretch of the axes. The minus sign is there because surface y
  // grows downwards.
  double t0 = std::atan2(-(start.y - cy) * a, (start.x - cx) * b);
  double t1 = std::atan2(-(end.y - cy) * a, (end.x - cx) * b);
  // Makes the sweep run counterclockwise from start to end. Equal angles add a full turn, so the
  // same start and end point give the whole ellipse.
  if (t1 <= t0) t1 += 2 * M_PI;
  // Roughly one step per pixel along the longer half axis: a quarter turn at 100 pixels takes 157
  // steps. The lower bound keeps tiny arcs from collapsing, the upper one limits the work.
  int steps = std::clamp(static_cast<int>((t1 - t0) * std::max(a, b)), 4, 4096);
  std::vector<POINT> pts;
  pts.reserve(size_t(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + (t1 - t0) * i / steps;
    POINT p{LONG(std::lround(cx + a * std::cos(t))), LONG(std::lround(cy - b * std::sin(t)))};
    // Neighbouring steps often round to the same pixel, and repeating it would add segments of no
    // length.
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  }
  return pts;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL draw_arc(HDC hdc, ArcKind kind, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  RECT box = rect_to_surface(*dc, l, t, r, b);
  // Smaller boxes have a half axis of zero or less and no curve to trace. They count as success
  // with nothing drawn.
  if (box.right - box.left < 2 || box.bottom - box.top < 2) return TRUE;
  auto pts = arc_points(box, to_surface(*dc, x3, y3), to_surface(*dc, x4, y4));
  PenState pen = pen_state(*dc);
  if (kind == ArcKind::Arc) {
    draw_path(*dc, pts.data(), static_cast<int>(pts.size()), false, pen);
    return TRUE;
  }
  // With the centre as last point, closing the path draws the two radii of the pie. A chord has no
  // such point, so closing it joins the two ends of the arc.
  if (kind == ArcKind::Pie)
    pts.push_back(POINT{LONG((box.left + box.right - 1) / 2), LONG((box.top + box.bottom - 1) / 2)});
  RECT lim = clip_limit(*dc);
  Region interior;
  int n = static_cast<int>(pts.size());
  polygon_region(pts.data(), &n, 1, ALTERNATE, interior, &lim);
  uint8_t rop = rop2_to_rop3(dc->rop2);
  Pattern pat = brush_pattern(*dc);
  if (!pat.none) paint_region(*dc, interior, pat, rop);
  draw_path(*dc, pts.data(), n, true, pen);
  return TRUE;
}

}  // namespace

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return draw_arc(hdc, ArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xr1, int yr1, int xr2, int yr2) {
  return draw_arc(hdc, ArcKind::Pie, l, t, r, b, xr1, yr1, xr2, yr2);
}
BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return draw_arc(hdc, ArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

// Pixels -------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return CLR_INVALID;
  POINT p = to_surface(*dc, x, y);
  const Surface& s = dc->surface();
  // A pixel outside the clip region is an error for the caller to see, and nothing is written.
  if (!s.valid() || !dc->clip().contains(p.x, p.y)) return CLR_INVALID;
  uint32_t raw = dc->pixel_of(color);
  s.put(p.x, p.y, raw & s.pixel_mask());
  // Converts the stored value back, so the caller learns the colour that the surface really holds.
  // With few colours or 16 bpp this can differ from the one asked for.
  return s.rgb_of_pixel(raw & s.pixel_mask());
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  // A real colour has a zero top byte and cannot be mistaken for CLR_INVALID.
  return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return CLR_INVALID;
  POINT p = to_surface(*dc, x, y);
  const Surface& s = dc->surface();
  // Reading follows the same rule as SetPixel: what the clip region hides cannot be read back.
  if (!s.valid() || !dc->clip().contains(p.x, p.y)) return CLR_INVALID;
  return s.rgb_of_pixel(s.get(p.x, p.y));
}
