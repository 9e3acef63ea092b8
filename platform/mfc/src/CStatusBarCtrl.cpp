#include "mfc/CStatusBarCtrl.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, STATUSCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  DWORD r = static_cast<DWORD>(SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nPane)));
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

int CStatusBarCtrl::GetText(LPSTR lpszText, int nPane, int* pType) const {
  DWORD r = static_cast<DWORD>(SendMessage(SB_GETTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpszText)));
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  CString s;
  int type = 0;
  int n = GetTextLength(nPane, &type);
  if (type & SBT_OWNERDRAW) {
    if (pType) *pType = type;
    return s;
  }
  GetText(s.GetBuffer(n + 1), nPane, pType);
  s.ReleaseBuffer(n);
  return s;
}

BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
  int b[3] = {};
  BOOL ok = GetBorders(b);
  nHorz = b[0];
  nVert = b[1];
  nSpacing = b[2];
  return ok;
}

void CStatusBarCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}
