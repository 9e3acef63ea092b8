// The bubble popup: a text view placed under (or above) a BULLE zone of the
// view that shows it.

#include "textview/CQVBubble.h"

CQVBubble::CQVBubble() = default;

CQVBubble::CQVBubble(CString key, CFont* font) : CQVTextView(key) { SetFont(font); }

CQVBubble::~CQVBubble() = default;

void CQVBubble::SetAreas(CDC*, int l, int t, int r, int b) {
  m_rcWhole.SetRect(l, t, r, b);
  m_rcHeader.SetRect(l, t, r, t);
  m_rcScroll.SetRect(l, t, l + kScrollColumnWidth, b);
  m_rcFooter.SetRect(l + kScrollColumnWidth, b, r, b);
  m_rcText.SetRect(l + kScrollColumnWidth, t, r, b);
}

BOOL CQVBubble::ShowAt(CRect* zone, CWnd* parent) {
  if (!zone || !parent || !parent->GetSafeHwnd()) return FALSE;
  CRect p;
  parent->GetClientRect(&p);
  CDC* dc = parent->GetDC();
  if (!dc) return FALSE;

  const int w = p.Width() - kParentMargin < kMaxWidth ? p.Width() - kParentMargin : kMaxWidth;
  CRect r(zone->left, zone->bottom + 1, zone->left + w, zone->bottom + 1 + kMaxHeight);
  SetAreas(dc, r.left, r.top, r.right, r.bottom);
  if (r.Width() >= 0) {
    SetRect(m_rcText.left, m_rcText.top, m_rcText.right - 1, m_rcText.bottom);
    Layout(dc->GetSafeHdc());
  }
  parent->ReleaseDC(dc);

  int el = 0, et = 0, er = 0, eb = 0;
  GetTextExtent(&el, &et, &er, &eb);
  // The engine was given the text area less its last column.
  CRect e(el, et, er + 1, eb);
  // A text taller than the bubble keeps the bubble's full height and
  // scrolls in it.
  if (e.Height() > r.Height()) e = m_rcText;
  if (e.Width() > p.Width() - kParentMargin) e.right -= e.Width() - (p.Width() - kParentMargin);
  if (e.right > p.right) e.OffsetRect(-(e.right - p.right), 0);
  if (e.bottom > p.bottom) {
    e.OffsetRect(0, -(zone->Height() + e.Height() + 1));
    if (e.top < p.top) e.top = p.top;
  }
  m_rcText = e;
  m_rcWhole.SetRect(e.left - kScrollColumnWidth, e.top, e.right, e.bottom);

  SetTextColor(0xFFFFFF);
  SetBkColor(0x6F6F6F);
  SetFrameColor(0xFFFFFF);

  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  return CreateEx(0, cls, "Popup Bulle", WS_CHILD | WS_VISIBLE | WS_TABSTOP, m_rcWhole, parent, 0);
}
