/*
 * Shows the repair dialog: the repair button runs RepairAccessRights with this dialog as its
 * owner, the system menu gains an entry for the about box, and the minimised window draws its own
 * icon.
 */
#include "CPermfixDlg.h"

#include "CPermfixAboutDlg.h"
#include "PermfixRepair.h"
#include "dialogs/menu.h"
#include "mfc/CPaintDC.h"
#include "mfc/CWinApp.h"
#include "user/winuser.h"

CPermfixDlg::CPermfixDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(128))) {}

BOOL CPermfixDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString about;
  about.LoadString(101);
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE); menu && !about.IsEmpty()) {
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about);
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  CString title;
  GetWindowText(title);
  SetWindowText(title + " - " + GetVersionCaption());
  return TRUE;
}

BOOL CPermfixDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_REPAIR) {
    RepairAccessRights(this);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPermfixDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off; 16 is 0x10
  // and survives the mask.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CPermfixAboutDlg about;
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(nID, lParam);
}

void CPermfixDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Centres the icon: with a client width of 36 and an icon of 32, x is (36 - 32 + 1) / 2 = 2.
  const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CPermfixDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
