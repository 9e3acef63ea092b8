// A panel of the anchored layout: anchor, size limits and background.

#include "layout/base/CPanel.h"

#include <algorithm>

#include "mfc/CPaintDC.h"

// Gives a child window a background colour, an anchor and size limits that the layout of its
// parent works with. Sizes are clamped in ApplySizeLimits, which serves two paths: GetLayoutRect
// offers the layout an already limited rectangle, and OnWindowPosChanging corrects a size while a
// move is still being negotiated. A new anchor is followed by a layout of the parent, so that the
// siblings adapt; new limits do the same when the caller asks for it. A negative limit means that
// the direction is unbounded.
IMPLEMENT_DYNAMIC(CPanel, CWnd)

CPanel::CPanel(BYTE bTransparent, COLORREF crBack, CLayoutAnchor anchor)
    : m_bTransparent(bTransparent), m_crBack(crBack), m_anchor(anchor) {}

void CPanel::DrawBackground(CDC* pDC) {
  if (!pDC || m_bTransparent || m_crBack == static_cast<COLORREF>(-1)) return;
  CBrush brush;
  if (!brush.CreateSolidBrush(m_crBack)) return;
  CBrush* old = pDC->SelectObject(&brush);
  CRect client;
  GetClientRect(&client);
  pDC->FillRect(&client, &brush);
  pDC->SelectObject(old);
}

BOOL CPanel::GetPanelRegion(CRgn& rgn, BOOL) {
  // GetWindowRgn copies into a region that must already exist, so rgn is reset to an empty one
  // first. A window without a region of its own also yields ERROR, hence FALSE.
  rgn.DeleteObject();
  rgn.CreateRectRgn(0, 0, 0, 0);
  if (!m_hWnd) return FALSE;
  return ::GetWindowRgn(m_hWnd, static_cast<HRGN>(rgn.GetSafeHandle())) != ERROR;
}

BOOL CPanel::DeferPosition(HDWP hdwp, const CRect* pRect, BOOL bRedraw) {
  if (!pRect) return FALSE;
  UINT flags = bRedraw ? SWP_NOZORDER : (SWP_NOZORDER | SWP_NOREDRAW);
  ::DeferWindowPos(hdwp, m_hWnd, nullptr, pRect->left, pRect->top, pRect->Width(), pRect->Height(), flags);
  return TRUE;
}

// Moves nothing itself. The layout takes pChanged as a sign that the panel must be moved even if
// no anchoring pass touches it.
CRect CPanel::GetLayoutRect(BOOL* pChanged) {
  CRect r = GetWindowRectInParent();
  CRect limited = r;
  ApplySizeLimits(limited);
  if (pChanged) *pChanged = limited != r;
  return limited;
}

CLayoutAnchor CPanel::GetAnchor(const CRect*) { return m_anchor; }

void CPanel::SetBkColor(COLORREF cr) {
  if (cr == m_crBack) return;
  m_crBack = cr;
  if (m_hWnd) Invalidate(TRUE);
}

void CPanel::SetAnchor(CLayoutAnchor anchor) {
  if (anchor == m_anchor) return;
  m_anchor = anchor;
  LayoutParent(TRUE, FALSE);
}

void CPanel::ApplyTransparentStyle(BOOL bTransparent) {
  if (!m_hWnd) return;
  BOOL has = (GetExStyle() & WS_EX_TRANSPARENT) != 0;
  if ((bTransparent != FALSE) == (has != FALSE)) return;
  ModifyStyleEx(bTransparent ? 0 : WS_EX_TRANSPARENT, bTransparent ? WS_EX_TRANSPARENT : 0);
  Invalidate(TRUE);
  UpdateWindow();
}

void CPanel::SetSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy) {
  // Unchanged limits return before bApply is looked at, so repeating a call starts no new layout.
  if (minCx == m_szMin.cx && minCy == m_szMin.cy && maxCx == m_szMax.cx && maxCy == m_szMax.cy) return;
  m_szMin = CSize(minCx, minCy);
  m_szMax = CSize(maxCx, maxCy);
  if (bApply) {
    EnforceSizeLimits(TRUE);
    LayoutParent(TRUE, FALSE);
  }
}

void CPanel::SetWindowSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy) {
  CSize frame = m_hWnd ? GetFrameSize() : CSize(0, 0);
  // Negative limits pass through as unbounded; others lose the frame but stop at 0. With a frame
  // of 2, a limit of 100 becomes 98 and a limit of 1 becomes 0.
  auto inner = [](int value, int extent) { return value < 0 ? value : std::max(value - extent, 0); };
  SetSizeLimits(bApply, inner(minCx, frame.cx), inner(minCy, frame.cy), inner(maxCx, frame.cx),
                inner(maxCy, frame.cy));
}

CSize CPanel::GetMinTrackSize() const {
  CSize frame = m_hWnd ? GetFrameSize() : CSize(0, 0);
  return CSize(m_szMin.cx < 0 ? m_szMin.cx : m_szMin.cx + frame.cx, m_szMin.cy < 0 ? m_szMin.cy : m_szMin.cy + frame.cy);
}

CSize CPanel::GetMaxTrackSize() const {
  CSize frame = m_hWnd ? GetFrameSize() : CSize(0, 0);
  return CSize(m_szMax.cx < 0 ? m_szMax.cx : m_szMax.cx + frame.cx, m_szMax.cy < 0 ? m_szMax.cy : m_szMax.cy + frame.cy);
}

namespace {

// A size within limits; a minimum above the maximum acts as the range
// between the two.
int Limit(int value, int minimum, int maximum) {
  // With minimum 200 and maximum 150 the accepted range is 150 to 200: 100 is raised to 150 here,
  // and 300 is lowered to 200 by the next line.
  if (minimum >= 0) value = std::max(value, maximum < 0 ? minimum : std::min(minimum, maximum));
  if (maximum >= 0) value = std::min(value, minimum < 0 ? maximum : std::max(minimum, maximum));
  return value;
}

}  // namespace

void CPanel::ApplySizeLimits(CRect& rect) const {
  int w = Limit(rect.Width(), m_szMin.cx, m_szMax.cx);
  int h = Limit(rect.Height(), m_szMin.cy, m_szMax.cy);
  BYTE f = m_anchor.flags;
  if (w != rect.Width()) {
    // A panel docked to the right alone keeps its right edge: 300 to 400 with a minimum width of
    // 200 becomes 200 to 400. Otherwise the left edge stays.
    if ((f & ANCHOR_RIGHT) && !(f & ANCHOR_LEFT))
      rect.left = rect.right - w;
    else
      rect.right = rect.left + w;
  }
  if (h != rect.Height()) {
    if ((f & ANCHOR_BOTTOM) && !(f & ANCHOR_TOP))
      rect.top = rect.bottom - h;
    else
      rect.bottom = rect.top + h;
  }
}

void CPanel::EnforceSizeLimits(BOOL bRepaint) {
  if (!m_hWnd) return;
  BOOL changed = FALSE;
  CRect r = GetLayoutRect(&changed);
  if (changed) MoveWindow(&r, bRepaint);
}

void CPanel::OnPaint() {
  CPaintDC dc(this);
  DrawBackground(&dc);
}

int CPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWndEx::OnCreate(lpCreateStruct) == -1) return -1;
  // The style can be applied only once the window exists, because ApplyTransparentStyle returns
  // without a handle.
  ApplyTransparentStyle(m_bTransparent);
  return 0;
}

BOOL CPanel::OnEraseBkgnd(CDC* pDC) { return CWndEx::OnEraseBkgnd(pDC); }

void CPanel::OnWindowPosChanging(WINDOWPOS* p) {
  // With SWP_NOSIZE the cx and cy fields carry no meaning, so a pure move is left alone.
  if (p && !(p->flags & SWP_NOSIZE)) {
    CRect r(p->x, p->y, p->x + p->cx, p->y + p->cy);
    CRect limited = r;
    ApplySizeLimits(limited);
    if (limited != r) {
      // SWP_NOMOVE would drop the moved edge of a right- or bottom-docked panel.
      p->x = limited.left;
      p->y = limited.top;
      p->cx = limited.Width();
      p->cy = limited.Height();
    }
  }
  CWndEx::OnWindowPosChanging(p);
}
