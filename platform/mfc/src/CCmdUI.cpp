// CCmdUI: updating a window item (a control of a bar or dialog).

#include "mfc/CCmdUI.h"

#include "mfc/CWnd.h"

void CCmdUI::Enable(BOOL bOn) {
  if (m_pOther) {
    // A control losing its enabled state gives the keyboard focus back to
    // its parent rather than keeping it in a window that ignores keys.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      if (HWND hParent = ::GetParent(m_pOther->m_hWnd)) ::SetFocus(hParent);
    }
    m_pOther->EnableWindow(bOn);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (!m_pOther || !lpszText) return;
  // Only a change is written (a write repaints the control).
  CString current;
  m_pOther->GetWindowText(current);
  if (current != lpszText) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // no command behind the item
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(bHandler);
  }
  return bResult;
}
