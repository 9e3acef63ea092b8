#pragma once
// CQVProgressWnd: the skinned progress panel of the export and print
// operations: a 200-pixel bar that advances in equal steps and a cancel
// button "Annuler". The operations host it as the view of a pop-up text
// window and pump messages between their steps. Cancel sets the print
// cancel flag (g_bCancelPrint) and closes the panel.

#include <memory>

#include "basic/QVBitmapButton.h"
#include "dialogs/dialog.h"
#include "skin/CQVSkinWnd.h"

class CQVProgressWnd : public CQVSkinWnd {
 public:
  // The bar, in client coordinates.
  static constexpr int kBarLeft = 50;
  static constexpr int kBarTop = 50;
  static constexpr int kBarWidth = 200;
  static constexpr int kBarHeight = 20;

  CQVProgressWnd();
  ~CQVProgressWnd() override;

  // Step width = 200 / steps; 0 keeps the step width.
  void SetTotal(int steps);
  // One more step, then a repaint (without erasing).
  void StepIt();
  // Gives the skin to the cancel button, then keeps it. No repaint.
  void SetSkin(CQVSkin* skin) override;
  // Sets the print cancel flag and destroys the panel's window.
  void OnCancel();

  int GetStepWidth() const { return m_nStepWidth; }
  int GetStepsDone() const { return m_nStepsDone; }
  // The filled part of the bar in pixels, never past its end.
  int GetFilledWidth() const;
  QVBitmapButton& GetCancelButton() { return m_btnCancel; }

 protected:
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  QVBitmapButton m_btnCancel;
  std::unique_ptr<CQVSkin> m_pDefaultSkin;  // painted with while no skin is given
  BOOL m_bFirstPaint = TRUE;
  int m_nStepWidth = 0;
  int m_nStepsDone = 0;
};
