#pragma once
// The about box of Permfix, shown from its system menu.

#include "mfc/CDialog.h"

class CPermfixAboutDlg : public CDialog {
 public:
  enum { IDD = 100 };
  CPermfixAboutDlg() : CDialog(IDD) {}
};
