// CQVScrollList: the layout rectangles, scrolling, scroll bar and message
// handlers the result list and the outline share.
#include "navcontrols/CQVScrollList.h"

#include <algorithm>

#include "mfc/CPaintDC.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVHtmlPager.h"

// Holds the rectangles, scroll offset and scroll bar of a scrolling list window and passes its
// messages on to the Do... handlers. A size change empties the rectangles and sets m_bNeedLayout;
// CalcLayout then divides the client area, and SetUpScrolling compares the height of the entries
// with the content rectangle to decide whether a bar is needed. CalcLayout has to come first, as
// SetUpScrolling reads m_rcContent and m_rcScroll. The bar reports back through OnCommand, and
// OnScrollChange copies its position into m_nScrollOffset and repaints the content.
CQVScrollList::CQVScrollList() {
  // The scroll bar reports with registered numbers: make sure they exist.
  if (WM_USER_CHANGEPOS == 0) RegisterCommonMessages();
}

CQVScrollList::~CQVScrollList() {
  // OnDestroy still uses m_pScrollBar, so the list's window goes before the bar object is deleted.
  if (m_hWnd) DestroyWindow();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  delete m_pScrollBar;
  delete m_pBkBrush;
  delete m_pPager;
}

void CQVScrollList::SetBkBrushColor(COLORREF cr) {
  // The same object keeps serving: a print pager holds its address.
  if (!m_pBkBrush) m_pBkBrush = new CBrush;
  // The old GDI brush is released first, so the CBrush is empty when CreateSolidBrush attaches the
  // new handle.
  m_pBkBrush->DeleteObject();
  m_pBkBrush->CreateSolidBrush(cr);
}

// ---- Messages ---------------------------------------------------------------------------

void CQVScrollList::OnDestroy() {
  CWnd::OnDestroy();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
}

void CQVScrollList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Paint(&dc, client);
}

void CQVScrollList::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  DoSize(type, cx, cy);
}

void CQVScrollList::OnLButtonDown(UINT flags, CPoint point) {
  DoLButtonDown(flags, point);
  CWnd::OnLButtonDown(flags, point);
}

void CQVScrollList::OnLButtonUp(UINT flags, CPoint point) {
  DoLButtonUp(flags, point);
  CWnd::OnLButtonUp(flags, point);
}

void CQVScrollList::OnLButtonDblClk(UINT flags, CPoint point) {
  DoLButtonDblClk(flags, point);
  CWnd::OnLButtonDblClk(flags, point);
}

// The base class is not called, so the default handling of a right double click does not run.
void CQVScrollList::OnRButtonDblClk(UINT, CPoint) {}

void CQVScrollList::OnMouseMove(UINT flags, CPoint point) {
  DoMouseMove(flags, point);
  CWnd::OnMouseMove(flags, point);
}

void CQVScrollList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  DoKeyDown(key, repeat, flags);
  CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CQVScrollList::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A number that is still 0 is left out of the test; otherwise each command with id 0 would count
  // as a scroll report.
  if ((WM_USER_CHANGEPOS != 0 && id == WM_USER_CHANGEPOS) || (WM_USER_CHANGEPAGE != 0 && id == WM_USER_CHANGEPAGE)) {
    OnScrollChange();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// ---- Layout -----------------------------------------------------------------------------

void CQVScrollList::CalcLayout(CDC*, CRect client) {
  // Header and footer get no height here and the scroll strip lies on the left. A client area of
  // (0, 0, 300, 200) gives the content (kScrollWidth, 0, 300, 200).
  m_rcClient = client;
  m_rcHeader.SetRect(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.top);
  m_rcScroll.SetRect(m_rcHeader.left, m_rcHeader.bottom, kScrollWidth, m_rcClient.bottom);
  m_rcFooter.SetRect(m_rcScroll.right, m_rcClient.bottom, m_rcClient.right, m_rcClient.bottom);
  m_rcContent.SetRect(m_rcScroll.right, m_rcScroll.top, m_rcFooter.right, m_rcFooter.top);
}

void CQVScrollList::DoSize(UINT, int, int) {
  m_rcClient.SetRectEmpty();
  m_rcContent.SetRectEmpty();
  m_rcHeader.SetRectEmpty();
  m_rcScroll.SetRectEmpty();
  m_rcFooter.SetRectEmpty();
  // m_nVisibleHeight is kept on purpose: SetUpScrolling needs the height from before the change to
  // scale the scroll position.
  m_nTotalHeight = 0;
  m_bNeedLayout = TRUE;
}

BOOL CQVScrollList::SetUpScrolling(int bottom, int lineSize) {
  // Read before it is overwritten below. The argument bottom is in client coordinates, so the
  // content's top is taken off to get the total height.
  const int oldVisible = m_nVisibleHeight;
  m_nTotalHeight = bottom - m_rcContent.top;
  m_nVisibleHeight = m_rcContent.Height();
  if (m_nTotalHeight <= m_nVisibleHeight) {
    m_nScrollOffset = 0;
    return FALSE;
  }
  if (!m_pScrollBar) m_pScrollBar = new CQVSkinScrollBar;
  // The bar's window needs the list's window as its parent. Without one, only the bar object
  // exists and a later call creates its window; once it is there, it is just moved and resized.
  if (m_hWnd && !m_pScrollBar->GetSafeHwnd()) {
    m_pScrollBar->Create(this, m_rcScroll.left, m_rcScroll.top, m_rcScroll.Height(), kScrollBarId, TRUE,
                         kScrollWidth);
    if (m_pSkin) m_pScrollBar->SetSkin(m_pSkin);
  } else if (m_pScrollBar->GetSafeHwnd()) {
    int length = m_rcScroll.Height(), thickness = kScrollWidth;
    m_pScrollBar->Move(m_rcScroll.left, m_rcScroll.top, &length, &thickness);
  }
  // The position grows with the page. At 300 with the visible height going from 200 to 400, the
  // offset becomes 300 * 400 / 200 = 600; a total height of 900 then limits it to 900 - 400 = 500.
  // An old height of 0 means there was no earlier layout, so the offset starts at 0.
  int offset = oldVisible > 0 ? m_pScrollBar->GetPos() * m_nVisibleHeight / oldVisible : 0;
  // Never past the last page, or the bottom of the list would show blank.
  offset = std::clamp(offset, 0, m_nTotalHeight - m_nVisibleHeight);
  m_pScrollBar->SetRange(m_nVisibleHeight, m_nTotalHeight);
  m_pScrollBar->SetPageSize(m_nVisibleHeight);
  m_pScrollBar->SetLineSize(lineSize);
  m_nScrollOffset = offset;
  return TRUE;
}

// ---- Scrolling --------------------------------------------------------------------------

BOOL CQVScrollList::ScrollDownTo(int offset) {
  // Moves downwards only; FALSE tells the caller that the offset did not change.
  if (offset <= m_nScrollOffset) return FALSE;
  m_nScrollOffset = offset;
  return TRUE;
}

BOOL CQVScrollList::ScrollUpTo(int offset) {
  if (offset >= m_nScrollOffset) return FALSE;
  m_nScrollOffset = offset;
  return TRUE;
}

void CQVScrollList::ScrollBarTo(int pos) {
  if (m_pScrollBar) m_pScrollBar->ScrollTo(pos);
}

void CQVScrollList::OnScrollChange() {
  if (!m_pScrollBar) return;
  const int pos = m_pScrollBar->GetPos();
  if (pos < m_nScrollOffset)
    ScrollUpTo(pos);
  else if (pos > m_nScrollOffset)
    ScrollDownTo(pos);
  // Repainted even when the position equals the offset.
  if (m_hWnd) InvalidateRect(&m_rcContent, TRUE);
}

void CQVScrollList::HandleMouseWheel(UINT, short delta, int x, int y) {
  if (!m_hWnd || GetItemCount() == 0 || !m_pScrollBar || !m_pScrollBar->GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  // The wheel position comes in screen coordinates, as it is compared with the window rectangle.
  if (!window.PtInRect(CPoint(x, y))) return;
  // Whole notches of 120 count: a delta of 240 gives 2, and one below 120 gives 0. Each notch
  // moves two lines, and a positive delta lowers the position.
  const int notches = delta / 120;
  m_pScrollBar->ScrollTo(m_pScrollBar->GetPos() - m_pScrollBar->GetLineSize() * notches * 2);
  m_pScrollBar->Invalidate(TRUE);
  InvalidateRect(&m_rcContent, TRUE);
}

// ---- Frame of the entries ---------------------------------------------------------------

void CQVScrollList::DrawBackground(CDC* pDC, CRect area, CPoint, CBrush* pBrush) {
  // Covers drawing before SetBkBrushColor has made a brush, and the header and footer that
  // CalcLayout leaves empty.
  if (!pDC || !pBrush || !pBrush->GetSafeHandle() || area.IsRectEmpty()) return;
  pDC->FillRect(&area, pBrush);
}

void CQVScrollList::DrawHeader(CDC* pDC, CRect) { DrawBackground(pDC, m_rcHeader, CPoint(0, 0), m_pBkBrush); }

void CQVScrollList::DrawFooter(CDC* pDC, CRect) { DrawBackground(pDC, m_rcFooter, CPoint(0, 0), m_pBkBrush); }

void CQVScrollList::DrawScrollArea(CDC* pDC, CRect) {
  // The same test as in SetUpScrolling: when everything fits, the bar is hidden and the whole
  // strip is filled in its place.
  if (m_nTotalHeight <= m_nVisibleHeight) {
    DrawBackground(pDC, m_rcScroll, CPoint(0, 0), m_pBkBrush);
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && m_pScrollBar->IsWindowVisible())
      m_pScrollBar->ShowWindow(SW_HIDE);
    return;
  }
  // Only the part of the strip to the right of the bar is filled, so the background is not painted
  // over the bar.
  DrawBackground(pDC, CRect(m_rcScroll.left + kScrollWidth, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom),
                 CPoint(0, 0), m_pBkBrush);
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && !m_pScrollBar->IsWindowVisible())
    m_pScrollBar->ShowWindow(SW_SHOW);
}

// ---- Printing ---------------------------------------------------------------------------

void CQVScrollList::DrawPrintPage(HDC hdc, int page, int cx, int cy) {
  if (!m_pPager) return;
  const int count = m_pPager->GetPageCount();
  // Pages count from 1: page 0 or below names no page.
  if (page >= 1 && page - 1 < count && hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, cx, cy, 0xFFFFFF);
    m_pPager->DrawPage(hdc, page - 1);
  }
  // Outside the drawing test, so the pager goes with the last page even when hdc is null. Later
  // calls then return at the top.
  if (page == count) {
    delete m_pPager;
    m_pPager = nullptr;
  }
}
