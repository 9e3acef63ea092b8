#pragma once
// Drawing one run of text in a DC (the core of TextOut, ExtTextOut and
// DrawText).

#include "dc.h"
#include "font/font_instance.h"
#include "font/font_object.h"

namespace qv::gdi {

struct RunRequest {
  int x = 0;  // logical reference point
  int y = 0;
  UINT align = TA_LEFT | TA_TOP;  // TA_UPDATECP is handled by the caller
  const unsigned char* text = nullptr;
  int count = 0;
  // Distance from each character's origin to the next; null: the advances
  // plus the DC's character extra.
  const INT* dx = nullptr;
  // ETO_OPAQUE fills it in the background colour; ETO_CLIPPED clips to it
  // (logical coordinates).
  UINT options = 0;
  const RECT* rect = nullptr;
  // Further clip (logical), as DrawText's rectangle; null: none.
  const RECT* clip = nullptr;
  // Characters to underline in addition to the font's own decorations
  // (DrawText's prefix characters), as indices into text.
  const int* marks = nullptr;
  int mark_count = 0;
  bool draw_glyphs = true;  // false: only the marks (DT_PREFIXONLY)
};

// Draws the run. Returns false (last error set) when the font's escapement
// is not a multiple of 90 degrees. *width (when given) receives the run's
// width along its baseline.
bool draw_run(DC& dc, FontObject& font, FontInstance& inst, const RunRequest& req,
              long* width = nullptr);

}  // namespace qv::gdi
