#pragma once
// The history bar: back (1010) and forward (1011), whose tooltips are the
// titles of the neighbouring history entries.

#include "basic/QVBitmapButton.h"
#include "skin/CQVDialogBar.h"

class CQVHistoryBar : public CQVDialogBar {
 public:
  using CQVDialogBar::Create;
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT barId);
  void SetSkin(CQVSkin* skin);
  // An empty text leaves the button without tooltip.
  void SetNeighbourTitles(const CString& previous, const CString& next);
  QVBitmapButton& GetBackButton() { return m_btnBack; }
  QVBitmapButton& GetForwardButton() { return m_btnForward; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  QVBitmapButton m_btnForward;
  QVBitmapButton m_btnBack;
};
