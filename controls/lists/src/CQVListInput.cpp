// CQVList: mouse, keyboard, wheel, scroll bar reports, the hover tip and the
// notifications to the parent.
#include <algorithm>

#include "basic/CQVTextLabel.h"
#include "lists/CQVList.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"

namespace {

// Overwritten by every drop; valid while the parent handles the notification.
QV_LIST_DROPPED g_dropped{};

}  // namespace

int CQVList::OnCreate(LPCREATESTRUCT cs) {
  SaveSelection(FALSE);
  return CWnd::OnCreate(cs) == -1 ? -1 : 0;
}

// The window handle is still valid after CWnd::OnDestroy, so the timers can still be killed here.
// Only the bar's window is destroyed; the m_pScrollBar object stays.
void CQVList::OnDestroy() {
  CWnd::OnDestroy();
  KillTipTimers();
  DestroyTip();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
}

LRESULT CQVList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case QVLM_SELECTAT:
      return OnSelectAt(lParam);
    case QVLM_DROPITEM:
      return OnDropItem(wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CQVList::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The tests against 0 keep an unset message value from matching a command whose id is 0.
  if (id == QVL_SCROLL_COMMAND_ID || (WM_USER_CHANGEPOS != 0 && id == WM_USER_CHANGEPOS) ||
      (WM_USER_CHANGEPAGE != 0 && id == WM_USER_CHANGEPAGE)) {
    OnScrollCommand();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// The bar holds the position and the list reads it back, with negative values taken as 0.
// UpdateWindow paints at once, so the rows keep up with the bar instead of waiting for the queue.
void CQVList::OnScrollCommand() {
  if (!m_pScrollBar) return;
  m_nTop = std::max(0, m_pScrollBar->GetPos());
  if (!m_hWnd) return;
  InvalidateRect(&m_rcItems, TRUE);
  InvalidateRect(&m_rcScroll, TRUE);
  UpdateWindow();
}

// ---- Notifications --------------------------------------------------------------------

void CQVList::Notify(UINT code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  NMHDR hdr{};
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  hdr.code = code;
  // SendMessage returns only after the parent has handled the notification, so the header can live
  // on the stack.
  parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Sends nothing when there is no such item or no parent. A negative position is passed to ItemAt
// as 0.
void CQVList::NotifyDragOut(int position) {
  QV_LIST_ITEM* item = ItemAt(static_cast<UINT>(std::max(position, 0)));
  CWnd* parent = GetParent();
  if (!item || !parent) return;
  parent->SendMessage(QVLM_DRAGOUT, QVL_DRAGOUT_WPARAM, reinterpret_cast<LPARAM>(item));
}

// ---- Mouse -------------------------------------------------------------------------------

void CQVList::OnLButtonDown(UINT flags, CPoint point) {
  DoLButtonDown(flags, point);
  CWnd::OnLButtonDown(flags, point);
}

void CQVList::OnLButtonDblClk(UINT flags, CPoint point) {
  DoLButtonDblClk(flags, point);
  CWnd::OnLButtonDblClk(flags, point);
}

void CQVList::OnLButtonUp(UINT flags, CPoint point) {
  DoLButtonUp(flags, point);
  CWnd::OnLButtonUp(flags, point);
  InvalidateRect(&m_rcItems, TRUE);
}

void CQVList::OnMouseMove(UINT flags, CPoint point) {
  DoMouseMove(flags, point);
  CWnd::OnMouseMove(flags, point);
}

void CQVList::OnRButtonDown(UINT flags, CPoint point) { DoRButtonDown(flags, point); }

void CQVList::DoRButtonDown(UINT flags, CPoint point) { CWnd::OnRButtonDown(flags, point); }

// position counts from 1 and must lie within the list; DoLButtonDown checks that. With single
// selection only m_nCurrent changes. With multiple selection the click toggles the item, and
// headers and their groups are then brought into line.
void CQVList::ApplyClickSelection(int position) {
  const int id = m_pItems[position - 1].id;
  if (!m_bMultiSelect) {
    m_nCurrent = id;
    return;
  }
  // A second click on the current item leaves no item current, except when reordering by drag,
  // where the drag needs m_nCurrent as the item being moved.
  if (id != m_nCurrent)
    m_nCurrent = id;
  else if (!m_bDragReorder)
    m_nCurrent = -1;
  // Removal doubles as the test. If the id was present it is now gone, and if not it is added, so
  // each click toggles it.
  const BOOL wasSelected = RemoveSelectionId(static_cast<UINT>(id));
  if (!wasSelected) m_selection.Add(static_cast<UINT>(id));
  const int count = static_cast<int>(m_nCount);
  if (m_pItems[position - 1].kind & QVLI_HEADER) {
    // The group follows its header.
    for (int p = position + 1; p <= count && !(m_pItems[p - 1].kind & QVLI_HEADER); ++p)
      SetSel(!wasSelected, static_cast<UINT>(m_pItems[p - 1].id), TRUE);
    return;
  }
  // Only existing items of the first page decide whether the list has groups.
  bool groups = false;
  for (int p = 1; p <= std::min(m_nRows, count) && !groups; ++p) groups = (m_pItems[p - 1].kind & QVLI_HEADER) != 0;
  if (!groups) return;
  int header = 0;
  // Walks back from the clicked item to the nearest header above it. Items before the first header
  // belong to no group and need nothing more.
  for (int p = position; p >= 1; --p) {
    if (m_pItems[p - 1].kind & QVLI_HEADER) {
      header = p;
      break;
    }
  }
  if (header == 0) return;
  const int headerId = m_pItems[header - 1].id;
  // The header is dropped first and comes back only if the whole group turns out to be selected.
  // With members 4, 5 and 6, and 4 and 5 selected, a click on 6 selects the header too; a later
  // click on 5 drops 5 and the header.
  DeselectItem(static_cast<UINT>(headerId));
  const int end = std::min(m_nRangeTotal > 0 ? m_nRangeTotal : count, count);
  int members = 0;
  bool all = true;
  for (int p = header + 1; p <= end && !(m_pItems[p - 1].kind & QVLI_HEADER); ++p) {
    ++members;
    if (!HasSelectionId(static_cast<UINT>(m_pItems[p - 1].id))) all = false;
  }
  if (members > 0 && all) SetSel(!wasSelected, static_cast<UINT>(headerId), TRUE);
}

void CQVList::DoLButtonDown(UINT, CPoint point) {
  SetFocus();
  if (m_rcMinimize.PtInRect(point) && !m_bMinimized) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, 50, 25, SWP_NOMOVE | SWP_SHOWWINDOW);
    // The flag is set before the parent is notified, so its handler already finds the list
    // minimized.
    m_bMinimized = 1;
    Notify(WM_MINIMIZE_LIST);
    return;
  }
  if (!m_rcItems.PtInRect(point) || !m_pRowRects) return;
  for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
    if (!::PtInRect(&m_pRowRects[row], point)) continue;
    // m_nTop and row count from 0 and position from 1: top 10 and row 2 give position 13, which is
    // m_pItems[12].
    const int position = m_nTop + row + 1;
    if (position > static_cast<int>(m_nCount)) return;
    if (m_pItems[position - 1].kind & QVLI_DISABLED) {
      m_nPressedItem = -1;
      continue;
    }
    ApplyClickSelection(position);
    // A click that cleared the current item stores -1 here, and DoMouseMove then starts no drag
    // out for that press.
    m_nPressedItem = m_nCurrent;
    m_bButtonDown = 1;
    InvalidateRect(&m_rcItems, TRUE);
    if (m_pTip && !m_bDragReorder && m_pTip->GetSafeHwnd()) {
      m_pTip->Invalidate();
      m_pTip->BringWindowToTop();
    }
    // The parent hears of the click after the selection has changed, so it can read the new state
    // from its handler.
    if (m_bClickNotify == 1) {
      OnBeforeNotify();
      Notify(static_cast<UINT>(NM_CLICK));
    }
    return;
  }
}

// Sends the notification without touching the selection, which the first click of the pair has
// already handled through DoLButtonDown.
void CQVList::DoLButtonDblClk(UINT, CPoint point) {
  SetFocus();
  DestroyTip();
  if (!m_pRowRects) return;
  for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
    if (!::PtInRect(&m_pRowRects[row], point)) continue;
    const int position = m_nTop + row + 1;
    if (position > static_cast<int>(m_nCount) || (m_pItems[position - 1].kind & QVLI_DISABLED)) continue;
    Notify(static_cast<UINT>(NM_DBLCLK));
    return;
  }
}

void CQVList::DoLButtonUp(UINT, CPoint) {
  m_bButtonDown = 0;
  m_nPressedItem = -1;
}

void CQVList::DoMouseMove(UINT, CPoint point) {
  // The high bit is set while the button is held. With the button up, a move only serves the hover
  // tip.
  if (!(::GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
    TrackItemTip(&point);
    return;
  }
  // Ignores a drag that did not begin on an enabled row of this list.
  if (!m_bButtonDown) return;
  if (m_bDragReorder) {
    if (!m_pRowRects) return;
    for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
      if (!::PtInRect(&m_pRowRects[row], point)) continue;
      const int position = m_nTop + row + 1;
      if (position > static_cast<int>(m_nCount)) return;
      const int id = m_pItems[position - 1].id;
      if (id != m_nCurrent) {
        // Items are reordered during the drag and not on release, with at most one swap per mouse
        // move.
        SwapItems(static_cast<UINT>(std::max(m_nCurrent, 0)), static_cast<UINT>(id));
        m_nCurrent = id;
        InvalidateRect(&m_rcItems, TRUE);
        return;
      }
      TrackItemTip(&point);
      return;
    }
    return;
  }
  // Clearing m_nPressedItem afterwards limits this to one drag out notification per press.
  if ((m_dragFlags & 1) && m_nPressedItem != -1) {
    NotifyDragOut(m_nCurrent);
    m_nPressedItem = -1;
  }
}

// Each message moves one row whatever the size of delta, so 120 and 240 both go up by one. With a
// bar only its position is changed here, and m_nTop is taken from it in OnScrollCommand.
BOOL CQVList::OnMouseWheel(UINT, short delta, CPoint) {
  if (m_pScrollBar) {
    m_pScrollBar->ChangePos(m_pScrollBar->GetPos() + (delta < 0 ? 1 : -1));
  } else {
    m_nTop = std::clamp(m_nTop + (delta < 0 ? 1 : -1), 0, MaxTop());
    InvalidateIfCreated();
  }
  UpdateWindow();
  return TRUE;
}

// lParam holds screen coordinates. The casts to short keep the sign for monitors left of or above
// the primary one: 0xFFF6 becomes -10 and not 65526. ItemFromPoint answers 0 when no item is hit,
// since positions start at 1.
LRESULT CQVList::OnSelectAt(LPARAM lParam) {
  if (!(m_dragFlags & 2)) return 0;
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(&pt);
  if (const int position = ItemFromPoint(pt.x, pt.y)) SelectItem(static_cast<UINT>(position));
  return 1;
}

// wParam points to the sender's drop data. A list that already has capacity inserts the item and
// returns 0. Otherwise the list is set up for one item, which is added and selected, and the
// parent is told before 1 is returned.
LRESULT CQVList::OnDropItem(WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd || !(m_dragFlags & 2)) return 0;
  const QV_LIST_DROP* drop = reinterpret_cast<const QV_LIST_DROP*>(wParam);
  if (!drop) return 0;
  LPCSTR text2 = drop->text2;
  if (m_nCapacity != 0) {
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(&pt);
    int position = ItemFromPoint(pt.x, pt.y);
    // A drop that hits no item uses the end of the scroll range as its place.
    if (position == 0) position = static_cast<int>(m_nScrollTotal);
    // An empty batch anchor would be ignored; the first slot takes it then.
    BeginInsert(1, static_cast<UINT>(std::max(position, 1)), 0);
    InsertItem(drop->text, 2, 3, drop->data, text2, drop->kind, 0);
    return 0;
  }
  SetItemCount(1);
  AddItem(drop->text, 2, 3, drop->data, text2, drop->kind, 0);
  SelectItem(1);
  UpdateData(TRUE);
  InvalidateIfCreated();
  g_dropped.hdr.hwndFrom = m_hWnd;
  g_dropped.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  g_dropped.hdr.code = QVLN_ITEMDROPPED;
  g_dropped.position = 1;
  OnBeforeNotify();
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_NOTIFY, g_dropped.hdr.idFrom, reinterpret_cast<LPARAM>(&g_dropped));
  return 1;
}

// ---- Keyboard ---------------------------------------------------------------------------

void CQVList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Any key closes the tip, even one that moves nothing.
  if (m_pTip) {
    KillTipTimers();
    m_nHoveredRow = -1;
    DestroyTip();
    InvalidateIfCreated();
  }
  const int rows = m_nRows;
  const int count = static_cast<int>(m_nCount);
  const int old = m_nCurrent;
  // No current item: Down starts from the first visible one; the other
  // keys have nothing to move.
  const bool none = old < 1 || old > count;
  bool moved = false;
  switch (key) {
    case VK_PRIOR:
      // Paging moves by a full page or not at all. With 10 rows, item 15 goes to 5, while item 8
      // stays where it is.
      if (none || old - rows < 1 || rows == 0) break;
      m_nCurrent = old - rows;
      m_nTop = std::max(0, m_nTop - rows);
      // The bar has to follow m_nTop, because OnScrollCommand later takes the top from the bar.
      ScrollBarChangePos(m_nTop);
      moved = true;
      break;
    case VK_NEXT:
      // With 40 items and 10 rows, item 35 stays put because 45 would lie past the end.
      if (none || old >= count || old + rows > count || rows == 0) break;
      m_nCurrent = old + rows;
      m_nTop = std::min(m_nTop + rows, std::max(0, count - 1));
      ScrollBarChangePos(m_nTop);
      moved = true;
      break;
    case VK_UP:
      if (none || old - 1 == 0) break;
      m_nCurrent = old - 1;
      // The first visible position is m_nTop + 1. With a top of 10, Up from item 11 leads to 10,
      // just above the view, so the top becomes 9.
      if (old - 1 == m_nTop && m_nTop > 0) {
        m_nTop -= 1;
        ScrollBarChangePos(m_nTop);
      }
      moved = true;
      break;
    case VK_DOWN:
      if (count == 0 || (!none && old >= count)) break;
      if (none) {
        m_nCurrent = std::min(m_nTop + 1, count);
      } else {
        m_nCurrent = old + 1;
        // The last visible position is m_nTop + rows. With a top of 10 and 5 rows, Down from item
        // 15 leads to 16 and moves the top to 11.
        if (old == m_nTop + rows) {
          m_nTop = std::min(m_nTop + 1, count - 1);
          ScrollBarChangePos(m_nTop);
        }
      }
      moved = true;
      break;
    default:
      CWnd::OnKeyDown(key, repeat, flags);
      return;
  }
  if (!moved) return;
  InvalidateIfCreated(TRUE);
  if (m_hWnd) UpdateWindow();
}

// ---- Hover tip ---------------------------------------------------------------------------

void CQVList::KillTipTimers() {
  if (m_hWnd) {
    if (m_timers & 8) KillTimer(kTipWatchTimer);
    if (m_timers & 4) KillTimer(kTipDelayTimer);
  }
  m_timers = 0;
}

CWnd* CQVList::NewTipWindow() { return new CQVTextLabel(); }

CWnd* CQVList::CreateTip(int x, int y, int height, LPCSTR text, CWnd* owner, BOOL renderer, int marginY, int marginX,
                         BOOL /*current*/) {
  auto* label = new CQVTextLabel(x, y, height, CString(text), owner, renderer, marginY, marginX, m_crBk, m_crText,
                                 m_crSelBk);
  if (m_pFont) label->SetFont(m_pFont);
  return label;
}

// Prepares a tip for a cut row under the cursor and starts the delay; OnTimer creates the window
// once that has passed. Anywhere else the current tip is closed.
void CQVList::TrackItemTip(const CPoint* point) {
  if (!point) return;
  if (m_pRowRects && m_pRowCut) {
    for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
      const int position = m_nTop + row;  // 0-based
      if (position >= static_cast<int>(m_nCapacity) || position >= static_cast<int>(m_nCount)) break;
      if (!::PtInRect(&m_pRowRects[row], *point) || m_pRowCut[row] != 1) continue;
      // Staying on the same row changes nothing, so small mouse movements do not restart the
      // delay.
      if (row == m_nHoveredRow) return;
      m_nHoveredRow = row;
      if (m_pTip) {
        KillTipTimers();
        DestroyTip();
        InvalidateIfCreated();
      }
      if (m_bTipEnabled) {
        // The row rectangle is in client coordinates, while the tip is placed on the screen.
        POINT corner{m_pRowRects[row].left, m_pRowRects[row].top};
        ClientToScreen(&corner);
        const RECT& r = m_pRowRects[row];
        m_pTip = CreateTip(corner.x, corner.y, (r.bottom - r.top) + 1, m_pItems[position].text, this,
                           m_pRenderer != nullptr, 2, 2, m_pItems[position].id == m_nCurrent);
        SetTimer(kTipDelayTimer, static_cast<UINT>(m_nTipDelay), nullptr);
        m_timers |= 4;
      }
      return;
    }
  }
  // Forgetting the row lets the same row start a new tip when the cursor returns.
  m_nHoveredRow = -1;
  if (m_pTip) {
    KillTipTimers();
    DestroyTip();
  }
}

// The tip passes through two timers: the delay timer creates its window, and the watch timer then
// shows it and later closes it.
void CQVList::OnTimer(UINT_PTR id) {
  if (id == kTipDelayTimer) {
    if (m_pTip && !m_pTip->GetSafeHwnd()) {
      // SetTimer repeats until it is killed, so the delay is made to fire only once.
      KillTimer(kTipDelayTimer);
      m_timers &= static_cast<BYTE>(~4);
      if (auto* label = dynamic_cast<CQVTextLabel*>(m_pTip)) label->CreateLabel();
      // Polling is needed because the list receives no mouse moves while the cursor is over the
      // tip or outside the list.
      SetTimer(kTipWatchTimer, kTipWatchMs, nullptr);
      m_timers |= 8;
    }
  } else if (id == kTipWatchTimer) {
    if (m_pTip && m_pTip->GetSafeHwnd()) {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      CRect tip;
      m_pTip->GetWindowRect(&tip);
      // The cursor and the tip rectangle are both in screen coordinates. If the cursor has already
      // left at the first tick, the tip is destroyed before this handler shows it.
      if (!tip.PtInRect(cursor)) {
        KillTimer(kTipWatchTimer);
        m_timers &= static_cast<BYTE>(~8);
        m_nHoveredRow = -1;
        DestroyTip();
      } else if (!m_pTip->IsWindowVisible()) {
        m_pTip->ShowWindow(SW_SHOW);
        m_pTip->BringWindowToTop();
      }
    }
  }
  CWnd::OnTimer(id);
}
