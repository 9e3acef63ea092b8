/*
 * Binds three bitmap buttons of a dialog bar to their control ids, tooltips and skin images;
 * clicks are passed on through QVForwardBarCommand.
 */
#include "app/CQVDocumentBar.h"

#include "app/QVBarButtons.h"

namespace {
struct DocButton {
  UINT id;
  LPCSTR base;
  UINT tip;
};
// Rows pair by index with the buttons arrays in Create and SetSkin, both in the order print,
// favorite, help; reordering one means reordering all three.
constexpr DocButton kButtons[] = {{1013, "btimp", 61442}, {1015, "btfavori", 61443}, {1016, "btint", 57666}};
}  // namespace

BOOL CQVDocumentBar::Create(CWnd* parent, UINT templateId, UINT style, UINT barId) {
  if (!CQVDialogBar::Create(parent, templateId, style, barId)) return FALSE;
  QVBitmapButton* buttons[] = {&m_btnPrint, &m_btnFavorite, &m_btnHelp};
  for (int i = 0; i < 3; ++i) {
    buttons[i]->SubclassDlgItem(kButtons[i].id, this);
    CString tip;
    tip.LoadString(kButtons[i].tip);
    buttons[i]->SetToolTipText(tip);
  }
  return TRUE;
}

void CQVDocumentBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  QVBitmapButton* buttons[] = {&m_btnPrint, &m_btnFavorite, &m_btnHelp};
  for (int i = 0; i < 3; ++i) QVSkinBarButton(*buttons[i], skin, kButtons[i].base);
}

BOOL CQVDocumentBar::OnCommand(WPARAM wParam, LPARAM lParam) { return QVForwardBarCommand(this, wParam, lParam); }
