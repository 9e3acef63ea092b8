#pragma once
// Regions as values, for the GDI and the windowing layer (window and update
// regions): an exact set of integer pixels as a list of rectangles (right and
// bottom exclusive), with value semantics, over pixman's region algebra; the
// region an HRGN holds; the visible region of a display DC.

#include <pixman.h>

#include <cstdint>
#include <vector>

#include "gdi/wingdi.h"

namespace qv::gdi {

class Region {
 public:
  Region() { pixman_region32_init(&m_r); }
  explicit Region(const RECT& rc);
  Region(int left, int top, int right, int bottom);
  Region(const Region& o) {
    pixman_region32_init(&m_r);
    pixman_region32_copy(&m_r, const_cast<pixman_region32_t*>(&o.m_r));
  }
  Region(Region&& o) noexcept : Region() { swap(o); }
  Region& operator=(const Region& o) {
    if (this != &o) pixman_region32_copy(&m_r, const_cast<pixman_region32_t*>(&o.m_r));
    return *this;
  }
  Region& operator=(Region&& o) noexcept {
    swap(o);
    return *this;
  }
  ~Region() { pixman_region32_fini(&m_r); }
  void swap(Region& o) noexcept {
    // A pixman region holds no pointer into itself, so a bitwise swap is safe.
    pixman_region32_t t = m_r;
    m_r = o.m_r;
    o.m_r = t;
  }

  // Builds a region from rectangles (each normalised; empty ones skipped).
  static Region from_rects(const RECT* rects, size_t n);
  // Builds a region from horizontal spans, one per entry: y, x0, x1.
  struct Span {
    int y, x0, x1;
  };
  static Region from_spans(const std::vector<Span>& spans);

  void clear();
  void set_rect(int left, int top, int right, int bottom);
  bool empty() const;
  RECT box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const;
  size_t count() const;
  std::vector<RECT> rects() const;
  // The rectangles, without copying (pointer and count, y-x banded order).
  const pixman_box32_t* boxes(int* n) const;

  bool contains(int x, int y) const;
  // True when any pixel of rc is in the region.
  bool intersects(const RECT& rc) const;
  bool operator==(const Region& o) const;

  void offset(int dx, int dy);
  void intersect(const Region& o);
  void intersect(const RECT& rc);
  void unite(const Region& o);
  void subtract(const Region& o);
  void xor_with(const Region& o);

  pixman_region32_t* raw() { return &m_r; }
  const pixman_region32_t* raw() const { return &m_r; }

 private:
  pixman_region32_t m_r;
};

// A copy of the region h holds; false (ERROR_INVALID_HANDLE) when h is no
// region.
bool region_of(HRGN h, Region& out);
// Replaces what h holds; false (ERROR_INVALID_HANDLE) when h is no region.
bool set_region(HRGN h, const Region& r);

// Moves a display DC (create_display_dc) to org and makes vis its visible
// region, both in screen coordinates; false for any other DC.
bool set_display_dc_area(HDC hdc, POINT org, const Region& vis);
// The bounding box of a display DC's visible region; false for another DC
// or one that draws on the whole screen.
bool display_dc_bounds(HDC hdc, RECT& box);

}  // namespace qv::gdi
