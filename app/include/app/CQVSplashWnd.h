#pragma once
// The splash window: the picture GUI_PATH + "Ge\splachscreen.bmp" in a
// borderless pop-up centred on the screen, shown while start-up registers
// the components and connects the content server. Clicks and keys do not
// remove it; start-up deletes it once the main window is shown.

#include "mfc/CWnd.h"

class CQVSplashWnd : public CWnd {
 public:
  CQVSplashWnd() = default;
  // Hides the window (the bitmap goes with it).
  ~CQVSplashWnd() override;

  // Creates the window when it does not exist (and centres it), else brings
  // it to the top and shows it; paints it at once either way.
  void Show(CWnd* pParent = nullptr);
  // Loads the picture and creates the window of its size. FALSE (no window)
  // when the picture cannot be read.
  using CWnd::Create;
  BOOL Create(CWnd* pParent);
  void Hide();

  CSize GetPictureSize() const { return m_size; }

 protected:
  void PostNcDestroy() override;
  void OnPaint() override;

 private:
  HBITMAP m_hBitmap = nullptr;
  CSize m_size{0, 0};
};
