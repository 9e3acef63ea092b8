#pragma once
// A skin bitmap loaded from a file, with its size. A missing file is not an
// error for the frame that uses it: the part is simply absent.

#include <vector>

#include "mfc/CGdiObject.h"
#include "mfc/CString.h"
#include "mfc/CRect.h"

class CQVFileBitmap {
 public:
  CQVFileBitmap() = default;
  CQVFileBitmap(const CQVFileBitmap&) = delete;
  CQVFileBitmap& operator=(const CQVFileBitmap&) = delete;

  // Drops the bitmap held, then loads path. An empty path leaves the part
  // empty and succeeds; an unreadable file leaves it empty and fails.
  BOOL LoadFile(const CString& path);
  CSize GetSize() const { return CSize(m_cx, m_cy); }
  int Width() const { return m_cx; }
  int Height() const { return m_cy; }
  // Both sides non-zero.
  BOOL Exists() const { return m_cx != 0 && m_cy != 0; }
  HBITMAP GetHandle() const { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }
  // Width x Height bytes, top row first: 1 where the picture, as a copy to a
  // 32-bit surface gives it, is not the key colour. Made on first use for a
  // key and kept; null when the part is absent or cannot be read.
  const BYTE* GetOpaqueMask(COLORREF key) const;

 private:
  CBitmap m_bitmap;
  int m_cx = 0;
  int m_cy = 0;
  mutable std::vector<BYTE> m_mask;
  mutable COLORREF m_crMaskKey = CLR_INVALID;
};
