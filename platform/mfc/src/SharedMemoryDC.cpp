#include "mfc/SharedMemoryDC.h"

#include <algorithm>
#include <atomic>

namespace qv::mfc {

namespace {

struct Kept {
  std::atomic<bool> busy{false};
  HBITMAP bitmap = nullptr;
  int cx = 0, cy = 0;
};

// Never destroyed: windows may paint until the process ends, and the bitmap
// goes with the process's GDI objects.
Kept& TheKept() {
  static Kept* kept = new Kept;
  return *kept;
}

// Window and printer DCs, and memory DCs over a 32-bit device bitmap, take
// the same 32-bit device bitmap; a DIB section target wants its own format.
bool TakesDeviceBitmap(CDC* target) {
  const HDC hdc = target->GetSafeHdc();
  const DWORD type = GetObjectType(hdc);
  if (type == OBJ_DC) return true;
  if (type != OBJ_MEMDC) return false;
  BITMAP bm{};
  const HGDIOBJ selected = GetCurrentObject(hdc, OBJ_BITMAP);
  return selected && GetObject(selected, sizeof bm, &bm) && bm.bmBitsPixel == 32 && !bm.bmBits;
}

}  // namespace

SharedMemoryDC::SharedMemoryDC(CDC* target, int width, int height) {
  if (!target || width <= 0 || height <= 0 || !m_dc.CreateCompatibleDC(target)) return;
  Kept& kept = TheKept();
  if (static_cast<long long>(width) * height <= kMaxSharedPixels && TakesDeviceBitmap(target) &&
      !kept.busy.exchange(true, std::memory_order_acquire)) {
    if (!kept.bitmap || kept.cx < width || kept.cy < height) {
      // Grown to cover this request and the largest before it, so windows of
      // different shapes do not take turns remaking it.
      const int cx = std::max(kept.cx, width), cy = std::max(kept.cy, height);
      HBITMAP grown = static_cast<long long>(cx) * cy <= kMaxSharedPixels
                          ? ::CreateCompatibleBitmap(target->GetSafeHdc(), cx, cy)
                          : ::CreateCompatibleBitmap(target->GetSafeHdc(), width, height);
      if (grown) {
        if (kept.bitmap) ::DeleteObject(kept.bitmap);
        kept.bitmap = grown;
        BITMAP bm{};
        ::GetObject(grown, sizeof bm, &bm);
        kept.cx = bm.bmWidth;
        kept.cy = bm.bmHeight;
      }
    }
    if (kept.bitmap && kept.cx >= width && kept.cy >= height) {
      m_shared = true;
      m_old = ::SelectObject(m_dc.GetSafeHdc(), kept.bitmap);
      return;
    }
    kept.busy.store(false, std::memory_order_release);
  }
  m_own = ::CreateCompatibleBitmap(target->GetSafeHdc(), width, height);
  if (!m_own) {
    m_dc.DeleteDC();
    return;
  }
  m_old = ::SelectObject(m_dc.GetSafeHdc(), m_own);
}

SharedMemoryDC::~SharedMemoryDC() {
  if (m_dc.GetSafeHdc()) {
    ::SelectObject(m_dc.GetSafeHdc(), m_old);
    m_dc.DeleteDC();
  }
  if (m_own) ::DeleteObject(m_own);
  if (m_shared) TheKept().busy.store(false, std::memory_order_release);
}

}  // namespace qv::mfc
