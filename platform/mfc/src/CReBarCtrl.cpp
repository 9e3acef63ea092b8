#include "mfc/CReBarCtrl.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, REBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}
