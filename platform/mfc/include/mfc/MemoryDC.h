#pragma once
// A memory DC holding a bitmap compatible with another DC, for the
// double-buffered painting of the skinned controls; freed on scope exit.

#include <algorithm>

#include "mfc/CDC.h"

namespace qv::mfc {

class MemoryDC {
 public:
  MemoryDC(CDC* dc, int width, int height) {
    m_dc.CreateCompatibleDC(dc);
    m_bitmap = ::CreateCompatibleBitmap(dc->GetSafeHdc(), std::max(width, 1), std::max(height, 1));
    m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap);
  }
  ~MemoryDC() {
    ::SelectObject(m_dc.GetSafeHdc(), m_old);
    m_dc.DeleteDC();
    ::DeleteObject(m_bitmap);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  CDC* dc() { return &m_dc; }
  bool ok() const { return m_dc.GetSafeHdc() && m_bitmap; }

 private:
  CDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};

}  // namespace qv::mfc
