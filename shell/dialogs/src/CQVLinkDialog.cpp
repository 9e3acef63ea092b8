/*
 * Shows a dialog with an OK button and three link controls, which OnInitDialog attaches to the
 * template's items by their IDs.
 */
#include "shell/dialogs/CQVLinkDialog.h"

#include "shell/dialogs/QVDialogButtons.h"

CQVLinkDialog::CQVLinkDialog(CWnd* pParent) : CQVSkinDialog(kTemplate, nullptr, pParent) {}

CQVLinkDialog::CQVLinkDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent)
    : CQVSkinDialog(nIDTemplate, pSkin, pParent) {}

CQVLinkDialog::~CQVLinkDialog() = default;

BOOL CQVLinkDialog::OnInitDialog() {
  CQVSkinDialog::OnInitDialog();
  qv::shell::AttachSkinButton(m_btnOK, IDOK, this, m_pSkin);
  for (int i = 0; i < 3; ++i) m_links[i].SubclassDlgItem(kLinkIds[i], this);
  return TRUE;
}

void CQVLinkDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  // The button gets the new skin before its look is renewed, the same order as in
  // AttachSkinButton.
  m_btnOK.SetSkin(pSkin);
  qv::shell::UpdateSkinButton(m_btnOK);
}
