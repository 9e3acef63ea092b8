/*
 * Asks for a name, which the data exchange carries between m_strName and the edit box. The name
 * and the optional caption must be set before the dialog runs, since OnInitDialog puts both on
 * screen.
 */
#include "shell/dialogs/CQVNameDialog.h"

#include "shell/dialogs/QVDialogButtons.h"

CQVNameDialog::CQVNameDialog(CWnd* pParent) : CQVSkinDialog(kTemplate, nullptr, pParent) {}

CQVNameDialog::~CQVNameDialog() = default;

void CQVNameDialog::DoDataExchange(CDataExchange* pDX) {
  CQVSkinDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNameEdit, m_strName);
}

BOOL CQVNameDialog::OnInitDialog() {
  qv::shell::AttachSkinButton(m_btnCancel, IDCANCEL, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnOK, IDOK, this, m_pSkin);
  // An empty caption keeps the title from the template.
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  // The base fills the edit with the name.
  return CQVSkinDialog::OnInitDialog();
}

void CQVNameDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  m_btnOK.SetSkin(pSkin);
  m_btnCancel.SetSkin(pSkin);
}
