#include "bars/CQVStaticLink.h"

#include "gdi/font.h"
#include "kernel/shellapi.h"
#include "mfc/AfxResourceHandle.h"
#include "resource/resource.h"
#include "user/winuser.h"

IMPLEMENT_DYNAMIC(CQVStaticLink, CStatic)

namespace {
constexpr WORD kLinkCursor = 166;
}  // namespace

BOOL CQVStaticLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
    if (!brush) return FALSE;  // not a text static: the parent decides
    if (pResult) *pResult = reinterpret_cast<LRESULT>(brush);
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED && reinterpret_cast<HWND>(lParam) == m_hWnd) {
    OnClicked();
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CStatic::OnChildNotify(message, wParam, lParam, pResult);
}

HBRUSH CQVStaticLink::CtlColor(CDC* pDC, UINT) {
  const DWORD style = GetStyle();
  if (!(style & SS_NOTIFY)) ModifyStyle(0, SS_NOTIFY);
  if ((style & 0xFF) > SS_RIGHT) return nullptr;
  if (!m_underline.GetSafeHandle()) {
    // A parent that never sent WM_SETFONT leaves the static in the system
    // font: the link underlines that one.
    LOGFONT lf{};
    CFont* font = GetFont();
    if (!font || !font->GetSafeHandle() || !font->GetLogFont(&lf))
      GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfUnderline = 1;
    m_underline.CreateFontIndirect(&lf);
  }
  if (pDC) {
    pDC->SelectObject(&m_underline);
    pDC->SetTextColor(m_bVisited ? m_crVisited : m_crLink);
    pDC->SetBkMode(TRANSPARENT);
  }
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CQVStaticLink::SetLinkCursor() {
  HCURSOR cursor = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(kLinkCursor));
  // Without the language library the system's hand stands in for it.
  if (!cursor) cursor = LoadCursorA(nullptr, IDC_HAND);
  ::SetCursor(cursor);
}

void CQVStaticLink::OnMouseMove(UINT nFlags, CPoint point) {
  SetLinkCursor();
  CStatic::OnMouseMove(nFlags, point);
}

BOOL CQVStaticLink::OnSetCursor(CWnd*, UINT, UINT) {
  SetLinkCursor();
  return TRUE;
}

// The desktop's program for the address or document; a result of 32 or
// less is a failure.
INT_PTR CQVStaticLink::OpenTarget(const CString& target) {
  return reinterpret_cast<INT_PTR>(ShellExecuteA(GetSafeHwnd(), "open", target, nullptr, nullptr, SW_SHOWNORMAL));
}

void CQVStaticLink::OnClicked() {
  if (m_strTarget.IsEmpty()) GetWindowText(m_strTarget);
  if (OpenTarget(m_strTarget) <= 32) {
    MessageBeep(0);
    return;
  }
  m_bVisited = TRUE;
  Invalidate();
}
