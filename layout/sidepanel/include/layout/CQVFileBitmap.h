#pragma once
// A skin bitmap loaded from a file, with its size. A missing file is not an
// error for the frame that uses it: the part is simply absent.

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

 private:
  CBitmap m_bitmap;
  int m_cx = 0;
  int m_cy = 0;
};
