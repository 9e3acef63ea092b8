#pragma once
// A dialog from a resource template whose frame, caption and close button
// are painted from the skin ("SKIN_BKG_CAPTION.bmp", "btnSmQuit.bmp" and
// colours 0 to 9 and 44). The base of the skin chooser and of the
// favourites, print options, preferences, list and name dialogs.

#include "mfc/CDialog.h"
#include "mfc/CImageList.h"

class CQVSkin;

class CQVSkinDialog : public CDialog {
 public:
  // skin may be null until SetSkin; it is never owned.
  CQVSkinDialog(UINT nIDTemplate, CQVSkin* skin, CWnd* parent);
  ~CQVSkinDialog() override;

  // Keeps the pointer, reloads the caption bitmap and the close-button
  // strip, and redraws frame and client when the window exists. A null skin
  // clears the bitmaps.
  virtual void SetSkin(CQVSkin* skin);

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnMove(int x, int y) override;
  void OnPaint() override;
  void OnNcPaint() override;
  BOOL OnNcActivate(BOOL bActive) override;
  void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonUp(UINT nHitTest, CPoint point) override;
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  // Paints caption, separator lines, frame rings and close button on the
  // window's DC; nothing for a window without WS_CAPTION.
  void PaintFrame();
  // A point in screen coordinates, relative to the window's top-left corner.
  CPoint ToWindow(CPoint screen) const;
  void SetCloseState(int state);

  CQVSkin* m_pSkin = nullptr;
  int m_bFrameDirty = 1;
  CSize m_sizeCaption{0, 0};
  HBITMAP m_hCaption = nullptr;
  CBrush m_brHollow;
  CImageList m_closeImages;
  int m_nCloseState = 0;  // image index: 0 normal, 2 pressed
  CRect m_rcClose{0, 0, 0, 0};  // window coordinates
};
