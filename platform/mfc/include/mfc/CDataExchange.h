#pragma once
// CDataExchange: the context of one UpdateData pass between a window's
// controls and its members. The DDX_ and DDV_ routines of the dialog classes
// work through it.

#include "mfc/afxdefs.h"
#include "user/winuser.h"

class CWnd;

class CDataExchange {
 public:
  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  // The control of that id (remembered for Fail); throws
  // CNotSupportedException when the window has none.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Validation failed: the focus goes to the last prepared control (its
  // text selected when it is an edit control) and the pass ends with a
  // CUserException.
  [[noreturn]] void Fail();
};
