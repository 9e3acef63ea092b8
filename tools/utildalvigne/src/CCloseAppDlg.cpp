/*
 * Shows a modal prompt whose message is loaded from a string resource as the dialog initialises.
 */
#include "CCloseAppDlg.h"

#include "UtilDalvigneModule.h"
#include "dialogs/dialog.h"

CCloseAppDlg::CCloseAppDlg(UINT nIDMessage, CWnd* pParent) : CDialog(IDD, pParent), m_nIDMessage(nIDMessage) {}

INT_PTR CCloseAppDlg::DoModal() {
  // Must outlive the modal loop, because OnInitDialog loads its string inside it.
  utildalvigne::ScopedOwnResources resources;
  return CDialog::DoModal();
}

BOOL CCloseAppDlg::OnInitDialog() {
  CString text;
  text.LoadString(m_nIDMessage);
  ::SetDlgItemTextA(m_hWnd, 2000, text);
  return TRUE;
}
