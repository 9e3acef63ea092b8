#pragma once
// The text area the markup fuzzers lay out in, chosen by the input's first
// byte: bits 0-2 the width (40 to 320 pixels); bit 7 a rectangle from (5, 5)
// down to rectBottom (scrolling), else bit 6 a triangle, else a four-vertex
// page area 115 pixels high.

#include <cstdint>

#include "textengine/CQVTextEngine.h"

namespace qv::fuzz {

// Sets the area; returns its width.
inline int SetMarkupArea(CQVTextEngine& e, uint8_t mode, int rectBottom) {
  const int width = 40 + (mode & 7) * 40;
  if (mode & 0x80) {
    e.SetRect(5, 5, 5 + width, rectBottom);
  } else if (mode & 0x40) {
    e.SetVertexCount(3);
    e.SetVertex(0, 5 + width / 2, 0);
    e.SetVertex(1, 5 + width, 200);
    e.SetVertex(2, 5, 200);
  } else {
    e.SetVertexCount(4);
    e.SetVertex(0, 5, 5);
    e.SetVertex(1, 5 + width, 5);
    e.SetVertex(2, 5 + width, 120);
    e.SetVertex(3, 5, 120);
  }
  return width;
}

}  // namespace qv::fuzz
