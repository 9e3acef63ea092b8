#pragma once
// Where a child sits in its parent's anchored layout: the sides it is
// anchored to and its margins. Left and top margins are added to the
// parent's client left and top, right and bottom margins to its right and
// bottom (an inset from the right or bottom is negative). For a child
// anchored on one side only, the margin of its opposite side is the gap it
// keeps towards a filling sibling. Flags 0: the layout leaves it alone.

#include "base/windef.h"
#include "mfc/CRect.h"

#define ANCHOR_LEFT 1
#define ANCHOR_TOP 2
#define ANCHOR_RIGHT 4
#define ANCHOR_BOTTOM 8
#define ANCHOR_ALL 15

struct CLayoutAnchor {
  BYTE flags = 0;
  CRect margins{0, 0, 0, 0};

  CLayoutAnchor() = default;
  CLayoutAnchor(BYTE f, const CRect& m) : flags(f), margins(m) {}
  explicit CLayoutAnchor(BYTE f) : flags(f) {}

  bool operator==(const CLayoutAnchor& other) const {
    return flags == other.flags && margins.left == other.margins.left && margins.top == other.margins.top &&
           margins.right == other.margins.right && margins.bottom == other.margins.bottom;
  }
  bool operator!=(const CLayoutAnchor& other) const { return !(*this == other); }
};
