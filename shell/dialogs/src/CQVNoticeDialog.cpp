/*
 * Shows a notice with a "don't show" box and reports IDOK or IDCANCEL. RunNotice only runs the
 * dialog; DoModal adds the storing of the choice, so a derived class can use the first without the
 * second.
 */
#include "shell/dialogs/CQVNoticeDialog.h"

#include <vector>

#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "shell/dialogs/QVDialogButtons.h"

CQVNoticeDialog::CQVNoticeDialog(CWnd* pParent) : CQVSkinDialog(kTemplate, nullptr, pParent) {}

CQVNoticeDialog::CQVNoticeDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent)
    : CQVSkinDialog(nIDTemplate, pSkin, pParent) {}

CQVNoticeDialog::~CQVNoticeDialog() = default;

void CQVNoticeDialog::DoDataExchange(CDataExchange* pDX) {
  CQVSkinDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kDontShowBox, m_bDontShow);
}

BOOL CQVNoticeDialog::OnInitDialog() {
  qv::shell::AttachSkinButton(m_btnCancel, IDCANCEL, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnOK, IDOK, this, m_pSkin);
  CQVSkinDialog::OnInitDialog();
  return TRUE;
}

// Folds every result other than IDOK into IDCANCEL, a dialog that could not be created included.
INT_PTR CQVNoticeDialog::RunNotice() { return CQVSkinDialog::DoModal() == IDOK ? IDOK : IDCANCEL; }

INT_PTR CQVNoticeDialog::DoModal() {
  if (RunNotice() != IDOK) return IDCANCEL;
  // The box counts only after OK; a cancelled notice leaves the registry alone.
  if (m_bDontShow) {
    COXRegistry options;
    std::vector<BYTE> bytes;
    // The whole value is read, one byte is cleared and everything is written back, so the other
    // preferences survive. If the key or value cannot be read nothing is written, and the caller
    // still gets IDOK.
    if (options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, QV_KEY_READWRITE) &&
        options.GetBinaryValue(QV_VAL_PREFERENCES, bytes)) {
      if (bytes.size() > kQuitByte) bytes[kQuitByte] = 0;
      options.SetBinaryValue(QV_VAL_PREFERENCES, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
  }
  return IDOK;
}

void CQVNoticeDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  m_btnOK.SetSkin(pSkin);
  m_btnCancel.SetSkin(pSkin);
}
