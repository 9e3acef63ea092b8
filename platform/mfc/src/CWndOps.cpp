// CWnd: the member functions over the windowing layer's functions.

#include <algorithm>
#include <vector>

#include "mfc/CWnd.h"

// The wrappers in this group pass m_hWnd on untested. They name the ANSI functions outright, so
// text in a message is char text whatever the build's character setting.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

// Returns before the message is handled, so anything the parameters point to must outlive this
// call.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendNotifyMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// Visits each child before that child's own children; hWnd itself gets nothing. With children A
// and B, and A1 inside A, the order is A, A1, B.
void PASCAL CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                           BOOL bOnlyPerm) {
  // The children are listed first: a handler may create or destroy windows.
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  for (HWND hChild : children) {
    // The handler of an earlier sibling may have destroyed this one since the list was made.
    if (!::IsWindow(hChild)) continue;
    if (bOnlyPerm) {
      // The object is called directly, not through the window's procedure. A child without a
      // permanent object is skipped, but the search still goes on into its children.
      if (CWnd* pWnd = FromHandlePermanent(hChild)) AfxCallWndProc(pWnd, hChild, message, wParam, lParam);
    } else {
      ::SendMessageA(hChild, message, wParam, lParam);
    }
    // Tested again because the message just sent may have destroyed the child.
    if (bDeep && ::IsWindow(hChild) && ::GetWindow(hChild, GW_CHILD))
      SendMessageToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

// --- Family ----------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Returns the former parent. A null argument makes the desktop the parent.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const {
  // An owner set explicitly wins over the parent.
  return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The search starts at the parent, so a frame asking for its parent frame never gets itself.
  for (CWnd* pParent = GetParent(); pParent; pParent = pParent->GetParent()) {
    // Frames derive from CWnd alone, so the object's address is the frame's.
    if (pParent->IsFrameWnd()) return reinterpret_cast<CFrameWnd*>(pParent);
  }
  return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  HWND hWnd = m_hWnd;
  // The style tested is that of the current window, not of the parent just fetched. The climb
  // stops at the first window without WS_CHILD, because ::GetParent gives the owner of a popup.
  // For a button in a dialog owned by a frame, this returns the dialog.
  for (HWND h; (h = ::GetParent(hWnd)) != nullptr && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD);) hWnd = h;
  return FromHandle(hWnd);
}

CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND hWnd = m_hWnd;
  // With no style test the climb goes on through owners, so the same button leads to the frame, or
  // to whatever owns that in turn.
  for (HWND h; (h = ::GetParent(hWnd)) != nullptr;) hWnd = h;
  return FromHandle(hWnd);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
// Hands back the bare handle without looking up a CWnd. phWnd must not be null; it receives null
// if there is no such control.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// Returns the previous id; 0 can mean a failure or a previous id of 0.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongA(m_hWnd, GWL_ID, nID)); }

// Searches depth first: a direct child with the id is tried before the subtrees of the other
// children. Returns null if nothing matches.
static CWnd* descendant_window(HWND hWnd, int nID, BOOL bOnlyPerm) {
  if (HWND hChild = ::GetDlgItem(hWnd, nID)) {
    // A grandchild with the same id as its parent comes first.
    if (::GetTopWindow(hChild)) {
      if (CWnd* pWnd = descendant_window(hChild, nID, bOnlyPerm)) return pWnd;
    }
    // With bOnlyPerm set, a matching window without a permanent object doesn't end the search; the
    // loop below goes on looking.
    if (CWnd* pWnd = bOnlyPerm ? CWnd::FromHandlePermanent(hChild) : CWnd::FromHandle(hChild)) return pWnd;
  }
  for (HWND h = ::GetTopWindow(hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
    if (CWnd* pWnd = descendant_window(h, nID, bOnlyPerm)) return pWnd;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return descendant_window(m_hWnd, nID, bOnlyPerm); }

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
  // A missing control is ignored, and the caller isn't told.
  if (HWND h = ::GetDlgItem(m_hWnd, nID)) ::SetWindowTextA(h, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) {
    // Leaves an empty string, not old buffer contents, when the control is missing, provided there
    // is room for the terminator.
    if (lpStr && nMaxCount > 0) *lpStr = '\0';
    return 0;
  }
  return ::GetWindowTextA(h, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so that each early return of 0 also leaves an empty string.
  rString.Empty();
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) return 0;
  int n = ::GetWindowTextLengthA(h);
  if (n <= 0) return 0;
  int got = ::GetWindowTextA(h, rString.GetBuffer(n + 1), n + 1);
  // The text may be shorter than the length reported before: if 10 was announced and 7 copied, the
  // string gets length 7. The clamp keeps the length within the buffer and never negative, which
  // ReleaseBuffer would take as a request to measure the string itself.
  rString.ReleaseBuffer(std::clamp(got, 0, n));
  return rString.GetLength();
}

CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
// The active, capture and focus windows are those of the calling thread, so these can be empty
// while another thread has the input. The foreground window is system-wide.
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* PASCAL CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
  return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}

// --- State -------------------------------------------------------------------------------

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
  // Bits are removed before others are added, so a bit in both masks ends up set. Style 0110 with
  // 0010 removed and 0001 added gives 0101.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  // FALSE means that the style already had the wanted value.
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(dwNewStyle));
  // Windows caches frame data, so a change to the border or caption shows only if the caller
  // passes SWP_FRAMECHANGED here. The fixed flags keep size, place, order and activation as they
  // are.
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
  // The same rule as in ModifyStyle, applied to the extended style: an added bit wins over a
  // removed one.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongA(hWnd, GWL_EXSTYLE, static_cast<LONG>(dwNewStyle));
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  if (n <= 0) {
    rString.Empty();
    return;
  }
  // The pointer is valid only until ReleaseBuffer, and the extra character is for the terminator.
  LPSTR p = rString.GetBuffer(n + 1);
  int got = ::GetWindowTextA(m_hWnd, p, n + 1);
  rString.ReleaseBuffer(std::clamp(got, 0, n));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // A null font makes the control use the system font. The control doesn't take ownership, so the
  // font must live as long as it is in use.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
  HFONT h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // A control drawing with the system font reports null, and so does this.
  return h ? CFont::FromHandle(h) : nullptr;
}

// Returns the icon that was set before, which the caller must destroy if it owns it.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

// --- Position -------------------------------------------------------------------------------

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  HWND hAfter = nullptr;
  // The four special objects are recognised by address and stand for z-order positions, not
  // windows, so a copy of one would not match. A null argument leaves hAfter null, which equals
  // HWND_TOP; pass SWP_NOZORDER to keep the order.
  if (pWndInsertAfter == &wndTop) hAfter = HWND_TOP;
  else if (pWndInsertAfter == &wndBottom) hAfter = HWND_BOTTOM;
  else if (pWndInsertAfter == &wndTopMost) hAfter = HWND_TOPMOST;
  else if (pWndInsertAfter == &wndNoTopMost) hAfter = HWND_NOTOPMOST;
  else if (pWndInsertAfter) hAfter = pWndInsertAfter->m_hWnd;
  return ::SetWindowPos(m_hWnd, hAfter, x, y, cx, cy, nFlags);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

// Centres the window over another one, then pushes it back inside the allowed area. A child is
// placed in its parent's client coordinates, any other window in screen coordinates, and both
// rectangles must use the same system before the arithmetic.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  HWND hWndCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  DWORD dwStyle = GetStyle();
  // Without an alternate, a child is centred on its parent and any other window on its owner,
  // which may be null.
  if (!hWndCenter) hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  RECT rcDlg;
  ::GetWindowRect(m_hWnd, &rcDlg);
  RECT rcArea{}, rcCenter{};
  if (dwStyle & WS_CHILD) {
    HWND hParent = ::GetParent(m_hWnd);
    ::GetClientRect(hParent, &rcArea);
    if (hWndCenter) {
      ::GetClientRect(hWndCenter, &rcCenter);
      ::MapWindowPoints(hWndCenter, hParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
    } else {
      // With nothing to centre on, the window goes to the middle of the allowed area.
      rcCenter = rcArea;
    }
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    // A hidden or minimized owner has no useful place on screen, so the work area is used instead.
    if (hWndCenter && ::IsWindowVisible(hWndCenter) && !::IsIconic(hWndCenter))
      ::GetWindowRect(hWndCenter, &rcCenter);
    else
      rcCenter = rcArea;
  }
  int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
  // The middle of the target less half the window's width: a target from 100 to 500 and a width of
  // 200 give 300 - 100 = 200.
  int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
  // Keep the window on the area it belongs to.
  if (x + w > rcArea.right) x = rcArea.right - w;
  // The left edge is tested last so that it wins when the window is too wide. For an area from 0
  // to 800 and a width of 1000, x first becomes -200 and then 0.
  if (x < rcArea.left) x = rcArea.left;
  if (y + h > rcArea.bottom) y = rcArea.bottom - h;
  // For the same reason the top edge wins, which keeps the caption of a window that is too tall in
  // view.
  if (y < rcArea.top) y = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Painting --------------------------------------------------------------------------------

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  // A null region is passed on as null, so the rectangle decides what is redrawn, or the whole
  // client area if that is null too.
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->GetSafeHandle()) : nullptr,
                        flags);
}

// Each successful GetDC or GetWindowDC needs a matching ReleaseDC on the same window; the returned
// object doesn't release the context for the caller.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
// Must be paired with EndPaint using the same structure, and belongs only in the handling of
// WM_PAINT.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags) {
  return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                          prgnUpdate ? static_cast<HRGN>(prgnUpdate->GetSafeHandle()) : nullptr, lpRectUpdate, flags);
}

// --- Input -----------------------------------------------------------------------------------

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
// Like SetFocus and SetActiveWindow, this returns the window that held the role before, not this
// one.
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
