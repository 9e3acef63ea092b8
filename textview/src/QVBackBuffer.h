#pragma once
// The text views' back buffer: one bitmap for the process, kept between
// paints and grown to the largest view painted, so a paint neither
// allocates nor clears a bitmap of the whole view. Its pixels are what the
// last paint left: a paint through it must cover every pixel it copies out.
// A paint that finds it in use (another thread, a nested paint), a target
// of another format or a size above the cap gets a fresh bitmap of its own.

#include "mfc/CDC.h"

namespace qv::textview {

class QVBackBuffer {
 public:
  // A memory DC over a bitmap of at least width x height compatible with
  // target; dc() is null when none could be made.
  QVBackBuffer(CDC* target, int width, int height);
  ~QVBackBuffer();
  QVBackBuffer(const QVBackBuffer&) = delete;
  QVBackBuffer& operator=(const QVBackBuffer&) = delete;

  CDC* dc() { return m_dc.GetSafeHdc() ? &m_dc : nullptr; }
  // TRUE when the kept bitmap is used (its pixels are the last paint's).
  BOOL IsShared() const { return m_bShared; }

  // The largest kept bitmap, in pixels: a larger paint gets its own.
  static constexpr long long kMaxSharedPixels = 4096LL * 4096LL;

 private:
  CDC m_dc;
  HBITMAP m_hOwn = nullptr;  // the fresh bitmap of a paint that could not share
  HGDIOBJ m_hOld = nullptr;
  BOOL m_bShared = FALSE;
};

}  // namespace qv::textview
