#pragma once
// The prompt that asks the user to close a program before the removal goes
// on: OK looks again, Annuler gives up. Its template and texts are the
// library's own resources.

#include "mfc/CDialog.h"

class CCloseAppDlg : public CDialog {
 public:
  enum { IDD = 2000 };
  // nIDMessage: the string shown in the static text 2000.
  explicit CCloseAppDlg(UINT nIDMessage, CWnd* pParent = nullptr);
  // Modal, with the library's resources.
  INT_PTR DoModal() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  UINT m_nIDMessage;
};
