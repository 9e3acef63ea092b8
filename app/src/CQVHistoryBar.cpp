/*
 * Binds the back and forward buttons of a dialog bar, skins them and shows the neighbouring titles
 * as their tooltips; clicks are passed on through QVForwardBarCommand.
 */
#include "app/CQVHistoryBar.h"

#include "app/QVBarButtons.h"

BOOL CQVHistoryBar::Create(CWnd* parent, UINT templateId, UINT style, UINT barId) {
  // The base creates the dialog first: subclassing looks the buttons up among its existing
  // children.
  if (!CQVDialogBar::Create(parent, templateId, style, barId)) return FALSE;
  m_btnForward.SubclassDlgItem(1011, this);
  m_btnBack.SubclassDlgItem(1010, this);
  return TRUE;
}

void CQVHistoryBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  QVSkinBarButton(m_btnForward, skin, "btfldrt");
  QVSkinBarButton(m_btnBack, skin, "btflgau");
}

void CQVHistoryBar::SetNeighbourTitles(const CString& previous, const CString& next) {
  m_btnBack.SetToolTipText(previous);
  m_btnForward.SetToolTipText(next);
}

BOOL CQVHistoryBar::OnCommand(WPARAM wParam, LPARAM lParam) { return QVForwardBarCommand(this, wParam, lParam); }
