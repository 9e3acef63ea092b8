#pragma once
// The layout of a scroll bar along its length, shared by the scroll bar
// control and the standard scroll bars of windows: a square arrow at each
// end, the track between them, and a thumb as long as the page is in the
// range (at least kMinThumb pixels).

#include <algorithm>

#include "base/windef.h"

namespace qv::user {

enum class ScrollPart { None, ArrowLow, PageLow, Thumb, PageHigh, ArrowHigh };

constexpr int kMinThumb = 8;

// Pixel offsets from the bar's start; thumb_len 0: no thumb.
struct ScrollLayout {
  int length, arrow, track_start, track_len, thumb_start, thumb_len;
};

// The highest position: max less the page plus one, never below min.
inline int scroll_max_pos(int min, int max, UINT page) {
  return std::max(max - (page ? static_cast<int>(page) - 1 : 0), min);
}

// length and thick: the bar's long and short sides; pos: where the thumb
// stands. No thumb when the range cannot scroll, the track is shorter than
// kMinThumb, or thumb_allowed is false.
inline ScrollLayout scroll_layout(int length, int thick, int min, int max, UINT page, int pos, bool thumb_allowed) {
  ScrollLayout g{};
  g.length = length;
  g.arrow = std::min(thick, length / 2);
  g.track_start = g.arrow;
  g.track_len = std::max(length - 2 * g.arrow, 0);
  g.thumb_start = g.track_start;
  const int top = scroll_max_pos(min, max, page);
  long long range = static_cast<long long>(max) - min + 1;
  if (range <= 0 || g.track_len < kMinThumb || top <= min || !thumb_allowed) return g;
  g.thumb_len = page ? static_cast<int>(g.track_len * static_cast<long long>(page) / range) : thick;
  g.thumb_len = std::clamp(g.thumb_len, kMinThumb, g.track_len);
  int span = g.track_len - g.thumb_len;
  g.thumb_start = g.track_start + static_cast<int>(static_cast<long long>(span) * (pos - min) / std::max(top - min, 1));
  return g;
}

// The part at offset c along the bar.
inline ScrollPart scroll_part_at(const ScrollLayout& g, int c) {
  if (c < 0 || c >= g.length) return ScrollPart::None;
  if (c < g.arrow) return ScrollPart::ArrowLow;
  if (c >= g.length - g.arrow) return ScrollPart::ArrowHigh;
  if (g.thumb_len == 0) return ScrollPart::None;
  if (c < g.thumb_start) return ScrollPart::PageLow;
  if (c < g.thumb_start + g.thumb_len) return ScrollPart::Thumb;
  return ScrollPart::PageHigh;
}

}  // namespace qv::user
