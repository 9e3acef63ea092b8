// CQVRepeatButton: the media strip's arrow button that repeats while held.
#include "panes/CQVRepeatButton.h"

#include "mfc/CPaintDC.h"

namespace {

// These values index the name table in Look, which has the order of SetBitmaps' parameters. Change
// all of them together.
enum Look { kNormal, kDisabled, kHot, kPressed };

void SetArrowCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }

}  // namespace

CQVRepeatButton::~CQVRepeatButton() {
  if (m_hWnd) DestroyWindow();
}

void CQVRepeatButton::SetBitmaps(const CString& normal, const CString& disabled, const CString& hot,
                                 const CString& pressed) {
  const CString* names[4] = {&normal, &disabled, &hot, &pressed};
  CString* mine[4] = {&m_strNormal, &m_strDisabled, &m_strHot, &m_strPressed};
  for (int i = 0; i < 4; ++i) *mine[i] = *names[i];
}

// A button that was given no shared set makes its own at first use.
HBITMAP CQVRepeatButton::Look(int state) {
  // The strip names the files at every layout: each is read once.
  if (!m_pBitmaps) m_pBitmaps = std::make_shared<QVKeptBitmaps>();
  const CString* names[4] = {&m_strNormal, &m_strDisabled, &m_strHot, &m_strPressed};
  return m_pBitmaps->Get(*names[state]);
}

BOOL CQVRepeatButton::HitTest(CPoint point) const {
  if (!m_hWnd) return FALSE;
  CRect r;
  GetClientRect(&r);
  // Only a rounded area in the middle reacts. The strip's 21 by 30 button is higher than wide, so
  // the area runs from 5 to 16 across and from 9 to 21 down.
  if (r.Width() > r.Height())
    r.DeflateRect(9, 5);
  else
    r.DeflateRect(5, 9);
  HRGN region = ::CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, 12, 12);
  const BOOL inside = region && ::PtInRegion(region, point.x, point.y);
  if (region) ::DeleteObject(region);
  return inside;
}

// Disabling ends a running repeat and forgets the hot and pressed looks, so the button does not
// come back looking pressed when it is enabled again.
void CQVRepeatButton::Enable(BOOL bOn) {
  if (!bOn) {
    StopRepeat();
    m_bHot = FALSE;
    m_bPressed = FALSE;
  }
  m_bEnabled = bOn;
  RepaintNow();
}

void CQVRepeatButton::StopRepeat() {
  if (m_hWnd && m_bTimer) KillTimer(kRepeatTimer);
  m_bTimer = FALSE;
}

void CQVRepeatButton::RepaintNow() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CQVRepeatButton::PostCommand() {
  CWnd* parent = GetParent();
  // Posting lets the button's handler finish before the parent scrolls, repaints and perhaps
  // disables this button.
  if (parent && parent->GetSafeHwnd())
    parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CQVRepeatButton::OnLButtonDown(UINT flags, CPoint point) {
  if (m_bEnabled) {
    // The capture brings moves and the release here even when the pointer has left the button.
    SetCapture();
    if (HitTest(point)) {
      m_bPressed = TRUE;
      RepaintNow();
      // The press itself sends nothing. A short click gives one command, on release; holding
      // through three timer ticks gives three, and a fourth on release.
      SetTimer(kRepeatTimer, kRepeatMs, nullptr);
      m_bTimer = TRUE;
    }
  }
  CWnd::OnLButtonDown(flags, point);
}

void CQVRepeatButton::OnTimer(UINT_PTR id) {
  if (id == kRepeatTimer) PostCommand();
  CWnd::OnTimer(id);
}

void CQVRepeatButton::OnLButtonUp(UINT flags, CPoint point) {
  StopRepeat();
  m_bPressed = FALSE;
  // A disabled button acts on nothing, not even a release that reaches it.
  if (m_bEnabled && HitTest(point)) PostCommand();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  RepaintNow();
  CWnd::OnLButtonUp(flags, point);
}

void CQVRepeatButton::OnMouseMove(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) SetArrowCursor();
  if (HitTest(point)) {
    m_bHot = TRUE;
  } else {
    m_bHot = FALSE;
    // Leaving the round area ends the press for good. Coming back with the button still down gives
    // the hot look but no new repeat.
    m_bPressed = FALSE;
    StopRepeat();
  }
  RepaintNow();
  CWnd::OnMouseMove(flags, point);
}

void CQVRepeatButton::OnDestroy() {
  StopRepeat();
  // The window may go while the mouse button is held, so the capture is given back here too.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CWnd::OnDestroy();
}

void CQVRepeatButton::OnPaint() {
  CPaintDC dc(this);
  // Disabled outranks pressed, and pressed outranks hot, since several of these flags can be set
  // at once.
  const int state = !m_bEnabled ? kDisabled : m_bPressed ? kPressed : m_bHot ? kHot : kNormal;
  HBITMAP look = Look(state);
  if (!look) return;
  CRect client;
  GetClientRect(&client);
  HDC source = ::CreateCompatibleDC(dc.GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, look);
  ::BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}
