// CQVTree: mouse, keyboard, the hover tip, minimizing, sizing and the
// notifications to the parent.
#include <algorithm>
#include <cstring>

#include "basic/CQVTextLabel.h"
#include "navcontrols/CQVTree.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"

// ---- Notifications ------------------------------------------------------------------------

void CQVTree::Notify(int code) {
  if (!m_hWnd) return;
  CWnd* parent = GetParent();
  if (!parent || !parent->GetSafeHwnd()) return;
  // The record lives on this stack frame only. SendMessage returns after the parent has handled
  // it, so the parent must copy whatever it wants to keep.
  QV_TREE_NOTIFY record{};
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  record.hdr.code = static_cast<UINT>(code);
  record.nWorld = 0;
  parent->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

// ---- Mouse --------------------------------------------------------------------------------

void CQVTree::OnLButtonDown(UINT flags, CPoint point) { HandleLButtonDown(flags, point); }

// Labels are tested first, then the minimize button, then the glyphs. With an indent of 10 a label
// starts 2 pixels inside its row's glyph box, and there the label wins.
void CQVTree::HandleLButtonDown(UINT, CPoint point) {
  SetFocus();
  const int row = RowAt(point);
  if (row >= 0) {
    ActivateItem(m_rows[static_cast<size_t>(row)].nItem + 1, TRUE);
    return;
  }
  if (m_rcMinimize.PtInRect(point)) {
    ToggleMinimized();
    return;
  }
  for (const QV_TREEROW& r : m_rows) {
    if (r.nItem >= 0 && r.rcGlyph.PtInRect(point)) {
      // ActivateItem rebuilds m_rows, so the loop must end here and r must not be read afterwards.
      if (m_pItems[r.nItem].nState & QVTI_HASCHILDREN) ActivateItem(r.nItem + 1, TRUE);
      return;
    }
  }
}

void CQVTree::OnLButtonDblClk(UINT flags, CPoint point) {
  HandleLButtonDblClk(flags, point);
  CWnd::OnLButtonDblClk(flags, point);
}

void CQVTree::HandleLButtonDblClk(UINT, CPoint point) {
  SetFocus();
  RemoveTip();
  if (RowAt(point) < 0 || !IsValid(m_nSelection + 1)) return;
  // The first click of the double click selected the item.
  const int selected = m_nSelection + 1;
  const char* key = Item(selected).pszKey;
  if (key && key[0] == '*') {
    // A link: the item whose key is the rest of the link's key, or the link
    // itself when there is none.
    int target = selected;
    // A link keyed "*ab" looks for "ab". The first match in record order wins, and a link sends no
    // NM_DBLCLK.
    for (int i = 0; i < m_nCount; ++i) {
      if (m_pItems[i].pszKey && std::strcmp(m_pItems[i].pszKey, key + 1) == 0) {
        target = i + 1;
        break;
      }
    }
    SelectItem(target);
    Repaint();
    return;
  }
  Notify(NM_DBLCLK);
}

void CQVTree::OnRButtonDown(UINT, CPoint point) {
  SetFocus();
  const int row = RowAt(point);
  if (row < 0) return;
  // The selection is moved before NM_RCLICK goes out, so a parent that asks for it gets the item
  // under the pointer.
  ActivateItem(m_rows[static_cast<size_t>(row)].nItem + 1, TRUE);
  if (GetParent()) Notify(NM_RCLICK);
}

void CQVTree::OnLButtonUp(UINT flags, CPoint point) {
  Repaint();
  CWnd::OnLButtonUp(flags, point);
}

void CQVTree::OnMouseMove(UINT flags, CPoint point) {
  HandleMouseMove(flags, point);
  CWnd::OnMouseMove(flags, point);
}

void CQVTree::HandleMouseMove(UINT flags, CPoint point) {
  if (!(flags & MK_LBUTTON)) TrackHover(flags, point);
}

// ---- Hover tip ----------------------------------------------------------------------------

void CQVTree::RemoveTip() {
  // The destructor calls this after the window is gone: the timers are then skipped, but the
  // fields and the label are still cleared.
  if (m_hWnd) {
    if (m_bTipTimer) KillTimer(kTipTimer);
    if (m_bWatchTimer) KillTimer(kTipWatchTimer);
  }
  m_bTipTimer = FALSE;
  m_bWatchTimer = FALSE;
  m_nHoverRow = -1;
  DestroyTip();
}

void CQVTree::DestroyTip() {
  m_bTipShown = FALSE;
  if (!m_pTip) return;
  if (m_pTip->GetSafeHwnd()) m_pTip->DestroyWindow();
  delete m_pTip;
  m_pTip = nullptr;
  if (m_hWnd) Invalidate(FALSE);
}

CQVTextLabel* CQVTree::NewTipLabel() { return new CQVTextLabel(); }

CQVTextLabel* CQVTree::CreateTipLabel(int x, int y, int height, const CString& text, CWnd* pOwner,
                                      BOOL useTextObject, int marginX, int marginY, BOOL selected) {
  return new CQVTextLabel(x, y, height, text, pOwner, useTextObject, marginX, marginY, selected ? m_crSel : m_crBk,
                          selected ? m_crSelText : m_crText, selected ? m_crBk : m_crSel);
}

void CQVTree::TrackHover(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  int hovered = -1;
  for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
    const QV_TREEROW& row = m_rows[static_cast<size_t>(r)];
    // Only a row whose label did not fit gets a tip, and the last 6 pixels of the client start
    // none.
    if (row.nItem >= 0 && row.bTruncated && row.rcLabel.PtInRect(point) && point.x < client.right - 6) {
      hovered = r;
      break;
    }
  }
  if (hovered < 0) {
    RemoveTip();
    return;
  }
  // Without this return each move inside a row would restart the delay, and a moving mouse would
  // never bring up the tip.
  if (hovered == m_nHoverRow && m_pTip) return;
  RemoveTip();
  // RemoveTip sets m_nHoverRow to -1, so the new row is stored after it.
  m_nHoverRow = hovered;
  const QV_TREEROW& row = m_rows[static_cast<size_t>(hovered)];
  const int index = row.nItem + 1;
  const BOOL selected = row.nItem == m_nSelection;
  CString text = Item(index).pszLabel;
  // Bold like the row, where the text object reads the markup.
  if (m_pText && (selected || InSelectionPath(index))) text = "<B>" + text + "</B>";
  CPoint at = row.rcLabel.TopLeft();
  ClientToScreen(&at);
  m_pTip = CreateTipLabel(at.x, at.y, row.rcLabel.Height() + 2, text, this, m_pText != nullptr, 2, 2, selected);
  if (m_pTip && m_pFont) m_pTip->SetFont(m_pFont);
  SetTimer(kTipTimer, m_nTipDelay, nullptr);
  m_bTipTimer = TRUE;
}

void CQVTree::OnTimer(UINT_PTR id) {
  if (id == kTipTimer) {
    KillTimer(kTipTimer);
    m_bTipTimer = FALSE;
    if (m_pTip && !m_pTip->GetSafeHwnd()) {
      if (m_pTip->CreateLabel()) {
        // Shown without activation so that the keyboard focus stays in the tree.
        m_pTip->ShowWindow(SW_SHOWNOACTIVATE);
        m_bTipShown = TRUE;
        SetTimer(kTipWatchTimer, kTipWatchMs, nullptr);
        m_bWatchTimer = TRUE;
      } else {
        RemoveTip();
      }
    }
    return;
  }
  if (id == kTipWatchTimer) {
    // Once the pointer is off the tree no mouse moves arrive, so the cursor is polled. If the tip
    // has no window its rectangle stays empty and holds no point, and RemoveTip ends the timer.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect tip;
    if (m_pTip && m_pTip->GetSafeHwnd()) m_pTip->GetWindowRect(&tip);
    if (!tip.PtInRect(cursor)) RemoveTip();
    return;
  }
  CWnd::OnTimer(id);
}

// ---- Keyboard -------------------------------------------------------------------------------

void CQVTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_nCount > 0) {
    RemoveTip();
    HandleKey(key);
  }
  CWnd::OnKeyDown(key, repeat, flags);
}

void CQVTree::ScrollKeepingRow(int line) {
  // Set directly and not through MoveFirstLine, which would shift m_nSelectedRow: the selected row
  // stays at its height and gets the item scrolled into it. The rows are rebuilt at once because
  // callers look items up in them.
  m_nFirstLine = line;
  if (m_pScrollBar) m_pScrollBar->ScrollTo(line);
  RebuildRows();
}

// A position counted from 0 equals the index, counted from 1, of the record just before it. The
// walk starts there and climbs to the first displayed ancestor: position 5 starts at index 5,
// which is position 4. Returns 0 when there is none.
int CQVTree::PreviousItem(int position) const {
  if (position <= 0) return 0;
  for (int i = position; IsValid(i); i = Item(i).nParent) {
    if (Item(i).nState & QVTI_DISPLAYED) return i;
    // A parent's index must be below its child's. The walk stops at a record that breaks this, as
    // it could loop for ever.
    if (Item(i).nParent >= i) break;
  }
  return 0;
}

// Follows the order on screen: first child, next sibling, then the next sibling of the nearest
// ancestor that has one. 0 means there is no next item.
int CQVTree::NextItem(int position) const {
  const QV_TREEITEM& item = m_pItems[position];
  if (IsValid(item.nFirstChild) && (Item(item.nFirstChild).nState & QVTI_DISPLAYED)) return item.nFirstChild;
  if (IsValid(item.nNextSibling) && (Item(item.nNextSibling).nState & QVTI_DISPLAYED)) return item.nNextSibling;
  for (int a = item.nParent; IsValid(a); a = Item(a).nParent) {
    if (IsValid(Item(a).nNextSibling)) return Item(a).nNextSibling;
    if (Item(a).nParent >= a) break;
  }
  return 0;
}

void CQVTree::HandleKey(UINT key) {
  if (key == VK_RETURN) {
    Notify(NM_CLICK);
    return;
  }
  if (!m_bRowsMade) return;
  // The Repaint calls below are gathered until this object goes, so one key press needs one paint,
  // whichever return is taken.
  PaintHold hold(*this);
  const auto rowItem = [this](int row) { return row >= 0 && row < m_nRows ? m_rows[static_cast<size_t>(row)].nItem : -1; };
  if (key == VK_PRIOR || key == VK_NEXT) {
    int line = m_nFirstLine;
    if (key == VK_PRIOR && m_nFirstLine > 0) line = std::max(0, m_nFirstLine - m_nRows);
    if (key == VK_NEXT && m_nFirstLine + m_nRows < m_nDisplayed)
      line = std::min(m_nFirstLine + m_nRows, m_nDisplayed - m_nRows);
    if (line == m_nFirstLine) return;
    ScrollKeepingRow(line);
    // Scrolling with the bar can leave m_nSelectedRow outside the view. The inner max keeps the
    // bounds of clamp in order when m_nRows is 0.
    m_nSelectedRow = std::clamp(m_nSelectedRow, 0, std::max(0, m_nRows - 1));
    const int item = rowItem(m_nSelectedRow);
    if (item >= 0) SetSelection(item + 1);
    Repaint();
    return;
  }
  if (!IsValid(m_nSelection + 1)) return;
  const int selected = m_nSelection + 1;
  QV_TREEITEM& item = Item(selected);
  switch (key) {
    case VK_UP:
      if (m_nSelectedRow >= m_nRows) {
        const int previous = PreviousItem(m_nSelection);
        if (!previous) return;
        --m_nSelectedRow;
        SetSelection(previous);
      } else if (m_nSelectedRow == 0 && m_nFirstLine > 0) {
        const int previous = PreviousItem(m_nSelection);
        if (!previous) return;
        ScrollKeepingRow(m_nFirstLine - 1);
        SetSelection(previous);
      } else if (rowItem(m_nSelectedRow - 1) >= 0 && m_nSelection > 0) {
        const int above = rowItem(m_nSelectedRow - 1);
        --m_nSelectedRow;
        SetSelection(above + 1);
      }
      return;
    case VK_DOWN:
      if (m_nSelectedRow == m_nRows - 1) {
        const int next = NextItem(m_nSelection);
        if (!next) return;
        if (m_nFirstLine + m_nRows < m_nDisplayed) ScrollKeepingRow(m_nFirstLine + 1);
        SetSelection(next);
      } else if (rowItem(m_nSelectedRow + 1) >= 0) {
        const int below = rowItem(m_nSelectedRow + 1);
        ++m_nSelectedRow;
        SetSelection(below + 1);
      }
      return;
    case VK_ADD:
      if (!(item.nState & QVTI_HASCHILDREN)) return;
      if (!(item.nState & QVTI_EXPANDED)) {
        ToggleItem(selected);
      } else if (IsValid(item.nFirstChild)) {
        const int child = item.nFirstChild;
        if (m_nSelectedRow + 1 >= m_nRows && m_nFirstLine + m_nRows < m_nDisplayed)
          ScrollKeepingRow(m_nFirstLine + 1);
        else
          ++m_nSelectedRow;
        SetSelection(child);
      }
      return;
    case VK_SUBTRACT:
      if (!(item.nState & QVTI_HASCHILDREN)) return;
      if (item.nState & QVTI_EXPANDED) {
        ToggleItem(selected);
      } else if (IsValid(item.nParent)) {
        const int parent = item.nParent;
        SetSelection(parent);
        const int line = ListedLine(parent - 1);
        if (line >= 0 && line < m_nFirstLine) EnsureVisible(parent);
        // EnsureVisible moves the first line while painting is held, so the rows must be rebuilt
        // before RowOf can find the parent.
        RebuildRows();
        const int row = RowOf(parent - 1);
        if (row >= 0) m_nSelectedRow = row;
        Repaint();
      }
      return;
    default:
      return;
  }
}

// ---- Minimizing, sizing, showing -------------------------------------------------------------

void CQVTree::ToggleMinimized() {
  if (!m_hWnd) return;
  if (!m_bMinimized) {
    GetWindowRect(&m_rcSaved);
    // Set before SetWindowPos, which sends WM_SIZE before it returns; the layout that follows
    // reads this flag.
    m_bMinimized = TRUE;
    SetWindowPos(nullptr, 0, 0, kMinimizedSize, kMinimizedSize, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Notify(static_cast<int>(WM_MINIMIZE_TREE));
  } else {
    const CRect saved = m_rcSaved;
    m_rcSaved.SetRectEmpty();
    m_bMinimized = FALSE;
    SetWindowPos(nullptr, 0, 0, saved.Width(), saved.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Notify(static_cast<int>(WM_MAXIMIZE_TREE));
  }
}

void CQVTree::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type == SIZE_MINIMIZED) return;
  RemoveTip();
  // ToggleMinimized comes through here as an ordinary resize too. Without rows the next paint lays
  // everything out anew.
  FreeRows();
  m_rcClient.SetRectEmpty();
  Invalidate(FALSE);
}

void CQVTree::OnShowWindow(BOOL bShow, UINT status) {
  RemoveTip();
  CWnd::OnShowWindow(bShow, status);
}
