#include "mfc/CControlBar.h"

#include "dialogs/dialogs.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CFrameWnd.h"
#include "resource/resource.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

// CControlBar -----------------------------------------------------------------------

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect r;
  GetWindowRect(&r);
  CSize s(r.Width(), r.Height());
  if (bStretch) (bHorz ? s.cx : s.cy) = 32767;
  return s;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  CWnd* p = GetParent();
  while (p && !p->IsFrameWnd()) p = p->GetParent();
  return static_cast<CFrameWnd*>(p);
}

DWORD CControlBar::TakeBarStyle(DWORD dwStyle) {
  m_dwStyle = dwStyle & CBRS_ALL;
  return (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | WS_CHILD;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!IsWindowVisible()) return 0;
  CFrameWnd* pTarget = GetDockingFrame();
  if (pTarget) OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
  return 0;
}

// CStatusBar -----------------------------------------------------------------------

namespace {

class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    style = bOn ? (style & ~static_cast<UINT>(SBPS_DISABLED)) : (style | SBPS_DISABLED);
    bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
  }
  void SetCheck(int nCheck) override {
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    style = nCheck ? (style | SBPS_POPOUT) : (style & ~static_cast<UINT>(SBPS_POPOUT));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
  }
  void SetText(LPCSTR lpszText) override { bar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};

}  // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!qv::dialogs::register_classes()) return FALSE;
  DWORD ws = TakeBarStyle(dwStyle);
  if (!CWnd::CreateEx(0, STATUSCLASSNAME, "", ws, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  if (pParentWnd && pParentWnd->IsFrameWnd()) static_cast<CFrameWnd*>(pParentWnd)->RecalcLayout();
  return TRUE;
}

int CStatusBar::TextWidth(const CString& text) const {
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  SIZE sz{0, 0};
  if (!text.IsEmpty()) ::GetTextExtentPoint32(dc, text, text.GetLength(), &sz);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return sz.cx;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
  std::vector<Pane> panes(static_cast<size_t>(nIDCount));
  BOOL ok = TRUE;
  for (int i = 0; i < nIDCount; ++i) {
    Pane& p = panes[static_cast<size_t>(i)];
    p.id = lpIDArray[i];
    if (p.id == ID_SEPARATOR) {
      if (i == 0) p.style = SBPS_STRETCH | SBPS_NOBORDERS;
      continue;
    }
    auto text = qv::resource::load_string(AfxGetResourceHandle(), p.id);
    if (!text) {
      ok = FALSE;
      continue;
    }
    p.text = text->c_str();
    p.cx = TextWidth(p.text);
  }
  m_panes = std::move(panes);
  UpdateAllPanes();
  return ok;
}

void CStatusBar::UpdateAllPanes() {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  constexpr int kGap = 8;  // borders and room around a pane's text
  int fixed = 0, stretch = -1;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    if ((m_panes[i].style & SBPS_STRETCH) && stretch < 0)
      stretch = static_cast<int>(i);
    else
      fixed += m_panes[i].cx + kGap;
  }
  std::vector<int> rights(m_panes.size());
  int x = 0;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    int w = static_cast<int>(i) == stretch ? std::max(0, rc.Width() - fixed) : m_panes[i].cx + kGap;
    x += w;
    rights[i] = x;
  }
  if (!m_panes.empty()) rights.back() = -1;  // the last pane runs to the edge
  ::SendMessageA(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const Pane& p = m_panes[i];
    UINT type = p.style & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
    const char* text = (p.style & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.text);
    ::SendMessageA(m_hWnd, SB_SETTEXT, i | type, reinterpret_cast<LPARAM>(text));
  }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  UpdateAllPanes();
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == nIDFind) return static_cast<int>(i);
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  *lpRect = RECT{0, 0, 0, 0};
  if (nIndex >= 0 && nIndex < GetCount())
    ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= GetCount()) {
    nID = 0, nStyle = 0, cxWidth = 0;
    return;
  }
  const Pane& p = m_panes[static_cast<size_t>(nIndex)];
  nID = p.id, nStyle = p.style, cxWidth = p.cx;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  Pane& p = m_panes[static_cast<size_t>(nIndex)];
  p.id = nID, p.style = nStyle, p.cx = cxWidth;
  UpdateAllPanes();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<size_t>(nIndex)].style == nStyle) return;
  m_panes[static_cast<size_t>(nIndex)].style = nStyle;
  UpdateAllPanes();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].text : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(nIndex)];
  CString text = lpszNewText ? lpszNewText : "";
  if (p.text == text) return TRUE;
  p.text = text;
  if (bUpdate && m_hWnd && !(p.style & SBPS_DISABLED)) {
    UINT type = p.style & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
    ::SendMessageA(m_hWnd, SB_SETTEXT, static_cast<WPARAM>(nIndex) | type, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(p.text)));
  }
  return TRUE;
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // The control keeps its own height; before it has one, the height of the
  // bar's font with its borders.
  CSize own = CControlBar::CalcFixedLayout(bStretch, bHorz);
  if (own.cy > 0 && own.cy < 32767) return own;
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  CSize s = CControlBar::CalcFixedLayout(bStretch, bHorz);
  s.cy = std::max<int>(tm.tmHeight + 6, 20);
  return s;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.bar = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    state.m_nID = m_panes[static_cast<size_t>(i)].id;
    if (state.m_nID == ID_SEPARATOR) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// CToolBar -------------------------------------------------------------------------

namespace {

class CToolCmdUI : public CCmdUI {
 public:
  HWND bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    ::SendMessageA(bar, TB_ENABLEBUTTON, m_nID, MAKELONG(bOn ? TRUE : FALSE, 0));
  }
  void SetCheck(int nCheck) override { ::SendMessageA(bar, TB_CHECKBUTTON, m_nID, MAKELONG(nCheck ? TRUE : FALSE, 0)); }
  void SetText(LPCSTR) override {}
};

}  // namespace

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
  if (!qv::dialogs::register_classes()) return FALSE;
  DWORD ws = TakeBarStyle(dwStyle) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, "", ws, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  ::SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0)
    if (!::SendMessageA(m_hWnd, TB_DELETEBUTTON, 0, 0)) break;
  std::vector<TBBUTTON> buttons;
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON b{};
    b.idCommand = static_cast<int>(lpIDArray[i]);
    if (lpIDArray[i] == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = 8;
    } else {
      b.iBitmap = image++;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    }
    b.iString = -1;
    buttons.push_back(b);
  }
  return buttons.empty() || ::SendMessageA(m_hWnd, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  return static_cast<int>(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0));
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b{};
  if (!::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  return static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  *lpRect = RECT{0, 0, 0, 0};
  ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b{};
  if (!::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  return static_cast<UINT>(b.fsStyle) | (static_cast<UINT>(b.fsState) << 16);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  UINT id = GetItemID(nIndex);
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STYLE | TBIF_STATE;
  info.fsStyle = static_cast<BYTE>(nStyle);
  info.fsState = static_cast<BYTE>(nStyle >> 16);
  ::SendMessageA(m_hWnd, TB_SETBUTTONINFO, id, reinterpret_cast<LPARAM>(&info));
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  int n = static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
  CSize s(0, 0);
  for (int i = 0; i < n; ++i) {
    CRect r;
    GetItemRect(i, &r);
    s.cx = std::max<int>(s.cx, r.right);
    s.cy = std::max<int>(s.cy, r.bottom);
  }
  s.cy += 2;
  if (bStretch) (bHorz ? s.cx : s.cy) = 32767;
  return s;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.bar = m_hWnd;
  int n = static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
  state.m_nIndexMax = static_cast<UINT>(n);
  for (int i = 0; i < n; ++i) {
    TBBUTTON b{};
    if (!::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = static_cast<UINT>(b.idCommand);
    state.m_nIndex = static_cast<UINT>(i);
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// CReBar ---------------------------------------------------------------------------

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (!qv::dialogs::register_classes()) return FALSE;
  DWORD ws = TakeBarStyle(dwStyle) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE;
  return CWnd::CreateEx(0, REBARCLASSNAME, "", ws, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap* pbmp, DWORD dwStyle) {
  if (!pBar || !pBar->m_hWnd) return FALSE;
  CSize size(0, 0);
  if (auto* bar = dynamic_cast<CControlBar*>(pBar)) {
    size = bar->CalcFixedLayout(FALSE, TRUE);
  } else {
    CRect r;
    pBar->GetWindowRect(&r);
    size = CSize(r.Width(), r.Height());
  }
  pBar->SetParent(this);
  REBARBANDINFO band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
  band.fStyle = dwStyle;
  band.hwndChild = pBar->m_hWnd;
  band.cxMinChild = static_cast<UINT>(size.cx);
  band.cyMinChild = static_cast<UINT>(size.cy);
  band.cx = static_cast<UINT>(size.cx);
  CString text = pszText ? pszText : "";
  if (pszText) {
    band.fMask |= RBBIM_TEXT;
    band.lpText = text.GetBuffer(text.GetLength() + 1);
  }
  if (pbmp && pbmp->GetSafeHandle()) {
    band.fMask |= RBBIM_BACKGROUND;
    band.hbmBack = static_cast<HBITMAP>(pbmp->GetSafeHandle());
  }
  BOOL ok = ::SendMessageA(m_hWnd, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)) != 0;
  if (pszText) text.ReleaseBuffer();
  return ok;
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize s = CControlBar::CalcFixedLayout(bStretch, bHorz);
  s.cy = static_cast<int>(::SendMessageA(m_hWnd, RB_GETBARHEIGHT, 0, 0));
  return s;
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // The bars inside the bands update themselves.
  for (CWnd* p = GetTopWindow(); p; p = p->GetNextWindow()) {
    if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(p->m_hWnd)))
      bar->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  }
}

// CDialogBar -----------------------------------------------------------------------

namespace {
INT_PTR CALLBACK DialogBarProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  if (!pParentWnd || !qv::dialogs::register_classes()) return FALSE;
  m_dwStyle = nStyle & CBRS_ALL;
  HINSTANCE hInst = AfxGetResourceHandle();
  auto bytes = qv::resource::find_data(hInst, lpszTemplateName, RT_DIALOG);
  auto t = qv::resource::parse_dialog_template(bytes);
  if (!t) return FALSE;
  // A bar is a child: the template's frame styles give way.
  t->style = (t->style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) |
             WS_CHILD | (nStyle & WS_VISIBLE);
  auto child = qv::resource::write_dialog_template(*t);
  AfxHookWindowCreate(this);
  HWND h = qv::dialogs::create_dialog_indirect(child, hInst, pParentWnd->m_hWnd, DialogBarProc, 0);
  if (!AfxUnhookWindowCreate() || !h) {
    if (h) ::DestroyWindow(h);
    return FALSE;
  }
  SetDlgCtrlID(static_cast<int>(nID));
  CRect r;
  GetWindowRect(&r);
  m_sizeDefault = CSize(r.Width(), r.Height());
  if (pParentWnd->IsFrameWnd()) static_cast<CFrameWnd*>(pParentWnd)->RecalcLayout();
  return TRUE;
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize s = m_sizeDefault;
  if (bStretch) (bHorz ? s.cx : s.cy) = 32767;
  return s;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // Each child control is an item: its id is its command.
  CCmdUI state;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    UINT id = static_cast<UINT>(::GetDlgCtrlID(h));
    if (id == 0 || id == 0xFFFF) continue;
    state.m_nID = id;
    state.m_pOther = CWnd::FromHandle(h);
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}
