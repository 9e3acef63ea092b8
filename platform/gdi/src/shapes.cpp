#include "shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qv::gdi {

namespace {

// Row range [y0, y1) of a shape, cut to limit.
void row_range(int t, int b, const RECT* limit, int& y0, int& y1) {
  y0 = t;
  y1 = b;
  if (limit) {
    y0 = std::max<int>(y0, limit->top);
    y1 = std::min<int>(y1, limit->bottom);
  }
}

// Pixels left out at each side of row `row` (0-based from the top) of an
// ellipse w x h.
int ellipse_inset(int w, int h, int row) {
  double a = w / 2.0, bb = h / 2.0;
  double dy = ((row + 0.5) - bb) / bb;
  double q = 1.0 - dy * dy;
  double dx = q > 0 ? a * std::sqrt(q) : 0.0;
  int inset = static_cast<int>(std::ceil(a - dx - 0.5 - 1e-9));
  // Every row keeps its middle pixel (two for an even width).
  return std::clamp(inset, 0, (w - 1) / 2);
}

}  // namespace

Region ellipse_region(int l, int t, int r, int b, const RECT* limit) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  int w = r - l, h = b - t;
  Region out;
  if (w <= 0 || h <= 0) return out;
  int y0, y1;
  row_range(t, b, limit, y0, y1);
  if (y1 - y0 > kMaxShapeRows) y1 = y0 + kMaxShapeRows;
  std::vector<RECT> rects;
  rects.reserve(size_t(std::max(0, y1 - y0)));
  for (int y = y0; y < y1; ++y) {
    int in = ellipse_inset(w, h, y - t);
    rects.push_back(RECT{l + in, y, r - in, y + 1});
  }
  return Region::from_rects(rects.data(), rects.size());
}

Region round_rect_region(int l, int t, int r, int b, int ew, int eh, const RECT* limit) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  int w = r - l, h = b - t;
  Region out;
  if (w <= 0 || h <= 0) return out;
  ew = std::clamp(std::abs(ew), 0, w);
  eh = std::clamp(std::abs(eh), 0, h);
  if (ew < 2 || eh < 2) return Region(l, t, r, b);
  int y0, y1;
  row_range(t, b, limit, y0, y1);
  if (y1 - y0 > kMaxShapeRows) y1 = y0 + kMaxShapeRows;
  int top_rows = eh / 2, bottom_rows = eh - eh / 2;
  std::vector<RECT> rects;
  for (int y = y0; y < y1; ++y) {
    int in = 0;
    int ry = y - t;
    if (ry < top_rows)
      in = ellipse_inset(ew, eh, ry);
    else if (b - y <= bottom_rows)
      in = ellipse_inset(ew, eh, eh - (b - y));
    rects.push_back(RECT{l + in, y, r - in, y + 1});
  }
  return Region::from_rects(rects.data(), rects.size());
}

bool polygon_region(const POINT* pts, const int* counts, int npoly, int mode, Region& out,
                    const RECT* limit) {
  out.clear();
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  long top = LONG_MAX, bottom = LONG_MIN;
  const POINT* p = pts;
  for (int k = 0; k < npoly; ++k) {
    int n = counts[k];
    if (n < 2) {
      p += std::max(n, 0);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], c = p[(i + 1) % n];
      top = std::min<long>(top, a.y);
      bottom = std::max<long>(bottom, a.y);
      if (a.y == c.y) continue;
      if (a.y < c.y)
        edges.push_back({double(a.x), double(a.y), double(c.x), double(c.y), 1});
      else
        edges.push_back({double(c.x), double(c.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  if (edges.empty()) return true;
  long y0 = top, y1 = bottom;
  if (limit) {
    y0 = std::max<long>(y0, limit->top);
    y1 = std::min<long>(y1, limit->bottom);
  } else if (y1 - y0 > kMaxShapeRows) {
    return false;
  }
  std::vector<RECT> rects;
  std::vector<std::pair<double, int>> xs;
  for (long y = y0; y < y1; ++y) {
    double yc = double(y) + 0.5;
    xs.clear();
    for (const Edge& e : edges) {
      if (yc < e.y0 || yc >= e.y1) continue;
      double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.emplace_back(x, e.dir);
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    double start = 0;
    auto inside = [mode](int w) { return mode == WINDING ? w != 0 : (w & 1) != 0; };
    for (const auto& [x, dir] : xs) {
      bool was = inside(wind);
      wind += mode == WINDING ? dir : 1;
      bool now = inside(wind);
      if (!was && now) {
        start = x;
      } else if (was && !now) {
        long xa = static_cast<long>(std::ceil(start - 0.5));
        long xb = static_cast<long>(std::ceil(x - 0.5));
        if (limit) {
          xa = std::max<long>(xa, limit->left);
          xb = std::min<long>(xb, limit->right);
        }
        if (xa < xb) rects.push_back(RECT{LONG(xa), LONG(y), LONG(xb), LONG(y + 1)});
      }
    }
  }
  out = Region::from_rects(rects.data(), rects.size());
  return true;
}

void line_pixels(POINT a, POINT b, std::vector<POINT>& out) {
  long dx = std::labs(long(b.x) - a.x), dy = std::labs(long(b.y) - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  long x = a.x, y = a.y;
  if (dx >= dy) {
    long err = dx / 2;
    for (long i = 0; i < dx; ++i) {
      out.push_back(POINT{LONG(x), LONG(y)});
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    long err = dy / 2;
    for (long i = 0; i < dy; ++i) {
      out.push_back(POINT{LONG(x), LONG(y)});
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

Region wide_line_region(POINT a, POINT b, int w, const RECT* limit) {
  double half = w / 2.0;
  Region out;
  // Round ends.
  int lo = w / 2;
  out.unite(ellipse_region(a.x - lo, a.y - lo, a.x - lo + w, a.y - lo + w, limit));
  out.unite(ellipse_region(b.x - lo, b.y - lo, b.x - lo + w, b.y - lo + w, limit));
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) {
    // The body: a rectangle along the line through pixel centres.
    double nx = -dy / len * half, ny = dx / len * half;
    double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    POINT q[4] = {{LONG(std::lround(ax + nx)), LONG(std::lround(ay + ny))},
                  {LONG(std::lround(bx + nx)), LONG(std::lround(by + ny))},
                  {LONG(std::lround(bx - nx)), LONG(std::lround(by - ny))},
                  {LONG(std::lround(ax - nx)), LONG(std::lround(ay - ny))}};
    int c = 4;
    Region body;
    if (polygon_region(q, &c, 1, WINDING, body, limit)) out.unite(body);
  }
  return out;
}

}  // namespace qv::gdi
