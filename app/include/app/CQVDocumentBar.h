/*
 * Groups three bitmap buttons, held by value, on a skinned dialog bar.
 */
#pragma once
// The document bar: print (1013), add a favourite (1015), help (1016).

#include "basic/QVBitmapButton.h"
#include "skin/CQVDialogBar.h"

class CQVDocumentBar : public CQVDialogBar {
 public:
  using CQVDialogBar::Create;
  // Declaring this overload alone would hide the base class's Create, hence the using-declaration
  // above.
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT barId);
  void SetSkin(CQVSkin* skin);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  QVBitmapButton m_btnPrint;
  QVBitmapButton m_btnFavorite;
  QVBitmapButton m_btnHelp;
};
