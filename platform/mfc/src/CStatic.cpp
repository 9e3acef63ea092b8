#include "mfc/CStatic.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}
