// Mouse, selection and links of the article text view: drag selection with
// automatic scrolling, word selection by double-click, hyperlink clicks
// (WM_HYPERLINK to the parent, PopupWithIdl for numeric targets), bubble
// texts over BULLE zones, double- and right-click notifications, the link
// cursor, and the engine-part overrides that repaint after selection and
// highlight changes.

#include <climits>
#include <cstdlib>

#include "commctrl/commctrl.h"
#include "interfaces/IQVViewerAutomation.h"
#include "mfc/CArchive.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "textview/CQVBubble.h"
#include "textview/CQVTextView.h"

namespace {

// A link target read as atol would, kept within 32 bits (an id of the
// content server): "123" and "123abc" give 123, "abc" gives 0.
long TargetNumber(const CString& target) {
  long long v = std::strtoll(static_cast<LPCSTR>(target), nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<long>(v);
}

// The registered WM_HYPERLINK: registered with the common names at start-up,
// or here when a program uses the view without them.
UINT HyperlinkMessage() { return WM_HYPERLINK ? WM_HYPERLINK : ::RegisterWindowMessageA("WM_HYPERLINK"); }

bool LeftButtonHeld() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

void InvalidateTextArea(CQVTextView& view) {
  if (view.m_hWnd) view.InvalidateRect(&view.m_rcText, TRUE);
}

// Both ends to none, in the view and in every table cell.
void ClearSelection(CQVTextView& view) {
  view.SetSelectionStart(-1);
  view.SetSelectionEnd(-1);
  for (int t = 0; t < view.m_arrTables.GetSize(); ++t) {
    const auto* table = static_cast<const QV_TABLE*>(view.m_arrTables[t]);
    for (int c = 0; c < table->arrCells.GetSize(); ++c) {
      auto* cell = static_cast<CQVTextEngine*>(table->arrCells[c]);
      if (!cell) continue;
      cell->OnSelectionChange(-1, CQVTextEngine::QV_HIT_START, -1);
      cell->OnSelectionChange(-1, CQVTextEngine::QV_HIT_EXTEND, -1);
    }
  }
}

// The bubble window goes (the object stays with the view).
void CloseBubble(CQVTextView& view) {
  if (view.m_pBubble && view.m_pBubble->GetSafeHwnd()) view.m_pBubble->DestroyWindow();
  view.m_nCurBubble = -1;
}

void StopAutoScroll(CQVTextView& view) {
  if (view.m_wTimers & CQVTextView::kAutoScrollFlag) {
    if (view.m_hWnd) view.KillTimer(CQVTextView::kAutoScrollTimer);
    view.m_wTimers = static_cast<WORD>(view.m_wTimers & ~CQVTextView::kAutoScrollFlag);
  }
}

// The header lives for the call only: a parent that makes another view
// notify while it reads this one still reads its own.
void NotifyParent(CQVTextView& view, UINT code) {
  CWnd* parent = view.GetParent();
  if (!parent) return;
  NMHDR header{};
  header.hwndFrom = view.m_hWnd;
  header.idFrom = static_cast<UINT_PTR>(view.GetDlgCtrlID());
  header.code = code;
  parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A device context of the screen for the engine's hit tests, released when
// it goes.
class ScreenDC {
 public:
  ScreenDC() : m_dc(::GetDC(nullptr)) {}
  ~ScreenDC() {
    if (m_dc) ::ReleaseDC(nullptr, m_dc);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  operator HDC() const { return m_dc; }

 private:
  HDC m_dc;
};

}  // namespace

// ---- Hooks ----

void CQVTextView::OnWordDoubleClick(CString& /*word*/, POINT& /*screenPoint*/) {}

void CQVTextView::OnKeyAt(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/) {}

// ---- Link regions and the link cursor ----

void CQVTextView::BuildLinkRegions() {
  // A new layout rebuilt the bubble zones: the shown bubble's index no
  // longer names its zone, and its text and place may be gone.
  CloseBubble(*this);
  const int nLines = m_arrLineRects.GetSize();
  for (int i = 0; i < m_arrLinkZones.GetSize(); ++i) {
    auto* zone = static_cast<CQVLinkZone*>(m_arrLinkZones[i]);
    if (!zone) continue;
    if (zone->m_nStartLine < 0 || zone->m_nStartLine >= nLines) break;
    // A link closed after the last laid-out line ends on that line.
    const int endLine = zone->m_nEndLine < nLines ? zone->m_nEndLine : nLines - 1;
    const RECT& first = *static_cast<const RECT*>(m_arrLineRects[zone->m_nStartLine]);
    HRGN region = nullptr;
    if (endLine <= zone->m_nStartLine) {
      region = ::CreateRectRgn(zone->m_nStartX, first.top, zone->m_nEndX, first.bottom);
    } else {
      const RECT& last = *static_cast<const RECT*>(m_arrLineRects[endLine]);
      region = ::CreateRectRgn(zone->m_nStartX, first.top, first.right, first.bottom);
      for (int l = zone->m_nStartLine + 1; l < endLine; ++l) {
        const RECT& mid = *static_cast<const RECT*>(m_arrLineRects[l]);
        HRGN part = ::CreateRectRgn(mid.left, mid.top, mid.right, mid.bottom);
        ::CombineRgn(region, region, part, RGN_OR);
        ::DeleteObject(part);
      }
      HRGN part = ::CreateRectRgn(last.left, last.top, zone->m_nEndX, last.bottom);
      ::CombineRgn(region, region, part, RGN_OR);
      ::DeleteObject(part);
    }
    if (!region) continue;
    if (zone->m_hRegion) ::DeleteObject(zone->m_hRegion);
    zone->m_hRegion = region;
  }
}

BOOL CQVTextView::IsOverLink(int x, int y) {
  // The engine's own offset: the scroll bar can stand further down than the
  // engine could scroll, and the regions follow what is drawn.
  const int px = x - m_nMinX;
  const int py = y + m_nScrollY - m_nMinY;
  for (int i = 0; i < m_arrLinkZones.GetSize(); ++i) {
    const auto* zone = static_cast<const CQVLinkZone*>(m_arrLinkZones[i]);
    if (zone && zone->m_hRegion && ::PtInRegion(zone->m_hRegion, px, py)) return TRUE;
  }
  return FALSE;
}

// ---- Mouse ----

void CQVTextView::OnButtonDownAt(UINT /*flags*/, int x, int y) {
  m_bDoubleClickPress = FALSE;
  m_bSelecting = TRUE;
  if (m_nSelAnchor >= 0 && m_nSelEnd >= 0) {
    ClearSelection(*this);
    InvalidateTextArea(*this);
  }
  int pos = -1;
  {
    ScreenDC dc;
    HitTest(dc, x, y, &pos, QV_HIT_START);
  }
  if (pos >= 0 && !(m_wTimers & kAutoScrollFlag) && m_hWnd) {
    m_wTimers = static_cast<WORD>(m_wTimers | kAutoScrollFlag);
    SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
  }
}

void CQVTextView::OnMouseMoveAt(UINT /*flags*/, int x, int y) {
  if (m_hCursorLink && IsOverLink(x, y))
    m_hCursorCurrent = m_hCursorLink;
  else if (m_hCursorNormal)
    m_hCursorCurrent = m_hCursorNormal;
  ::SetCursor(m_hCursorCurrent);

  if (LeftButtonHeld()) {
    if (m_nSelAnchor >= 0) {
      ScreenDC dc;
      HitTest(dc, x, y, nullptr, QV_HIT_EXTEND);
    }
    return;
  }

  m_bSelecting = FALSE;
  CString text;
  int index = -1;
  RECT rc{};
  const int st = GetBubbleAt(POINT{x, y}, text, &index, &rc);
  if (index == m_nCurBubble) return;
  if (st != 0 || index < 0 || !m_pBubble) {
    CloseBubble(*this);
    return;
  }
  CloseBubble(*this);
  m_nCurBubble = index;
  BSTR bstr = text.AllocSysString();
  m_pBubble->SetText(bstr);
  ::SysFreeString(bstr);
  m_pBubble->SetScrollByLine(FALSE);
  // The engine gives the zone moved by its area's left already, and
  // vertically in the area's coordinates.
  CRect zone(rc);
  zone.OffsetRect(0, m_nMinY);
  if (m_pBubble->ShowAt(&zone, this))
    m_pBubble->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CQVTextView::OnButtonUpAt(UINT /*flags*/, int x, int y) {
  if (IsOverLink(x, y)) {
    m_hCursorCurrent = m_hCursorBusy;
    ::SetCursor(m_hCursorCurrent);
  }
  StopAutoScroll(*this);
  if (m_bDoubleClickPress) {
    m_bDoubleClickPress = FALSE;
    return;
  }
  // A selection of more than one character stays; a release that selected
  // one character or none is a click.
  const int anchor = m_nSelAnchor;
  const int end = m_nSelEnd;
  if (anchor >= 0 && end >= 0 && std::abs(end - anchor) > 1) return;
  ClearSelection(*this);
  InvalidateTextArea(*this);
  OnClick(x, y);
}

void CQVTextView::OnDoubleClickAt(UINT /*flags*/, int x, int y) {
  BSTR object = nullptr;
  int kind = 0;
  int pos = 0;
  int st;
  {
    ScreenDC dc;
    st = GetObjectAt(dc, x, y, &object, &kind, &pos);
  }
  if (st == 0 && kind == 3) {
    CString word(object);
    ::SysFreeString(object);
    int end = pos + word.GetLength();
    if (end > m_nTextLen) end = m_nTextLen;
    m_nSelAnchor = pos;
    m_nSelEnd = end;
    InvalidateTextArea(*this);
    POINT screen{};
    ::GetCursorPos(&screen);
    OnWordDoubleClick(word, screen);
    return;
  }
  ::SysFreeString(object);
  OnClick(x, y);
}

void CQVTextView::OnClick(int x, int y) {
  BSTR object = nullptr;
  int kind = 0;
  int pos = 0;
  int st;
  {
    ScreenDC dc;
    st = GetObjectAt(dc, x, y, &object, &kind, &pos);
  }
  CString target(object);
  ::SysFreeString(object);
  if (st != 0 || kind != 4) return;
  // The parent may close this view while it handles the link: what the
  // popup needs is taken first.
  IQVViewerAutomation* automation = m_pAutomation;
  const long id = TargetNumber(target);
  if (CWnd* parent = GetParent())
    parent->SendMessage(HyperlinkMessage(), 4, reinterpret_cast<LPARAM>(&target));
  if (automation && id != 0) automation->PopupWithIdl(id, 1);
}

// ---- Auto-scroll ----

void CQVTextView::OnTimer(UINT_PTR nIDEvent) {
  POINT pt{};
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  if (!LeftButtonHeld()) {
    m_bSelecting = FALSE;
    StopAutoScroll(*this);
    Invalidate(TRUE);
    return;
  }
  if (nIDEvent != kAutoScrollTimer) return;
  CQVScrollBar* bar = m_pScrollBar;
  const bool barShown = bar && bar->GetSafeHwnd();
  const CRect above(m_rcText.left, m_rcText.top - kAutoScrollBand, m_rcText.right, m_rcText.top);
  const CRect below(m_rcText.left, m_rcText.bottom, m_rcText.right, m_rcText.bottom + kAutoScrollBand);
  if (pt.y < m_rcText.top && above.PtInRect(pt)) {
    if (barShown) bar->ChangePos(bar->GetPos() - bar->GetLineSize());
    UpdateWindow();
    OnMouseMoveAt(MK_LBUTTON, m_rcWhole.left, m_rcWhole.top);
  } else if (pt.y > m_rcWhole.bottom && below.PtInRect(pt)) {
    if (barShown) bar->ChangePos(bar->GetPos() + bar->GetLineSize());
    UpdateWindow();
    OnMouseMoveAt(MK_LBUTTON, m_rcWhole.right, m_rcWhole.bottom);
  }
}

// ---- Messages ----

void CQVTextView::OnMouseMove(UINT nFlags, CPoint point) {
  HWND self = m_hWnd;
  OnMouseMoveAt(nFlags, point.x, point.y);
  if (::IsWindow(self)) CQVSkinWnd::OnMouseMove(nFlags, point);
}

void CQVTextView::OnLButtonDown(UINT nFlags, CPoint point) {
  HWND self = m_hWnd;
  OnButtonDownAt(nFlags, point.x, point.y);
  if (::IsWindow(self)) CQVSkinWnd::OnLButtonDown(nFlags, point);
}

void CQVTextView::OnLButtonUp(UINT nFlags, CPoint point) {
  HWND self = m_hWnd;
  OnButtonUpAt(nFlags, point.x, point.y);
  if (::IsWindow(self)) CQVSkinWnd::OnLButtonUp(nFlags, point);
}

void CQVTextView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  HWND self = m_hWnd;
  m_bDoubleClickPress = TRUE;
  OnDoubleClickAt(nFlags, point.x, point.y);
  if (!::IsWindow(self)) return;
  NotifyParent(*this, static_cast<UINT>(NM_DBLCLK));
  if (::IsWindow(self)) CQVSkinWnd::OnLButtonDblClk(nFlags, point);
}

// The selection stays; no default handling.
void CQVTextView::OnRButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
  NotifyParent(*this, static_cast<UINT>(NM_RCLICK));
}

void CQVTextView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  OnKeyAt(nChar, nRepCnt, nFlags);
  CQVSkinWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQVTextView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CQVSkinWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CQVTextView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  POINT pt{};
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  // Over a link the cursor chosen by the last mouse move stays.
  if (IsOverLink(pt.x, pt.y)) return FALSE;
  return CQVSkinWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- Engine-part overrides ----

int CQVTextView::OnSelectionChange(int nPos, WORD nMode, int /*nParentAnchor*/) {
  if (nMode == QV_HIT_START) {
    if (nPos != -1) {
      m_nSelAnchor = nPos;
      m_nSelEnd = -1;
    }
    return 0;
  }
  if (nMode != QV_HIT_EXTEND) return 0;
  if (m_nSelAnchor < 0 || nPos == -1 || nPos == m_nSelAnchor) return 0;
  // The character under the point is selected with the rest; never past
  // the end of the text (a hit beside the last line answers its end).
  int end = (nPos == 0 && m_nSelEnd <= m_nSelAnchor) ? 0 : nPos + 1;
  if (end > m_nTextLen) end = m_nTextLen;
  m_nSelEnd = end;
  for (int t = 0; t < m_arrTables.GetSize(); ++t) {
    const auto* table = static_cast<const QV_TABLE*>(m_arrTables[t]);
    for (int c = 0; c < table->arrCells.GetSize(); ++c) {
      auto* cell = static_cast<CQVTextEngine*>(table->arrCells[c]);
      if (cell) cell->OnSelectionChange(end, QV_HIT_EXTEND, m_nSelAnchor);
    }
  }
  InvalidateTextArea(*this);
  return 0;
}

int CQVTextView::SerializeHighlights(CArchive& ar) {
  const int result = CQVTextEngine::SerializeHighlights(ar);
  if (ar.IsLoading()) {
    m_bLayoutPending = TRUE;
    InvalidateTextArea(*this);
  }
  return result;
}

int CQVTextView::AddHighlight(COLORREF cr) {
  const int result = CQVTextEngine::AddHighlight(cr);
  InvalidateTextArea(*this);
  if (m_hWnd) UpdateWindow();
  return result;
}

int CQVTextView::EnableHighlights(BOOL bEnable) {
  m_bHighlights = bEnable;
  m_bLayoutPending = TRUE;
  InvalidateTextArea(*this);
  return 0;
}

int CQVTextView::RemoveHighlight() {
  const int result = CQVTextEngine::RemoveHighlight();
  m_bLayoutPending = TRUE;
  InvalidateTextArea(*this);
  return result;
}
