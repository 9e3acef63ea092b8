/*
 * Edits the preference flags kept as bytes in one registry value. The constructor reads them and
 * keeps a second copy, the data exchange changes the first set through the check boxes, and
 * DoModal compares the two. Nothing is written here: after IDOK the caller fetches the new bytes
 * with GetPreferences.
 */
#include "shell/dialogs/CQVPreferencesDialog.h"

#include <vector>

#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "shell/dialogs/QVDialogButtons.h"

CQVPreferencesDialog::CQVPreferencesDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent)
    : CQVSkinDialog(nIDTemplate, pSkin, pParent) {
  std::vector<BYTE> bytes;
  COXRegistry options;
  if (options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ)) options.GetBinaryValue(QV_VAL_PREFERENCES, bytes);
  // A missing or too short value is ignored as a whole, so the members keep their initial values.
  // Comparing with 0 reduces each byte to 0 or 1, the values of a plain check box; a stored 2
  // becomes 1 and does not later count as a change.
  if (bytes.size() >= kByteCount) {
    m_bByte0 = bytes[0] != 0;
    m_bHypertext = bytes[1] != 0;
    m_bWebLink = bytes[2] != 0;
    m_bKeepHistory = bytes[3] != 0;
    m_bQuit = bytes[4] != 0;
    m_bByte5 = bytes[5] != 0;
  }
  // Copied outside the test above, so that initial values serve as the basis for comparison too.
  m_bWebLinkRead = m_bWebLink;
  m_bKeepHistoryRead = m_bKeepHistory;
  m_bHypertextRead = m_bHypertext;
  m_bQuitRead = m_bQuit;
  m_bByte5Read = m_bByte5;
  m_bByte0Read = m_bByte0;
}

CQVPreferencesDialog::~CQVPreferencesDialog() = default;

// m_bByte5 has no box here and passes through the dialog as it was read.
void CQVPreferencesDialog::DoDataExchange(CDataExchange* pDX) {
  CQVSkinDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kBoxWebLink, m_bWebLink);
  DDX_Check(pDX, kBoxKeepHistory, m_bKeepHistory);
  DDX_Check(pDX, kBoxHypertext, m_bHypertext);
  DDX_Check(pDX, kBoxQuit, m_bQuit);
  DDX_Check(pDX, kBoxByte0, m_bByte0);
}

BOOL CQVPreferencesDialog::OnInitDialog() {
  CQVSkinDialog::OnInitDialog();
  qv::shell::AttachSkinButton(m_btnCancel, IDCANCEL, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnOK, IDOK, this, m_pSkin);
  return TRUE;
}

// OK without any difference from the values read is reported as IDCANCEL, so IDOK means there is
// something new to store.
INT_PTR CQVPreferencesDialog::DoModal() {
  if (CQVSkinDialog::DoModal() != IDOK) return IDCANCEL;
  const bool changed = m_bWebLink != m_bWebLinkRead || m_bKeepHistory != m_bKeepHistoryRead ||
                       m_bHypertext != m_bHypertextRead || m_bQuit != m_bQuitRead || m_bByte5 != m_bByte5Read ||
                       m_bByte0 != m_bByte0Read;
  return changed ? IDOK : IDCANCEL;
}

// The order must match the byte indexes in the constructor. Bytes are appended, so the array has
// to be empty on entry for index 0 to be the first flag.
void CQVPreferencesDialog::GetPreferences(CByteArray& bytes) const {
  for (int flag : {m_bByte0, m_bHypertext, m_bWebLink, m_bKeepHistory, m_bQuit, m_bByte5})
    bytes.Add(static_cast<BYTE>(flag & 0xFF));
}

void CQVPreferencesDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  m_btnOK.SetSkin(pSkin);
  m_btnCancel.SetSkin(pSkin);
}
