#include "mfc/CBitmapButton.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(LPCSTR normal, LPCSTR sel, LPCSTR focus, LPCSTR disabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!normal || !m_bitmap.LoadBitmap(normal)) return FALSE;
  BOOL ok = TRUE;
  if (sel && !m_bitmapSel.LoadBitmap(sel)) ok = FALSE;
  if (focus && !m_bitmapFocus.LoadBitmap(focus)) ok = FALSE;
  if (disabled && !m_bitmapDisabled.LoadBitmap(disabled)) ok = FALSE;
  return ok;
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT sel, UINT focus, UINT disabled) {
  return LoadBitmaps(MAKEINTRESOURCE(normal), sel ? MAKEINTRESOURCE(sel) : nullptr,
                     focus ? MAKEINTRESOURCE(focus) : nullptr, disabled ? MAKEINTRESOURCE(disabled) : nullptr);
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm)) return;
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS || !m_bitmap.GetSafeHandle()) return;
  CBitmap* pick = &m_bitmap;
  UINT state = lpDIS->itemState;
  if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) pick = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) pick = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) pick = &m_bitmapDisabled;
  HDC mem = CreateCompatibleDC(lpDIS->hDC);
  HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(*pick));
  const RECT& r = lpDIS->rcItem;
  BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}
