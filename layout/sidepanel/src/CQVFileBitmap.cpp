/*
 * Loads a skin picture from disk into a DIB section and works out, on request, which of its pixels
 * differ from a key colour. Loading first clears the picture, its size and the mask, so a failed
 * load leaves an absent part and no stale mask. The mask is kept for one key at a time; its
 * pointer holds until the next load or a request for another key.
 */
#include "layout/sidepanel/CQVFileBitmap.h"

#include "gdi/gdi.h"
#include "user/usergdi.h"
#include "gdi/wingdi.h"

BOOL CQVFileBitmap::LoadFile(const CString& path) {
  m_bitmap.DeleteObject();
  m_cx = m_cy = 0;
  m_mask.clear();
  m_crMaskKey = CLR_INVALID;
  if (path.IsEmpty()) return TRUE;
  HANDLE h = ::LoadImage(nullptr, static_cast<LPCSTR>(path), IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
  if (!h) return FALSE;
  m_bitmap.Attach(static_cast<HBITMAP>(h));
  BITMAP bm{};
  if (!::GetObject(h, sizeof(bm), &bm)) {
    m_bitmap.DeleteObject();
    return FALSE;
  }
  m_cx = bm.bmWidth;
  m_cy = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  return TRUE;
}

const BYTE* CQVFileBitmap::GetOpaqueMask(COLORREF key) const {
  if (!Exists() || key == CLR_INVALID) return nullptr;
  if (!m_mask.empty() && m_crMaskKey == key) return m_mask.data();
  m_mask.clear();
  // The picture goes through the same copy the frame composition makes, so
  // the mask sees exactly the pixels the frame gets.
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(m_cx, m_cy);
  void* p = nullptr;
  HDC dst = ::CreateCompatibleDC(nullptr);
  HDC src = dst ? ::CreateCompatibleDC(nullptr) : nullptr;
  HBITMAP bm = src ? ::CreateDIBSection(dst, &bi, DIB_RGB_COLORS, &p, nullptr, 0) : nullptr;
  if (bm && p) {
    HGDIOBJ oldDst = ::SelectObject(dst, bm);
    HGDIOBJ oldSrc = ::SelectObject(src, GetHandle());
    if (::BitBlt(dst, 0, 0, m_cx, m_cy, src, 0, 0, SRCCOPY)) {
      ::GdiFlush();
      const DWORD* bits = static_cast<const DWORD*>(p);
      // A COLORREF keeps red in its low byte, while a 32-bit DIB pixel keeps blue there, so the
      // key is reordered before comparing: RGB(255, 0, 128) becomes 0xFF0080.
      const DWORD k = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
      size_t n = static_cast<size_t>(m_cx) * static_cast<size_t>(m_cy);
      m_mask.resize(n);
      for (size_t i = 0; i < n; ++i) m_mask[i] = (bits[i] & 0xFFFFFF) != k;
      m_crMaskKey = key;
    }
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
  }
  if (bm) ::DeleteObject(bm);
  if (src) ::DeleteDC(src);
  if (dst) ::DeleteDC(dst);
  return m_mask.empty() ? nullptr : m_mask.data();
}
