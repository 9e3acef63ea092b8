#pragma once
// The navigation bar: home (1014) and the world buttons (1017 + world);
// only home and the worlds 0 and 1 are shown.

#include "basic/QVBitmapButton.h"
#include "skin/CQVDialogBar.h"

class CQVNavigationBar : public CQVDialogBar {
 public:
  using CQVDialogBar::Create;
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT barId);
  void SetSkin(CQVSkin* skin);
  // In member order: home, worlds 0 to 4, 7, 6, 5.
  static constexpr int kButtonCount = 9;
  QVBitmapButton& GetButton(int i) { return *Buttons()[i]; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  QVBitmapButton* const* Buttons();

  QVBitmapButton m_btnHome;
  QVBitmapButton m_btnWorld0;
  QVBitmapButton m_btnWorld1;
  QVBitmapButton m_btnWorld2;
  QVBitmapButton m_btnWorld3;
  QVBitmapButton m_btnWorld4;
  QVBitmapButton m_btnWorld7;
  QVBitmapButton m_btnWorld6;
  QVBitmapButton m_btnWorld5;
  QVBitmapButton* m_buttons[kButtonCount] = {};
};
