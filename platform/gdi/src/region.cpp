#include "gdi/region.h"

#include <algorithm>

namespace qv::gdi {

namespace {
// GDI coordinates are 27-bit; clamping keeps pixman's arithmetic in range.
constexpr int kCoordLimit = 1 << 27;
int clampc(LONG v) { return static_cast<int>(std::clamp<LONG>(v, -kCoordLimit, kCoordLimit)); }
}  // namespace

Region::Region(const RECT& rc) : Region(rc.left, rc.top, rc.right, rc.bottom) {}

Region::Region(int left, int top, int right, int bottom) {
  pixman_region32_init(&m_r);
  set_rect(left, top, right, bottom);
}

Region Region::from_rects(const RECT* rects, size_t n) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    int l = clampc(std::min(rects[i].left, rects[i].right));
    int r = clampc(std::max(rects[i].left, rects[i].right));
    int t = clampc(std::min(rects[i].top, rects[i].bottom));
    int b = clampc(std::max(rects[i].top, rects[i].bottom));
    if (l < r && t < b) boxes.push_back({l, t, r, b});
  }
  Region out;
  // pixman validates the list itself: overlapping and unordered rectangles
  // are merged into the banded form.
  if (!boxes.empty()) {
    pixman_region32_fini(&out.m_r);
    pixman_region32_init_rects(&out.m_r, boxes.data(), static_cast<int>(boxes.size()));
  }
  return out;
}

Region Region::from_spans(const std::vector<Span>& spans) {
  std::vector<RECT> rects;
  rects.reserve(spans.size());
  for (const Span& s : spans)
    if (s.x0 < s.x1) rects.push_back(RECT{s.x0, s.y, s.x1, s.y + 1});
  return from_rects(rects.data(), rects.size());
}

void Region::clear() {
  pixman_region32_clear(&m_r);
}

void Region::set_rect(int left, int top, int right, int bottom) {
  int l = clampc(std::min(left, right)), r = clampc(std::max(left, right));
  int t = clampc(std::min(top, bottom)), b = clampc(std::max(top, bottom));
  pixman_region32_fini(&m_r);
  if (l < r && t < b)
    pixman_region32_init_rect(&m_r, l, t, static_cast<unsigned>(r - l), static_cast<unsigned>(b - t));
  else
    pixman_region32_init(&m_r);
}

bool Region::empty() const {
  return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&m_r));
}

RECT Region::box() const {
  if (empty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(&m_r));
  return RECT{e->x1, e->y1, e->x2, e->y2};
}

size_t Region::count() const {
  return empty() ? 0 : static_cast<size_t>(pixman_region32_n_rects(const_cast<pixman_region32_t*>(&m_r)));
}

int Region::kind() const {
  size_t n = count();
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

const pixman_box32_t* Region::boxes(int* n) const {
  if (empty()) {
    *n = 0;
    return nullptr;
  }
  return pixman_region32_rectangles(const_cast<pixman_region32_t*>(&m_r), n);
}

std::vector<RECT> Region::rects() const {
  int n = 0;
  const pixman_box32_t* b = boxes(&n);
  std::vector<RECT> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  return out;
}

bool Region::contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&m_r), x, y, nullptr);
}

bool Region::intersects(const RECT& rc) const {
  int l = clampc(std::min(rc.left, rc.right)), r = clampc(std::max(rc.left, rc.right));
  int t = clampc(std::min(rc.top, rc.bottom)), b = clampc(std::max(rc.top, rc.bottom));
  if (l >= r || t >= b) return false;
  pixman_box32_t box{l, t, r, b};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&m_r), &box) != PIXMAN_REGION_OUT;
}

bool Region::operator==(const Region& o) const {
  if (empty() && o.empty()) return true;
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&m_r),
                               const_cast<pixman_region32_t*>(&o.m_r));
}

void Region::offset(int dx, int dy) {
  pixman_region32_translate(&m_r, dx, dy);
}

void Region::intersect(const Region& o) {
  pixman_region32_intersect(&m_r, &m_r, const_cast<pixman_region32_t*>(&o.m_r));
}

void Region::intersect(const RECT& rc) {
  int l = clampc(std::min(rc.left, rc.right)), r = clampc(std::max(rc.left, rc.right));
  int t = clampc(std::min(rc.top, rc.bottom)), b = clampc(std::max(rc.top, rc.bottom));
  if (l >= r || t >= b) {
    clear();
    return;
  }
  pixman_region32_intersect_rect(&m_r, &m_r, l, t, static_cast<unsigned>(r - l),
                                 static_cast<unsigned>(b - t));
}

void Region::unite(const Region& o) {
  pixman_region32_union(&m_r, &m_r, const_cast<pixman_region32_t*>(&o.m_r));
}

void Region::subtract(const Region& o) {
  pixman_region32_subtract(&m_r, &m_r, const_cast<pixman_region32_t*>(&o.m_r));
}

void Region::xor_with(const Region& o) {
  // (A - B) | (B - A)
  Region a_minus_b(*this);
  a_minus_b.subtract(o);
  Region b_minus_a(o);
  b_minus_a.subtract(*this);
  a_minus_b.unite(b_minus_a);
  swap(a_minus_b);
}

}  // namespace qv::gdi
