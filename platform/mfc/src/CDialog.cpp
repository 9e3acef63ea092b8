#include "mfc/CDialog.h"

#include "mfc/AfxResourceHandle.h"
#include "mfc/CCmdUI.h"
#include "mfc/CMenu.h"
#include "mfc/CWinThread.h"
#include "resource/resource.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// The dialog procedure of every CDialog: WM_INITDIALOG reaches the object's
// OnInitDialog (every other message is routed through AfxWndProc).
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
  return pDlg ? pDlg->OnInitDialog() : TRUE;
}

}  // namespace

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
  } else {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

bool CDialog::CreateFromTemplate(HWND hWndParent) {
  HWND hWnd = nullptr;
  AfxHookWindowCreate(this);
  if (m_lpszTemplateName) {
    HINSTANCE hInst = AfxGetResourceHandle();
    auto bytes = qv::resource::find_data(hInst, m_lpszTemplateName, RT_DIALOG);
    if (!bytes.empty()) hWnd = qv::dialogs::create_dialog_indirect(bytes, hInst, hWndParent, AfxDlgProc, 0);
  } else if (m_lpDialogTemplate) {
    hWnd = CreateDialogIndirectParamA(AfxGetResourceHandle(), m_lpDialogTemplate, hWndParent, AfxDlgProc, 0);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  if (!AfxUnhookWindowCreate() && hWnd) {
    // The window was made but not bound: nothing can drive it.
    ::DestroyWindow(hWnd);
    hWnd = nullptr;
  }
  return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
  } else {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
  m_pParentWnd = pParentWnd;
  return CreateFromTemplate(pParentWnd ? pParentWnd->m_hWnd : nullptr) ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  return CreateDlgIndirect(lpDialogTemplate, pParentWnd, AfxGetResourceHandle());
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!lpDialogTemplate) return FALSE;
  AfxHookWindowCreate(this);
  HWND hWnd =
      CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
  if (!AfxUnhookWindowCreate() && hWnd) {
    ::DestroyWindow(hWnd);
    return FALSE;
  }
  return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpszTemplateName = nullptr;
  m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

CWnd* CDialog::PreModal() {
  HWND h = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!h) {
    CWnd* pMain = AfxGetMainWnd();
    h = pMain ? pMain->m_hWnd : nullptr;
  }
  if (h) h = GetAncestor(h, GA_ROOT);
  m_hWndTop = h;
  return h ? CWnd::FromHandle(h) : nullptr;
}

void CDialog::PostModal() { m_hWndTop = nullptr; }

INT_PTR CDialog::DoModal() {
  CWnd* pParent = PreModal();
  HWND hWndParent = pParent ? pParent->m_hWnd : nullptr;
  AfxUnhookWindowCreate();
  BOOL bEnableParent = FALSE;
  if (hWndParent && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  if (CreateFromTemplate(hWndParent)) {
    if (m_nFlags & WF_CONTINUEMODAL) {
      DWORD dwFlags = MLF_SHOWONIDLE;
      if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
      RunModalLoop(dwFlags);
    }
    if (m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  m_nFlags &= ~static_cast<UINT>(WF_CONTINUEMODAL);
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  if (m_hWnd) DestroyWindow();
  PostModal();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nID != IDOK && nID != IDCANCEL) return FALSE;
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
    if (pExtra) static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    return TRUE;
  }
  if (nCode != CN_COMMAND) return FALSE;
  if (pHandlerInfo) return TRUE;
  if (nID == IDOK)
    OnOK();
  else
    OnCancel();
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ::IsDialogMessageA(m_hWnd, pMsg)) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }


