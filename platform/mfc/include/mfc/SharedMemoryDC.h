#pragma once
// A memory DC over the process's one kept back buffer, for double-buffered
// painting that sets every pixel it copies out: the bitmap is kept between
// paints and grown to the largest request, so a paint neither allocates nor
// clears one. Its pixels are what the last paint left. It lives here, in a
// library the program keeps loaded, so windows of component libraries that
// come and go share it too. A paint that finds it in use (another thread, a
// nested paint), a target of another format or a size above the cap gets a
// fresh (black) bitmap of its own, as MemoryDC gives.

#include "mfc/CDC.h"

namespace qv::mfc {

class SharedMemoryDC {
 public:
  // A memory DC over a bitmap of at least width x height compatible with
  // target; dc() is null when none could be made.
  SharedMemoryDC(CDC* target, int width, int height);
  ~SharedMemoryDC();
  SharedMemoryDC(const SharedMemoryDC&) = delete;
  SharedMemoryDC& operator=(const SharedMemoryDC&) = delete;

  CDC* dc() { return m_dc.GetSafeHdc() ? &m_dc : nullptr; }
  // True when the kept bitmap is used (its pixels are the last paint's).
  bool shared() const { return m_shared; }

  // The largest kept bitmap, in pixels: a larger paint gets its own.
  static constexpr long long kMaxSharedPixels = 4096LL * 4096LL;

 private:
  CDC m_dc;
  HBITMAP m_own = nullptr;  // the fresh bitmap of a paint that could not share
  HGDIOBJ m_old = nullptr;
  bool m_shared = false;
};

}  // namespace qv::mfc
