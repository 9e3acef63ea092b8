#pragma once
// Helpers of the drawing functions: the selected pen and brush realised for
// a DC, coordinate conversion and pixel plotting through the clip.

#include "dc.h"
#include "raster.h"

namespace qv::gdi {

inline POINT to_surface(const DC& dc, int x, int y) {
  POINT p = dc.to_device(x, y);
  return POINT{p.x + dc.dc_org.x, p.y + dc.dc_org.y};
}
inline POINT to_surface(const DC& dc, POINT p) { return to_surface(dc, p.x, p.y); }
// A logical rectangle in surface coordinates, normalised.
RECT rect_to_surface(const DC& dc, int l, int t, int r, int b);

struct PenState {
  bool null = true;
  int width = 1;
  int style = PS_SOLID;
  uint32_t raw = 0;     // pen colour as a raw pixel
  uint32_t bk_raw = 0;  // background colour (gaps of styled lines)
  bool opaque_gaps = false;
  uint8_t rop = 0;      // ternary index of the DC's ROP2
};
PenState pen_state(const DC& dc);
// The selected brush as a pattern (DC_BRUSH takes the DC brush colour).
Pattern brush_pattern(const DC& dc);
// The brush of a handle, for FillRgn and PaintRgn-style calls.
Pattern handle_pattern(const DC& dc, HBRUSH h, bool* ok);

// Draws a 1-pixel line a..b (surface coordinates, b excluded) with the pen;
// style_pos carries the position in the dash pattern from segment to segment.
void draw_thin_line(DC& dc, POINT a, POINT b, const PenState& pen, int& style_pos);
// Draws a connected path with the pen (wide pens as one region).
void draw_path(DC& dc, const POINT* surface_pts, int n, bool close, const PenState& pen);

}  // namespace qv::gdi
