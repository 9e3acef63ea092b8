#pragma once
// CBitmapButton: an owner-drawn button that shows one of four bitmaps:
// normal, selected (pressed), focused and disabled.

#include "mfc/CButton.h"
#include "mfc/CGdiObject.h"

class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  CBitmapButton() = default;
  // Bitmaps of the resource module; the first one is required.
  BOOL LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel = nullptr,
                   LPCSTR lpszBitmapResourceFocus = nullptr, LPCSTR lpszBitmapResourceDisabled = nullptr);
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  // Resizes the button to its normal bitmap.
  void SizeToContent();

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
