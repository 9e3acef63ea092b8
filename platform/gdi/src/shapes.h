#pragma once
// Scan conversion of the GDI's shapes into pixel regions. A pixel belongs to
// a shape when its centre does, so rectangles keep their right and bottom
// edges out, as GDI regions do.

#include <vector>

#include "gdi/region.h"

namespace qv::gdi {

// Shapes taller than this are refused (a bound on work and memory for
// regions built from caller data); drawing clips first and is not limited.
constexpr int kMaxShapeRows = 1 << 18;

// The ellipse inscribed in [l, r) x [t, b), symmetric left/right and
// top/bottom. limit (when given) restricts the rows produced.
Region ellipse_region(int l, int t, int r, int b, const RECT* limit = nullptr);
// The rectangle [l, r) x [t, b) with corners of the ellipse ew x eh.
Region round_rect_region(int l, int t, int r, int b, int ew, int eh, const RECT* limit = nullptr);
// Polygons (counts[i] points each) filled by mode ALTERNATE or WINDING.
// Returns false when the shape is too tall and limit is null.
bool polygon_region(const POINT* pts, const int* counts, int npoly, int mode, Region& out,
                    const RECT* limit = nullptr);
// The pixels a 1-pixel line from a to b sets, without b (Bresenham).
void line_pixels(POINT a, POINT b, std::vector<POINT>& out);
// A line of width w (> 1) with round ends, as a region.
Region wide_line_region(POINT a, POINT b, int w, const RECT* limit = nullptr);

}  // namespace qv::gdi
