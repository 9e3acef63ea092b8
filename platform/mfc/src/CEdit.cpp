#include "mfc/CEdit.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, WC_EDIT, nullptr, dwStyle, rect, pParentWnd, nID);
}
