#include "mfc/CFrameWnd.h"

#include "dialogs/dialogs.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CWinApp.h"
#include "resource/resource.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

class CMenuCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int nCheck) override {
    ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR lpszText) override {
    UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
    ::ModifyMenuA(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID,
                  lpszText);
  }
};

}  // namespace

CFrameWnd::~CFrameWnd() {
  if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && (!m_hWnd || ::GetMenu(m_hWnd) != m_hMenuDefault))
    ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext*) {
  HMENU hMenu = nullptr;
  if (lpszMenuName) {
    hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (!hMenu) return FALSE;
  }
  m_hMenuDefault = hMenu;
  int w = CW_USEDEFAULT, h = CW_USEDEFAULT;
  if (rect.left != CW_USEDEFAULT) w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, w, h,
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu)) {
    // A window whose creation failed in WM_CREATE has deleted its frame
    // object already (PostNcDestroy): only the local handle is touched.
    if (hMenu && ::IsMenu(hMenu)) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!qv::dialogs::register_classes()) return FALSE;
  HINSTANCE hInst = AfxGetResourceHandle();
  m_nIDHelp = nIDResource;
  CString title;
  if (auto s = qv::resource::load_string(hInst, nIDResource)) {
    title = s->c_str();
    int lf = title.Find('\n');
    if (lf >= 0) title = title.Left(lf);
  }
  HICON icon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                   reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
  // A frame without accelerators is fine: LoadFrame does not fail for it.
  if (!m_hAccelTable) m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
  LPCSTR menu = qv::resource::find_data(hInst, MAKEINTRESOURCEA(nIDResource), RT_MENU).empty()
                    ? nullptr
                    : MAKEINTRESOURCEA(nIDResource);
  return Create(cls, title, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext);
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  bool main = app && app->m_pMainWnd == this;
  DestroyWindow();
  if (main) ::PostQuitMessage(0);
}

CWnd* CFrameWnd::GetActiveView() const {
  if (m_pViewActive && m_pViewActive->m_hWnd && ::IsWindow(m_pViewActive->m_hWnd)) return m_pViewActive;
  HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  return pane ? CWnd::FromHandlePermanent(pane) : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd* pView = GetActiveView(); pView && pView != this && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || m_inRecalc) return;
  m_inRecalc = true;
  CRect rc;
  GetClientRect(&rc);
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
    // The bar's own style: a frame not shown yet is laid out too.
    if (!bar || !(bar->GetStyle() & WS_VISIBLE)) continue;
    DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    if (!(align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))) continue;
    CSize s = bar->CalcFixedLayout(TRUE, TRUE);
    int cy = std::min<int>(s.cy, rc.Height());
    if (align & CBRS_ALIGN_TOP) {
      ::MoveWindow(h, rc.left, rc.top, rc.Width(), cy, TRUE);
      rc.top += cy;
    } else {
      ::MoveWindow(h, rc.left, rc.bottom - cy, rc.Width(), cy, TRUE);
      rc.bottom -= cy;
    }
  }
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, rc.left, rc.top, rc.Width(), std::max<int>(0, rc.Height()), TRUE);
  m_inRecalc = false;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar()))
    bar->SetPaneText(0, lpszText);
  else if (CWnd* w = GetMessageBar())
    w->SetWindowText(lpszText);
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  if (m_hAccelTable || !lpszResourceName) return FALSE;  // only one table
  m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
      ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (bSysMenu || !pPopupMenu) return;
  CMenuCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    UINT id = pPopupMenu->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == 0xFFFFFFFF) continue;  // separators and submenus
    state.m_nIndex = i;
    state.m_nID = id;
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}


