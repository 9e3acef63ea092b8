#pragma once
// Positions the walks add up from the markup. Every step is bounded (a
// space or a picture to 30000 pixels, a table to 0x3FFFFFFF) but a long
// text adds up any number of them: a run of negative spaces on one line, a
// long article of lines taller than the area. Sums stop at +-kFarPosition,
// beyond anything shown and far enough inside an int that one more bounded
// step (or a line's height) still fits.

namespace qv::textengine {

constexpr long long kFarPosition = 0x3FFFFFFF;

inline int Position(long long v) {
  return static_cast<int>(v > kFarPosition ? kFarPosition : (v < -kFarPosition ? -kFarPosition : v));
}

}  // namespace qv::textengine
