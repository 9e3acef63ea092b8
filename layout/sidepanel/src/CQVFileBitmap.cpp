#include "layout/CQVFileBitmap.h"

#include "gdi/usergdi.h"
#include "gdi/wingdi.h"

BOOL CQVFileBitmap::LoadFile(const CString& path) {
  m_bitmap.DeleteObject();
  m_cx = m_cy = 0;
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
