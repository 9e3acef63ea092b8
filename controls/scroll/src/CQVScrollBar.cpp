// The plain scroll bar: layout, position, painting and the press, repeat and
// drag handling. The skinned bar replaces only the drawing.

#include "scroll/CQVScrollBar.h"

#include <algorithm>

#include "mfc/CPaintDC.h"
#include "shell/common/QVConstants.h"

namespace {

// Holds one clamped position and turns it into a thumb rectangle at each draw; the mouse handlers
// test against the rectangles left by the last layout and draw. A resize only empties the geometry
// and marks it stale, and the next paint lays it out again. A press on an arrow or the track steps
// once and starts the repeat timer, while a press on the thumb captures the mouse and starts the
// drag timer. Ticks and mouse moves then go through the two position setters, which report to the
// parent, until a release or a tick that finds the button up ends the press.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// The two redraw styles invalidate the whole window when its size changes, which is needed because
// the end arrow and the thumb move with the size.
constexpr UINT kClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;

// The cursor point of the last timer tick that acted, shared by every bar.
CPoint g_ptLastTick(-1, -1);

}  // namespace

CQVScrollBar::CQVScrollBar() = default;

CQVScrollBar::~CQVScrollBar() = default;

BOOL CQVScrollBar::CreateBar(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness,
                             DWORD style, LPCSTR name) {
  // These are stored before the parent is checked, so the orientation holds even when creation
  // fails.
  m_bVertical = vertical ? 1 : 0;
  m_nTrackLength = length;
  m_nThickness = thickness;
  m_bLayoutDirty = 1;
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  LPCSTR cls = AfxRegisterWndClass(kClassStyle);
  int cx = m_bVertical ? thickness : length;
  int cy = m_bVertical ? length : thickness;
  return CreateEx(0, cls, name, style, x, y, cx, cy, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CQVScrollBar::Create(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness) {
  return CreateBar(parent, x, y, length, id, vertical, thickness, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "scrollbar");
}

BOOL CQVScrollBar::CreateHidden(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness) {
  return CreateBar(parent, x, y, length, id, vertical, thickness, WS_CHILD | WS_TABSTOP, "scrollbar");
}

int CQVScrollBar::MoveWith(int x, int y, int* length, int* thickness, UINT flags) {
  if (!m_hWnd) return 1;
  CRect rc;
  GetWindowRect(&rc);
  // A missing size keeps the window's own.
  int len = length ? *length : (m_bVertical ? rc.Height() : rc.Width());
  int thick = thickness ? *thickness : (m_bVertical ? rc.Width() : rc.Height());
  int cx = m_bVertical ? thick : len;
  int cy = m_bVertical ? len : thick;
  SetWindowPos(&wndTop, x, y, cx, cy, flags);
  return 0;
}

int CQVScrollBar::Move(int x, int y, int* length, int* thickness) {
  return MoveWith(x, y, length, thickness, SWP_SHOWWINDOW);
}

int CQVScrollBar::MoveHidden(int x, int y, int* length, int* thickness) {
  return MoveWith(x, y, length, thickness, SWP_HIDEWINDOW);
}

int CQVScrollBar::Clamp(int pos) const {
  if (pos < 0) pos = 0;
  if (pos > m_nMax) pos = m_nMax;
  // A page larger than the total gives a negative maximum: with page 10 and total 4 it is -6, so
  // position 3 is first cut to -6 and then ends here as 0.
  if (pos < 0 || pos > m_nMax) pos = 0;  // a negative maximum
  return pos;
}

void CQVScrollBar::Notify(UINT message) {
  if (!m_hWnd) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(message), reinterpret_cast<LPARAM>(m_hWnd));
}

void CQVScrollBar::InvalidateIfCreated() {
  // InvalidateRect with no window would repaint every window of the screen.
  if (m_hWnd) Invalidate();
}

// Compares after clamping, so a step past either end is silent. Nothing is redrawn here; the
// callers invalidate.
void CQVScrollBar::ScrollTo(int pos) {
  int value = Clamp(pos);
  if (static_cast<float>(value) == m_fPos) return;
  m_fPos = static_cast<float>(value);
  Notify(WM_USER_CHANGEPOS);
}

void CQVScrollBar::SetPos(int pos) {
  // Only an in-range value equal to the position is dropped. At position 90 of a maximum of 90, a
  // page step to 100 is clamped back to 90 and still reported.
  if (pos >= 0 && pos <= m_nMax && static_cast<float>(pos) == m_fPos) return;
  m_fPos = static_cast<float>(Clamp(pos));
  Notify(WM_USER_CHANGEPAGE);
}

void CQVScrollBar::GetRange(int* page, int* total) {
  if (page) *page = m_nPage;
  if (total) *total = m_nTotal;
}

void CQVScrollBar::SetRange(int page, int total) {
  m_nPage = page;
  m_nTotal = total;
  m_nMax = total - page;
  RecalcLayout();
  InvalidateIfCreated();
}

void CQVScrollBar::ChangePos(int pos) {
  // The test is against the total, not the maximum, so a position between the two is accepted and
  // clamped by ScrollTo.
  if (pos > m_nTotal) return;
  Notify(WM_USER_START);
  ScrollTo(pos);
  Notify(WM_USER_END);
  if (m_hWnd) {
    Invalidate();
    UpdateWindow();
  }
}

void CQVScrollBar::SetThumbColor(COLORREF) {}

void CQVScrollBar::SetSkin(CQVSkin*) {}

void CQVScrollBar::RecalcLayout() {
  // OnSize leaves the rectangle empty, so a SetRange that comes before the next paint reads the
  // new size from the window here.
  if (m_rcClient.IsRectEmpty() && m_hWnd) GetClientRect(&m_rcClient);
  const CRect& c = m_rcClient;
  if (m_bVertical) {
    m_rcStartArrow.SetRect(c.left, c.top, c.right, c.top + kArrowLength);
    m_rcEndArrow.SetRect(c.left, c.bottom - kArrowLength, c.right, c.bottom);
    m_nTrackLength = c.Height() - m_rcStartArrow.Height() - m_rcEndArrow.Height();
  } else {
    m_rcStartArrow.SetRect(c.left, c.top, c.left + kArrowLength, c.bottom);
    m_rcEndArrow.SetRect(c.right - kArrowLength, c.top, c.right, c.bottom);
    m_nTrackLength = c.Width() - m_rcStartArrow.Width() - m_rcEndArrow.Width();
  }
  // This spans the whole client area. The 50-pixel margin lets the cursor stray a little during a
  // press; beyond it, ticks and drag moves change nothing.
  m_rcMouseArea.SetRect(m_rcStartArrow.left, m_rcStartArrow.top, m_rcEndArrow.right, m_rcEndArrow.bottom);
  m_rcMouseArea.InflateRect(50, 50);
  // A bar without a range gets one from its own length: a track of 300 pixels gives total 300,
  // page 30 and maximum 270.
  if (m_nTotal == 0) {
    m_nTotal = m_nTrackLength;
    m_nPage = m_nTrackLength / 10;
    m_nMax = m_nTotal - m_nPage;
  }
  if (m_nTotal != 0) {
    if (m_nTotal < m_nPage) m_fPos = 0.0f;
    // The product is taken in 64 bits because page times track can exceed an int. With track 270,
    // page 100 and total 1000 the thumb is 27 pixels, and the 243 pixels left over for a maximum
    // of 900 give 0.27 pixels per unit. Very long ranges keep a thumb of 10 pixels that can still
    // be grabbed.
    long long thumb = static_cast<long long>(m_nPage) * m_nTrackLength / m_nTotal;
    m_nThumbLength = static_cast<int>(std::clamp<long long>(thumb, 10, 1 << 30));
    if (m_nMax != 0)
      m_fPixelsPerUnit = static_cast<float>(m_nTrackLength - m_nThumbLength) / static_cast<float>(m_nMax);
  }
}

void CQVScrollBar::Paint(const CRect* client, CDC* dc) {
  if (!client || !dc) return;
  m_rcClient = *client;
  int w = client->Width(), h = client->Height();
  CDC mem;
  CBitmap bitmap;
  if (w <= 0 || h <= 0 || !mem.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, w, h)) return;
  CBitmap* old = mem.SelectObject(&bitmap);
  // m_rcClient was set above, so the layout uses the size being painted. It must run before Draw,
  // which places the thumb from the arrows and the scale.
  if (m_bLayoutDirty) {
    RecalcLayout();
    m_bLayoutDirty = 0;
  }
  Draw(&mem);
  dc->BitBlt(0, 0, w, h, &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC and must not be selected in it by then.
  mem.SelectObject(old);
}

// Continuing the example of RecalcLayout, a vertical bar 300 pixels high at position 450 has
// offset 121, so the thumb runs from 15 + 121 = 136 to 163. The second limit keeps it off the end
// arrow: at position 900 it starts at 258 and ends at 285, where the arrow begins. The offset
// returned is the one before these limits.
int CQVScrollBar::PlaceThumb() {
  int offset = static_cast<int>(m_fPos * m_fPixelsPerUnit);
  if (m_bVertical) {
    int start = m_rcStartArrow.bottom + offset;
    start = std::max(start, 0);
    start = std::min(start, m_rcEndArrow.top - m_nThumbLength);
    m_rcThumb.SetRect(m_rcStartArrow.left, start, m_rcStartArrow.right, start + m_nThumbLength);
    m_rcPageEnd.SetRect(m_rcThumb.left, m_rcThumb.bottom + 1, m_rcEndArrow.right, m_rcEndArrow.top);
    m_rcPageStart.SetRect(m_rcStartArrow.left, m_rcStartArrow.bottom, m_rcThumb.right, m_rcThumb.top - 1);
  } else {
    int start = m_rcStartArrow.right + offset;
    start = std::max(start, 0);
    start = std::min(start, m_rcEndArrow.left - m_nThumbLength);
    m_rcThumb.SetRect(start, m_rcStartArrow.top, start + m_nThumbLength, m_rcStartArrow.bottom);
    m_rcPageEnd.SetRect(m_rcThumb.right + 1, m_rcThumb.top, m_rcEndArrow.left, m_rcEndArrow.bottom);
    m_rcPageStart.SetRect(m_rcStartArrow.right, m_rcStartArrow.top, m_rcThumb.left - 1, m_rcThumb.bottom);
  }
  return offset;
}

int CQVScrollBar::Draw(CDC* dc) {
  const CRect& c = m_rcClient;
  dc->FillSolidRect(&c, kBlack);
  // Must come before the lines below, which use the thumb's edge, and before the thumb is drawn.
  int offset = PlaceThumb();
  CPen pen(PS_SOLID, 1, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  if (m_bVertical) {
    dc->MoveTo(c.left, c.top);
    dc->LineTo(c.left, c.bottom);
    dc->MoveTo(m_rcThumb.right - 1, c.top);
    dc->LineTo(m_rcThumb.right - 1, c.bottom);
  } else {
    dc->MoveTo(c.left, c.top);
    dc->LineTo(c.right, c.top);
    dc->MoveTo(c.left, m_rcThumb.bottom - 1);
    dc->LineTo(c.right, m_rcThumb.bottom - 1);
  }
  dc->SelectObject(oldPen);
  DrawArrowsAndThumb(dc);
  return offset;
}

void CQVScrollBar::DrawArrowsAndThumb(CDC* dc) {
  if (m_bVertical) {
    DrawVArrow(dc, m_rcStartArrow, TRUE);
    DrawVArrow(dc, m_rcEndArrow, FALSE);
    if (m_nThumbLength < m_nTrackLength) DrawThumb(dc, m_rcThumb);
  } else {
    DrawHArrow(dc, m_rcStartArrow, TRUE);
    DrawHArrow(dc, m_rcEndArrow, FALSE);
    DrawThumb(dc, m_rcThumb);
  }
}

void CQVScrollBar::DrawThumb(CDC* dc, CRect rect) {
  CPen pen(PS_SOLID, 1, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  static constexpr int kFromStart[] = {1, 4, 8};
  // Each value is one more than its partner in kFromStart because right and bottom lie just
  // outside the rectangle: top + 1 and bottom - 2 are both the second row from their edge.
  static constexpr int kFromEnd[] = {2, 5, 9};
  if (m_bVertical) {
    CRect inner = rect;
    inner.DeflateRect(3, 0);
    dc->FillSolidRect(&inner, kWhite);
    for (int d : kFromStart) {
      dc->MoveTo(rect.left, rect.top + d);
      dc->LineTo(rect.right, rect.top + d);
    }
    for (int d : kFromEnd) {
      dc->MoveTo(rect.left, rect.bottom - d);
      dc->LineTo(rect.right, rect.bottom - d);
    }
  } else {
    CRect inner = rect;
    inner.DeflateRect(0, 3);
    dc->FillSolidRect(&inner, kWhite);
    for (int d : kFromStart) {
      dc->MoveTo(rect.left + d, rect.top);
      dc->LineTo(rect.left + d, rect.bottom);
    }
    for (int d : kFromEnd) {
      dc->MoveTo(rect.right - d, rect.top);
      dc->LineTo(rect.right - d, rect.bottom);
    }
  }
  dc->SelectObject(oldPen);
}

// The plain arrows are black on the black track: a bracket and a triangle
// of 7, 5, 3 and 1 pixels pointing away from the track.
void CQVScrollBar::DrawVArrow(CDC* dc, CRect rect, BOOL start) {
  CRect body = rect;
  body.DeflateRect(1, 0);
  dc->FillSolidRect(&body, kBlack);
  CPen pen(PS_SOLID, 1, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  // Bracket: both sides and the edge away from the track.
  int edge = start ? body.top + 1 : body.bottom - 2;
  dc->MoveTo(body.left + 1, start ? body.bottom : body.top);
  dc->LineTo(body.left + 1, edge);
  dc->LineTo(body.right - 2, edge);
  // LineTo leaves out its end point, so the target lies one pixel past the last one wanted: bottom
  // is already outside the body, while going up needs top - 1.
  dc->LineTo(body.right - 2, start ? body.bottom : body.top - 1);
  int cx = (body.left + body.right) / 2, cy = (body.top + body.bottom) / 2;
  for (int row = 0; row < 4; ++row) {
    int half = 3 - row;  // 7, 5, 3, 1 pixels, the shortest row at the point
    // For the start arrow the widest row is at cy + 2 and the point at cy - 1; the end arrow
    // mirrors this around cy.
    int y = start ? cy + 2 - row : cy - 2 + row;
    dc->MoveTo(cx - half, y);
    dc->LineTo(cx + half + 1, y);
  }
  dc->SelectObject(oldPen);
}

void CQVScrollBar::DrawHArrow(CDC* dc, CRect rect, BOOL start) {
  CRect body = rect;
  body.DeflateRect(0, 1);
  dc->FillSolidRect(&body, kBlack);
  CPen pen(PS_SOLID, 1, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  int edge = start ? body.left + 1 : body.right - 2;
  dc->MoveTo(start ? body.right : body.left, body.top + 1);
  dc->LineTo(edge, body.top + 1);
  dc->LineTo(edge, body.bottom - 2);
  dc->LineTo(start ? body.right : body.left - 1, body.bottom - 2);
  int cx = (body.left + body.right) / 2, cy = (body.top + body.bottom) / 2;
  for (int col = 0; col < 4; ++col) {
    int half = 3 - col;
    // The rows of DrawVArrow turned into columns: the start arrow's widest column is at cx + 2 and
    // its point at cx - 1.
    int x = start ? cx + 2 - col : cx - 2 + col;
    dc->MoveTo(x, cy - half);
    dc->LineTo(x, cy + half + 1);
  }
  dc->SelectObject(oldPen);
}

void CQVScrollBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Paint(&client, &dc);
}

// Paint covers the whole client area from its bitmap, so erasing first would only cause flicker.
BOOL CQVScrollBar::OnEraseBkgnd(CDC*) { return TRUE; }

// With the thumb and page areas empty, a press there hits nothing until the next paint, and the
// zero scale keeps a running drag from scrolling.
void CQVScrollBar::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  m_rcThumb.SetRectEmpty();
  m_rcPageStart.SetRectEmpty();
  m_rcPageEnd.SetRectEmpty();
  m_rcClient.SetRectEmpty();
  m_nTrackLength = 0;
  m_fPixelsPerUnit = 0.0f;
  m_nThumbLength = 0;
  m_bLayoutDirty = 1;
}

void CQVScrollBar::OnLButtonDown(UINT, CPoint point) {
  m_chDirection = 0;
  m_ptCursor = point;
  if (m_rcThumb.PtInRect(point)) {
    int thumbStart = m_bVertical ? m_rcThumb.top : m_rcThumb.left;
    // Subtracting this from the cursor leaves the thumb's distance from the start of the track,
    // plus one pixel. With the thumb at 136 and a press at 140 the offset is 18; a cursor at 194
    // then gives 176, which is position 651 at 0.27 pixels per unit.
    m_nDragOffset = Along(point) + kArrowLength - thumbStart - 1;
    m_timers |= 2;
    Notify(WM_USER_START);
    SetTimer(kDragTimer, kDragPeriodMs, nullptr);
    SetCapture();
    m_bDragging = 1;
    return;
  }
  auto startPageRepeat = [this](char direction, int step) {
    m_chDirection = direction;
    Notify(WM_USER_START);
    SetPos(GetPos() + step);
    m_bHeld = 1;
    // Pages and lines share one timer and its bit. While it runs, a further press steps once but
    // neither restarts the timer nor changes the repeat mode.
    if (!(m_timers & 1)) {
      m_timers |= 1;
      SetTimer(kRepeatTimer, kPageRepeatMs, nullptr);
      m_nRepeatMode = 1;
    }
  };
  if (m_rcPageStart.PtInRect(point))
    startPageRepeat('H', -m_nPageStep);
  else if (m_rcPageEnd.PtInRect(point))
    startPageRepeat('B', m_nPageStep);
  auto startLineRepeat = [this](char direction, int step) {
    Notify(WM_USER_START);
    ScrollTo(GetPos() + step);
    m_bHeld = 1;
    if (!(m_timers & 1)) {
      m_timers |= 1;
      SetTimer(kRepeatTimer, static_cast<UINT>(m_nArrowRepeatMs), nullptr);
      m_chDirection = direction;
      m_nRepeatMode = 0;
    }
  };
  if (m_rcStartArrow.PtInRect(point)) startLineRepeat('H', -m_nLineStep);
  if (m_rcEndArrow.PtInRect(point)) startLineRepeat('B', m_nLineStep);
}

void CQVScrollBar::EndPress() {
  m_chDirection = 0;
  m_bDragging = 0;
  m_bHeld = 0;
  m_nRepeatMode = 0;
  // Only a thumb press took the capture, so it is released only when the drag bit is set.
  if (m_timers & 2) {
    ReleaseCapture();
    KillTimer(kDragTimer);
    m_timers &= static_cast<BYTE>(~2);
  }
  if (m_timers & 1) {
    KillTimer(kRepeatTimer);
    m_timers &= static_cast<BYTE>(~1);
  }
  InvalidateIfCreated();
  // Sent last, so the parent's handler finds the timers stopped and the press state cleared.
  Notify(WM_USER_END);
}

void CQVScrollBar::OnLButtonUp(UINT, CPoint) { EndPress(); }

void CQVScrollBar::OnTimer(UINT_PTR nIDEvent) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  m_ptCursor = pt;
  // The value is negative while the button is down. Arrow and track presses do not capture the
  // mouse, so a release outside the bar can go to another window, and this test is what ends the
  // repeat.
  if (::GetAsyncKeyState(VK_LBUTTON) >= 0) {  // the button went up where we did not see it
    EndPress();
    return;
  }
  if (!m_rcMouseArea.PtInRect(pt)) return;
  // A resting cursor on the thumb has nothing more to do, for instance once paging has brought the
  // thumb under it. On an arrow or the track a resting cursor goes on repeating.
  if (pt == g_ptLastTick && m_rcThumb.PtInRect(pt)) return;
  g_ptLastTick = pt;

  if (nIDEvent == kRepeatTimer) {
    if (m_nRepeatMode == 0) {
      const CRect& arrow = m_chDirection == 'H' ? m_rcStartArrow : m_rcEndArrow;
      if (m_chDirection != 'H' && m_chDirection != 'B') return;
      // Only the direction is dropped and the timer keeps running, so that OnMouseMove can resume
      // the repeat when the cursor comes back to an arrow.
      if (!arrow.PtInRect(pt)) {
        m_chDirection = 0;
        m_bDragging = 0;
        m_bHeld = 0;
        m_nRepeatMode = 0;
        InvalidateIfCreated();  // the arrow no longer shows pressed
        return;
      }
      ScrollTo(GetPos() + (m_chDirection == 'H' ? -m_nLineStep : m_nLineStep));
      InvalidateIfCreated();
    } else {
      int along = Along(pt);
      // Paging goes on only while the cursor is still beyond the thumb as last drawn, so the thumb
      // stops when it reaches the cursor.
      if (m_chDirection == 'H' && along < (m_bVertical ? m_rcThumb.top : m_rcThumb.left)) {
        SetPos(GetPos() - m_nPageStep);
        InvalidateIfCreated();
      } else if (m_chDirection == 'B' && along > (m_bVertical ? m_rcThumb.bottom : m_rcThumb.right)) {
        SetPos(GetPos() + m_nPageStep);
        InvalidateIfCreated();
      }
    }
  } else if (nIDEvent == kDragTimer && m_bDragging) {
    int v = Along(pt) - m_nDragOffset;
    if (m_fPixelsPerUnit != 0.0f) ScrollTo(static_cast<int>(static_cast<float>(v) / m_fPixelsPerUnit));
    InvalidateIfCreated();
  }
}

void CQVScrollBar::OnMouseMove(UINT nFlags, CPoint point) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  if (m_bDragging && m_rcMouseArea.PtInRect(point)) {
    m_ptCursor = point;
    if (m_fPixelsPerUnit != 0.0f)
      ScrollTo(static_cast<int>(static_cast<float>(Along(point) - m_nDragOffset) / m_fPixelsPerUnit));
    Invalidate();
    // Painting at once moves the thumb with the cursor instead of waiting for the queue to empty.
    UpdateWindow();
  }
  // Sliding onto an arrow during a repeat switches to line steps in that direction, also after a
  // track press. The timer keeps the period it was started with.
  if (m_timers & 1) {
    if (m_rcStartArrow.PtInRect(point)) {
      m_chDirection = 'H';
      m_nRepeatMode = 0;
      m_bHeld = 1;
    } else if (m_rcEndArrow.PtInRect(point)) {
      m_chDirection = 'B';
      m_nRepeatMode = 0;
      m_bHeld = 1;
    }
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CQVScrollBar::OnDestroy() {
  if (m_timers & 1) KillTimer(kRepeatTimer);
  if (m_timers & 2) KillTimer(kDragTimer);
  // A bit left set would keep a window created later on the same object from starting its repeat
  // timer.
  m_timers = 0;
  CWnd::OnDestroy();
}
