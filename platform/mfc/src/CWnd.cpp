// CWnd: binding objects to windows, creation, the window procedure,
// subclassing and destruction.

#include "mfc/CWnd.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "dialogs/msgbox.h"
#include "mfc/CException.h"
#include "mfc/CWinApp.h"
#include "mfc/CWinThread.h"
#include "user/user.h"
#include "wndstate.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace qv::mfc {

WndThreadState& wnd_state() {
  thread_local WndThreadState state;
  return state;
}

struct WndAccess {
  static void set_super(CWnd* pWnd, WNDPROC pfn) { pWnd->m_pfnSuper = pfn; }
};

}  // namespace qv::mfc

using qv::mfc::wnd_state;

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

LRESULT CALLBACK cbt_filter(int code, WPARAM wParam, LPARAM lParam) {
  auto& st = wnd_state();
  if (code == HCBT_CREATEWND && st.wnd_init) {
    CWnd* pWnd = st.wnd_init;
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    st.wnd_init = nullptr;
    if (pWnd->Attach(hWnd)) {
      pWnd->PreSubclassWindow();
      auto old = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
      // The object calls the class's procedure for everything it passes on.
      if (old != &AfxWndProc) qv::mfc::WndAccess::set_super(pWnd, old);
    }
  }
  return ::CallNextHookEx(st.cbt_hook, code, wParam, lParam);
}

std::mutex g_class_mutex;

}  // namespace

void AFXAPI AfxHookWindowCreate(CWnd* pWnd) {
  auto& st = wnd_state();
  if (!st.cbt_hook) st.cbt_hook = ::SetWindowsHookExA(WH_CBT, &cbt_filter, nullptr, qv::user::current_thread_id());
  st.wnd_init = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate() {
  auto& st = wnd_state();
  if (st.cbt_hook) {
    ::UnhookWindowsHookEx(st.cbt_hook);
    st.cbt_hook = nullptr;
  }
  if (st.wnd_init) {
    st.wnd_init = nullptr;
    return FALSE;
  }
  return TRUE;
}

static HINSTANCE class_instance() {
  HINSTANCE h = AfxGetInstanceHandle();
  return h;
}

LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  HINSTANCE hInst = class_instance();
  char name[96];
  if (!hCursor && !hbrBackground && !hIcon)
    std::snprintf(name, sizeof(name), "Afx:%p:%x", static_cast<void*>(hInst), nClassStyle);
  else
    std::snprintf(name, sizeof(name), "Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  std::lock_guard lock(g_class_mutex);
  static std::set<std::string> names;  // keeps the answered names alive
  auto [it, inserted] = names.insert(name);
  WNDCLASSA wc{};
  if (::GetClassInfoA(hInst, it->c_str(), &wc)) return it->c_str();
  wc.style = nClassStyle;
  wc.lpfnWndProc = &::DefWindowProcA;
  wc.hInstance = hInst;
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = it->c_str();
  if (!::RegisterClassA(&wc)) {
    if (inserted) names.erase(it);
    AfxThrowResourceException();
  }
  return it->c_str();
}

BOOL AFXAPI AfxRegisterDefaultWndClass() {
  std::lock_guard lock(g_class_mutex);
  WNDCLASSA wc{};
  HINSTANCE hInst = class_instance();
  if (::GetClassInfoA(hInst, AFX_WND_CLASS, &wc)) return TRUE;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &::DefWindowProcA;
  wc.hInstance = hInst;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = AFX_WND_CLASS;
  return ::RegisterClassA(&wc) != 0;
}

// --- Handle maps -------------------------------------------------------------------

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  auto& perm = wnd_state().permanent;
  auto it = perm.find(hWnd);
  return it == perm.end() ? nullptr : it->second;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  auto& temp = wnd_state().temporary;
  auto it = temp.find(hWnd);
  if (it != temp.end()) return it->second.get();
  if (!::IsWindow(hWnd)) return nullptr;
  auto obj = std::make_unique<CWnd>();
  obj->m_hWnd = hWnd;
  CWnd* p = obj.get();
  temp.emplace(hWnd, std::move(obj));
  return p;
}

void PASCAL CWnd::DeleteTempMap() {
  auto& temp = wnd_state().temporary;
  auto map = std::move(temp);
  temp.clear();
  for (auto& [h, obj] : map) obj->m_hWnd = nullptr;  // never destroys the window
}

void AFXAPI AfxLockTempMaps() { ++wnd_state().temp_lock; }

BOOL AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps) {
  auto& st = wnd_state();
  if (st.temp_lock > 0) --st.temp_lock;
  if (st.temp_lock != 0) return FALSE;
  if (bDeleteTemps) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    qv::mfc::delete_menu_temp_map();
  }
  return TRUE;
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  auto& perm = wnd_state().permanent;
  if (perm.count(hWndNew)) return FALSE;
  m_hWnd = hWndNew;
  perm[hWndNew] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto& perm = wnd_state().permanent;
    auto it = perm.find(h);
    if (it != perm.end() && it->second == this) perm.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
  }
}

// --- Subclassing ---------------------------------------------------------------------

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (!old) {
    Detach();
    return FALSE;
  }
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// --- Creation ------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    if (!AfxRegisterDefaultWndClass()) return FALSE;
    cs.lpszClass = AFX_WND_CLASS;
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Creation that failed before the window existed never reaches
  // WM_NCDESTROY, so the object's cleanup runs here.
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
  DWORD dwExStyle = GetExStyle();
  if (nAdjustType == 0) dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
}

// --- The window procedure -------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_QUERYAFXWNDPROC) return 1;
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  auto& st = wnd_state();
  MSG saved = st.last_sent;
  st.last_sent = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
  LRESULT lResult = 0;
  try {
    lResult = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    // A handler's failure ends that message, not the program; a window
    // whose creation failed this way is not created. The reader is told,
    // unless the handler has told him already (CUserException).
    if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    e->Delete();
    lResult = nMsg == WM_CREATE ? -1 : 0;
  }
  if (nMsg == WM_NCDESTROY) {
    // A class whose OnNcDestroy did not reach CWnd's still gets unbound.
    auto it = st.permanent.find(hWnd);
    if (it != st.permanent.end() && it->second == pWnd) pWnd->FinishNcDestroy();
  }
  st.last_sent = saved;
  return lResult;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& m = wnd_state().last_sent;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage() {
  auto& st = wnd_state();
  st.last_sent.time = static_cast<DWORD>(::GetMessageTime());
  DWORD pos = ::GetMessagePos();
  st.last_sent.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  return &st.last_sent;
}

void CWnd::FinishNcDestroy() {
  if (m_hWnd && m_pfnSuper &&
      reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc)
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Detach();
  PostNcDestroy();
}

void CWnd::OnNcDestroy() {
  if (CWinThread* pThread = AfxGetThread()) {
    if (pThread->m_pMainWnd == this) {
      // The main window's end ends the thread's message loop.
      ::PostQuitMessage(0);
      pThread->m_pMainWnd = nullptr;
    }
    if (pThread->m_pActiveWnd == this) pThread->m_pActiveWnd = nullptr;
  }
  Default();
  FinishNcDestroy();
}

// --- Pre-translation ---------------------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

// --- Modal loop ----------------------------------------------------------------------------

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~static_cast<UINT>(WF_CONTINUEMODAL);
    PostMessage(WM_NULL);  // wakes the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  CWinThread* pThread = AfxGetThread();
  MSG* pMsg = pThread ? &pThread->m_msgCur : &wnd_state().msg_cur;
  HWND hWnd = m_hWnd;

  for (;;) {
    while (bIdle && !::PeekMessageA(pMsg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
        ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
      if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessageA(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
        bIdle = FALSE;
    }
    do {
      BOOL bPumped = pThread ? pThread->PumpMessage() : qv::mfc::pump_message();
      if (!bPumped) {
        // WM_QUIT ends the modal loop and, passed on, the outer loop too.
        ::PostQuitMessage(static_cast<int>(pMsg->wParam));
        m_nFlags &= ~static_cast<UINT>(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      if (bShowIdle && pMsg->message == WM_SYSKEYDOWN) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      if (!::IsWindow(hWnd) || !ContinueModal()) goto ExitModal;
      if (pThread ? pThread->IsIdleMessage(pMsg) : qv::mfc::is_idle_message(pMsg)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(pMsg, nullptr, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  if (::IsWindow(hWnd)) m_nFlags &= ~static_cast<UINT>(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}
