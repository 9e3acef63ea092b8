#pragma once
// A dialog bar whose background is painted by its parent: erasing hands the
// DC to the parent with the origin shifted, so the parent's skinned
// background runs on under the bar without a seam. The base of the title
// band and of the main frame's bars, which set m_pSkin in their SetSkin.

#include "mfc/CControlBar.h"

class CQVSkin;

class CQVDialogBar : public CDialogBar {
 public:
  CQVDialogBar();
  ~CQVDialogBar() override;

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnMove(int x, int y) override;

  CQVSkin* m_pSkin = nullptr;
};
