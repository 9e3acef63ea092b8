#pragma once
// The drop-down list look of the skinned button: a wide picture, an arrow
// picture at the left and the caption in capitals with a larger first
// letter. The owner sets m_bArrow and m_bDropped and invalidates the button.

#include "basic/QVBitmapButton.h"

class CQVListButton : public QVBitmapButton {
 public:
  CQVListButton();
  ~CQVListButton() override;

  // As QVBitmapButton::UpdateSkin without a normal text colour, with the
  // "boutonlistnor.bmp" family as defaults, and the three arrow pictures.
  void UpdateSkin(COLORREF hot = 0, CString normal = "", CString selected = "", CString rollover = "",
                  CString disabled = "", COLORREF disabledText = 0x797979);
  // Arrow, dropped arrow and dropped background; TRUE when all three loaded.
  BOOL LoadArrowBitmaps(LPCSTR arrow, LPCSTR droppedArrow, LPCSTR droppedBackground);

  HBITMAP m_hArrow = nullptr;
  HBITMAP m_hDroppedArrow = nullptr;
  HBITMAP m_hDroppedBack = nullptr;
  int m_bArrow = 1;
  int m_bDropped = 0;
  CFont* m_pFirstLetterFont;
  CFont* m_pCaptionFont;

 protected:
  void PaintFace(HDC mem, int w, int h, HBITMAP hPicture, UINT itemState) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;

 private:
  void FreeArrows();

  // The arrows and the dropped background as last drawn, masked (as the
  // face, m_face).
  QVMaskedPicture m_droppedFace, m_arrowFace, m_droppedArrowFace;
};
