#include "mfc/CProgressCtrl.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
