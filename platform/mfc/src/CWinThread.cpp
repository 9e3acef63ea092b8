// CWinThread: the message loop with idle processing.

#include "mfc/CWinThread.h"

#include "mfc/CWnd.h"
#include "user/user.h"
#include "wndstate.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
CWinThread*& current_thread() {
  thread_local CWinThread* thread = nullptr;
  return thread;
}
}  // namespace

CWinThread* AFXAPI AfxGetThread() { return current_thread(); }

CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* pThread = AfxGetThread();
  return pThread ? pThread->GetMainWnd() : nullptr;
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

CWinThread::CWinThread() {
  m_pPrevThread = current_thread();
  current_thread() = this;
  m_nThreadID = qv::user::current_thread_id();
}

CWinThread::~CWinThread() {
  if (current_thread() == this) current_thread() = m_pPrevThread;
}

BOOL CWinThread::InitInstance() { return FALSE; }

CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  CWnd* pMainWnd = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : nullptr, pMsg)) return TRUE;
  // A message of another top-level window (a modeless dialog) still gets
  // the main window's translation (its accelerators).
  if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
    CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
    CWnd* pTop = pWnd ? pWnd->GetTopLevelParent() : nullptr;
    if (pTop && pTop->m_hWnd != pMainWnd->m_hWnd) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
      return FALSE;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // WM_SYSTIMER (caret blink)
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
      AfxLockTempMaps();
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
      AfxUnlockTempMaps();
    }
  } else if (qv::mfc::wnd_state().temp_lock == 0) {
    AfxLockTempMaps();
    AfxUnlockTempMaps();  // frees the temporary objects
  }
  return lCount < 1;
}

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// --- A loop without a thread object ----------------------------------------------------

namespace qv::mfc {

BOOL pump_message() {
  MSG& msg = wnd_state().msg_cur;
  if (!::GetMessageA(&msg, nullptr, 0, 0)) return FALSE;
  if (msg.message != WM_KICKIDLE && !CWnd::WalkPreTranslateTree(nullptr, &msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return TRUE;
}

BOOL is_idle_message(MSG* pMsg) {
  auto& st = wnd_state();
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (st.last_mouse_pt.x == pMsg->pt.x && st.last_mouse_pt.y == pMsg->pt.y && pMsg->message == st.last_mouse_msg)
      return FALSE;
    st.last_mouse_pt = pMsg->pt;
    st.last_mouse_msg = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

}  // namespace qv::mfc

BOOL AFXAPI AfxPumpMessage() {
  if (CWinThread* pThread = AfxGetThread()) return pThread->PumpMessage();
  return qv::mfc::pump_message();
}
