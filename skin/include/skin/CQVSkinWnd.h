#pragma once
// A plain child or pop-up window that can be given a skin: the base of the
// pop-up text window, the article text view and the progress window. The
// skin belongs to the main frame; the window only points to it.

#include "mfc/CWnd.h"

class CQVSkin;

class CQVSkinWnd : public CWnd {
 public:
  CQVSkinWnd();
  ~CQVSkinWnd() override;

  // Every message goes on unchanged to CWnd; derived windows override the
  // handlers they need.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Stores the pointer. Derived windows reload their bitmaps and colours,
  // then call this.
  virtual void SetSkin(CQVSkin* skin);

  CQVSkin* m_pSkin = nullptr;
};
