#pragma once
// The dialog of Permfix: one button starts the repair, another closes.

#include "mfc/CDialog.h"

class CPermfixDlg : public CDialog {
 public:
  enum { IDD = 102, IDC_REPAIR = 1001, IDM_ABOUTBOX = 16 };
  explicit CPermfixDlg(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;

 private:
  HICON m_hIcon;
};
