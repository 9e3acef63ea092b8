// CQVOutline: selection, pointer, keyboard and the notification of the
// chosen entry.
#include <algorithm>

#include "navcontrols/CQVOutline.h"
#include "scroll/CQVSkinScrollBar.h"

// The entry's index travels in the code field of the header, where -1 (no selection) arrives as
// 0xFFFFFFFF. The header may live on the stack because SendMessage returns only after the parent
// has handled it.
void CQVOutline::NotifyParent(int index) {
  if (!m_hWnd) return;
  CWnd* parent = GetParent();
  if (!parent || !parent->GetSafeHwnd()) return;
  NMHDR hdr{};
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  hdr.code = static_cast<UINT>(index);
  parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// The key handlers read m_nScrollOffset again straight after this call, so they depend on the
// offset being up to date when it returns.
void CQVOutline::ChangePos(int pos) {
  if (m_pScrollBar) m_pScrollBar->ChangePos(pos);
}

// Takes window coordinates, not scrolled ones. The loop visits every entry so that the old
// highlight is cleared; a miss leaves -1, and a separator becomes the current entry without being
// highlighted.
void CQVOutline::SelectAt(int x, int y) {
  const CPoint point(x, y);
  m_nCurSel = -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    CQVOutlineItem* item = GetItem(i);
    if (Scrolled(item->GetRect()).PtInRect(point)) {
      m_nCurSel = i;
      item->SetHighlight(item->GetKind() != 5);
    } else {
      item->SetHighlight(FALSE);
    }
  }
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// ---- Pointer ----------------------------------------------------------------------------

void CQVOutline::DoMouseMove(UINT, CPoint point) {
  for (int i = 0; i < GetItemCount(); ++i) {
    CQVOutlineItem* item = GetItem(i);
    item->m_bHover = item->GetKind() != 5 && Scrolled(item->GetRect()).PtInRect(point);
  }
  InvalidateRect(&m_rcClient, TRUE);
  UpdateWindow();
}

void CQVOutline::DoLButtonDown(UINT, CPoint) {
  m_bPressed = TRUE;
  SetFocus();
}

void CQVOutline::DoLButtonUp(UINT, CPoint point) {
  // A release counts only if the press also came here, so a drag that began elsewhere selects
  // nothing.
  if (m_bPressed) {
    SelectAt(point.x, point.y);
    // The title (entry 0) and the separators lead nowhere worth a jump.
    if (m_nCurSel > 0 && m_nCurSel < GetItemCount() && GetItem(m_nCurSel)->GetKind() != 5) NotifyParent(m_nCurSel);
  }
  m_bPressed = FALSE;
}

void CQVOutline::DoLButtonDblClk(UINT, CPoint point) {
  SelectAt(point.x, point.y);
  // Unlike a single click, this notifies whatever was hit: the title, a separator, or -1 for empty
  // space.
  NotifyParent(m_nCurSel);
}

// ---- Keyboard ---------------------------------------------------------------------------

void CQVOutline::DoKeyDown(UINT key, UINT repeat, UINT flags) {
  const int count = GetItemCount();
  const BOOL selValid = m_nCurSel >= 0 && m_nCurSel < count;
  switch (key) {
    case VK_RETURN:
      NotifyParent(m_nCurSel);
      return;
    case VK_DOWN:
      for (int i = std::max(m_nCurSel + 1, 0); i < count; ++i) {
        const CQVOutlineItem* item = GetItem(i);
        if (item->GetKind() == 5) continue;
        const CPoint b = item->GetRect().BottomRight();
        // Scrolls just far enough to show the entry's bottom. With bottom 500, visible height 300
        // and offset 100, 400 exceeds 300, so the position becomes 200. The point then selected is
        // at y 299: the right and bottom edges lie outside a rectangle, hence the -1.
        if (b.y - m_nScrollOffset > m_nVisibleHeight) ChangePos(b.y - m_nVisibleHeight);
        SelectAt(b.x - 1, b.y - m_nScrollOffset - 1);
        return;
      }
      return;
    case VK_UP:
      // The selection may name an entry the owner has since deleted.
      for (int i = std::min(m_nCurSel - 1, count - 1); i >= 0; --i) {
        const CQVOutlineItem* item = GetItem(i);
        if (item->GetKind() == 5) continue;
        const CPoint t = item->m_ptPos;
        // Mirrors the downward case using the top edge: top 80 at offset 120 gives -40, so the
        // list scrolls to 80 and the point selected is at y 0.
        if (t.y - m_nScrollOffset < 0) ChangePos(t.y);
        SelectAt(t.x, t.y - m_nScrollOffset);
        return;
      }
      return;
    case VK_PRIOR:
      if (!selValid) return;
      // Puts the selected entry at the bottom of the view, then takes the first entry whose top
      // left corner shows. With bottom 900 and visible height 300 the position asked for is 600.
      ChangePos(GetItem(m_nCurSel)->GetRect().bottom - m_nVisibleHeight);
      for (int i = 0; i < count; ++i) {
        const CQVOutlineItem* item = GetItem(i);
        if (item->GetKind() == 5) continue;
        CPoint t = item->m_ptPos;
        t.Offset(0, -m_nScrollOffset);
        if (!m_rcContent.PtInRect(t)) continue;
        SelectAt(t.x, t.y);
        return;
      }
      return;
    case VK_NEXT:
      if (!selValid) return;
      // Puts the selected entry at the top, then searches from the end for the last one whose
      // bottom right corner shows, so an entry cut off below is passed over.
      ChangePos(GetItem(m_nCurSel)->m_ptPos.y);
      for (int i = count - 1; i >= 0; --i) {
        const CQVOutlineItem* item = GetItem(i);
        if (item->GetKind() == 5) continue;
        CPoint b = item->GetRect().BottomRight();
        b.Offset(-1, -m_nScrollOffset - 1);
        if (!m_rcContent.PtInRect(b)) continue;
        SelectAt(b.x, b.y);
        return;
      }
      return;
    default:
      // Other keys go on to the parent, with the repeat count in the low word and the flags in the
      // high word, as WM_KEYDOWN lays them out.
      if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd())
        parent->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
      return;
  }
}
