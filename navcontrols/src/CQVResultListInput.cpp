// CQVResultList: mouse, keyboard, wheel, the delayed tooltip, the
// notifications to the owner, word highlighting, markup export and printing.
#include <algorithm>

#include "basic/CQVToolTip.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWaitCursor.h"
#include "navcontrols/CQVResultList.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr int kTipMargin = 50;

void SetArrowCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }

}  // namespace

// ---- Tooltip ---------------------------------------------------------------------------------

void CQVResultList::StopTipTimer() {
  if (m_hWnd) KillTimer(kTipTimer);
}

// The window is destroyed before its object is deleted. The null pointer afterwards is what tells
// OnTimer that a new tooltip may be made.
void CQVResultList::CloseToolTip() {
  if (!m_pToolTip) return;
  if (m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  delete m_pToolTip;
  m_pToolTip = nullptr;
}

// Called on each mouse move over an entry that can be hot. Only kind 0 entries whose last drawing
// was cut off get a tip. Setting a timer with the same id restarts it, so the delay counts from
// the last move, and moving to another entry closes the tooltip that was open.
void CQVResultList::ArmToolTip(CQVResultItem* pItem, const CRect& rcItem) {
  if (pItem->GetKind() != 0) return;
  // Emptied first, so an entry that fits cannot show the text of the one before it.
  m_strTip.Empty();
  if (pItem->m_bTruncated) pItem->GetPlainText(m_strTip);
  if (rcItem != m_rcHot) {
    m_rcHot = rcItem;
    StopTipTimer();
    CloseToolTip();
  }
  if (!m_strTip.IsEmpty() && m_hWnd) {
    m_rcTip = rcItem;
    SetTimer(kTipTimer, kTipDelayMs, nullptr);
  }
}

void CQVResultList::OnTimer(UINT_PTR id) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  // With the left button no longer down a remembered press is stale, and a later button release
  // must not count as a click.
  if (!(::GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
    m_bPressed = FALSE;
    Invalidate(TRUE);
  }
  // The pointer may have moved since the timer was set, so its place is checked again. An open
  // tooltip stops the repeating timer from making a second one.
  if (id == kTipTimer && !m_pToolTip && m_rcContent.PtInRect(cursor) && m_rcTip.PtInRect(cursor) &&
      !m_strTip.IsEmpty()) {
    m_pToolTip = new CQVToolTip(TRUE);
    m_pToolTip->SetBkColor(m_pSkin ? m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR) : 0xFFC890);
    m_pToolTip->SetTextColor(m_crText);
    // An entry 300 wide gives a tooltip at most 300 - 50 = 250 wide, with kMinTipWidth as the
    // floor for narrow entries.
    m_pToolTip->SetMaxWidth(std::max(m_rcTip.Width() - kTipMargin, kMinTipWidth));
    // The list as owner: the tooltip keeps inside the list's rectangle.
    if (!m_pToolTip->Create(m_strTip, this)) CloseToolTip();
  }
  CWnd::OnTimer(id);
}

void CQVResultList::OnCaptureChanged(CWnd* pWnd) {
  // Closes the tooltip when the capture goes to another window or to none, but not when the list
  // takes it again itself.
  if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd) CloseToolTip();
  CWnd::OnCaptureChanged(pWnd);
}

// ---- Hit test and selection ---------------------------------------------------------------

BOOL CQVResultList::HotTrackItem(int x, int y, BOOL bSelect) {
  // One walk serves both hovering and selecting: target refers to the member the call is to
  // change, and setting it to -1 makes a miss clear the old value. When selecting, each displayed
  // entry not hit also loses its highlight.
  int& target = bSelect ? m_nCurSel : m_nHotItem;
  const int old = target;
  target = -1;
  const CPoint point(x, y);
  // The group counter is carried from one IsDisplayed call to the next, so the walk has to start
  // at the first entry and skip none.
  int group = -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    CQVResultItem* item = GetItem(i);
    if (!IsDisplayed(item, group)) {
      if (IsPastOpenGroup(group)) break;
      continue;
    }
    const CRect on = ScreenRect(item);
    const BOOL inside = on.PtInRect(point);
    if (inside && (item->GetKind() >= 4 || item->IsSelected()) && m_pToolTip) {
      StopTipTimer();
      CloseToolTip();
    }
    // Only kinds 0 to 2 can become hot or selected; a point on another kind counts as a miss.
    if (inside && item->GetKind() < 3) {
      if (bSelect) {
        item->SetHighlight(TRUE);
        m_nCurSel = i;
      } else {
        ArmToolTip(item, on);
        m_nHotItem = i;
      }
    } else if (bSelect) {
      item->SetHighlight(FALSE);
    }
  }
  if (target != old && m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  // The result tells whether the list has a selection, even when the call only moved the hot
  // entry.
  return m_nCurSel >= 0;
}

// Selects by scrolling the entry into view and then hit testing a point inside it. An index out of
// range and kinds from 4 up are refused, so this call cannot be used to clear the selection.
BOOL CQVResultList::SetCurSel(int index, BOOL bNotify) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  CQVResultItem* item = GetItem(index);
  if (item->GetKind() >= 4) return FALSE;
  // Entries are measured at paint time: measure now when a change is pending,
  // or the hit test below would look at positions not yet known.
  if (m_bNeedLayout && m_hWnd) {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CalcLayout(&dc, client);
    if (m_rcContent.Height() > 0 && m_pScrollBar) LayoutItems(&dc, client);
  }
  const CRect r = item->GetRect();
  // Scrolls just as far as needed. With 200 visible, offset 0 and an entry ending at 300, the list
  // scrolls to 300 - 200 = 100, and the point tested below is at y = 300 - 100 - 1 = 199. The
  // right and bottom edges lie outside a rectangle for PtInRect, hence the -1.
  if (r.bottom - m_nScrollOffset > m_nVisibleHeight)
    ScrollBarTo(r.bottom - m_nVisibleHeight);
  else if (r.top - m_nScrollOffset < 0)
    ScrollBarTo(r.top);
  HotTrackItem(r.right - 1, r.bottom - m_nScrollOffset - 1, TRUE);
  // The hit test passes over kind 3, so the selection is set directly here before the owner is
  // told of it.
  if (bNotify) {
    item->SetHighlight(TRUE);
    m_nCurSel = index;
    NotifyParent(NM_CLICK);
  }
  return TRUE;
}

// ---- Notifications ------------------------------------------------------------------------

void CQVResultList::NotifyParent(int code) {
  if (!m_hWnd) return;
  CWnd* target = m_bNotifyParent ? GetParent() : static_cast<CWnd*>(GetParentFrame());
  if (target && target->GetSafeHwnd()) {
    QV_RESULTLIST_NOTIFY record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<UINT>(code);
    record.nSelection = m_nCurSel;
    record.nReserved = 0;
    // SendMessage returns only when the owner has handled it, so the record may live on the stack.
    // The list must still exist then, as the timer is stopped afterwards.
    target->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
  }
  StopTipTimer();
}

// Passes the notification code of a child on to the frame as WM_POPUPWITHIDL. TRUE with a result
// of 0 marks the notification as handled, so it goes no further.
BOOL CQVResultList::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  CWnd* frame = static_cast<CWnd*>(GetParentFrame());
  if (hdr && frame && frame->GetSafeHwnd() && WM_POPUPWITHIDL != 0)
    frame->SendMessage(WM_POPUPWITHIDL, static_cast<WPARAM>(hdr->code), 0);
  if (pResult) *pResult = 0;
  return TRUE;
}

// ---- Mouse ------------------------------------------------------------------------------------

void CQVResultList::DoMouseMove(UINT, CPoint point) {
  HotTrackItem(point.x, point.y, FALSE);
  CPoint screen = point;
  ClientToScreen(&screen);
  // The second test fails when another window covers the list at this point. While the pointer is
  // over the list the capture is held, so the first move outside still arrives here and runs the
  // clean-up below.
  if (m_rcContent.PtInRect(point) && ::WindowFromPoint(screen) == m_hWnd) {
    if (::GetCapture() != m_hWnd) SetCapture();
    SetArrowCursor();
    return;
  }
  StopTipTimer();
  m_rcHot.SetRectEmpty();
  CloseToolTip();
  // Only our own capture is ours to release.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetArrowCursor();
}

void CQVResultList::DoLButtonDown(UINT, CPoint) {
  StopTipTimer();
  CloseToolTip();
  // A click is a press here followed by a release over a selectable entry; the release does the
  // selecting.
  m_bPressed = TRUE;
  SetFocus();
}

void CQVResultList::DoLButtonUp(UINT, CPoint point) {
  // A release over empty ground clears the selection, so HotTrackItem returns FALSE and no click
  // is reported.
  if (m_bPressed && HotTrackItem(point.x, point.y, TRUE)) NotifyParent(NM_CLICK);
  m_bPressed = FALSE;
}

void CQVResultList::DoLButtonDblClk(UINT, CPoint point) {
  // In an ungrouped list, a double click on a word of a kind 3 entry sends that word to the main
  // window. The word is shown selected while the message is handled.
  if (!m_bGrouped) {
    CDC* dc = GetDC();
    for (int i = 0; i < GetItemCount() && dc; ++i) {
      CQVResultItem* item = GetItem(i);
      const CRect on = ScreenRect(item);
      if (item->GetKind() != 3 || !on.PtInRect(point) || !item->GetEngine()) continue;
      CQVTextEngine* engine = item->GetEngine();
      BSTR word = nullptr;
      int kind = 0, position = 0;
      // The engine works in the entry's own coordinates, so the entry's place on screen is taken
      // off the point.
      const int found = engine->GetObjectAt(dc->GetSafeHdc(), point.x - on.left, point.y - on.top, &word, &kind,
                                            &position);
      if (found == 0 && kind == 3 && word) {
        CWaitCursor wait;
        engine->SetSelectionStart(position);
        // The end is worked out from the word as the engine found it, before the conversion below
        // can change its length. Position 12 and a word of 5 characters select 12 to 17.
        engine->SetSelectionEnd(position + static_cast<int>(SysStringLen(word)));
        RedrawWindow(&on, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The receiver gets the address of this local string, and the call waits for it to finish.
        // The string is freed here afterwards, so the receiver must not keep it, and the entry and
        // its engine must survive the call.
        engine->MarkupToPlainText(&word);
        CWnd* main = AfxGetMainWnd();
        if (main && main->GetSafeHwnd() && WM_DOHYPERTEXT != 0)
          main->SendMessage(WM_DOHYPERTEXT, 0, reinterpret_cast<LPARAM>(&word));
        // -1 takes the selection away again, and the second redraw removes it from the screen.
        engine->SetSelectionStart(-1);
        engine->SetSelectionEnd(-1);
        RedrawWindow(&on, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        SysFreeString(word);
        break;
      }
      SysFreeString(word);
    }
    if (dc) ReleaseDC(dc);
  }
  if (m_bNotifyParent) NotifyParent(NM_DBLCLK);
}

// ---- Keyboard -------------------------------------------------------------------------------

void CQVResultList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  StopTipTimer();
  CloseToolTip();
  CQVScrollList::OnKeyDown(key, repeat, flags);
}

void CQVResultList::DoKeyDown(UINT key, UINT, UINT) {
  const int count = GetItemCount();
  // The hot index can be -1 or out of range, so entries are fetched through it only after this
  // check.
  const BOOL hotValid = m_nHotItem >= 0 && m_nHotItem < count;
  switch (key) {
    case VK_RETURN:
      if (!hotValid) return;
      {
        const CQVResultItem* hot = GetItem(m_nHotItem);
        // The top left corner belongs to the rectangle for PtInRect, so it hits the hot entry. The
        // selection must be made before the owner is notified, because the message carries
        // m_nCurSel.
        HotTrackItem(hot->m_ptPos.x, hot->m_ptPos.y - m_nScrollOffset, TRUE);
      }
      NotifyParent(NM_CLICK);
      return;
    case VK_DOWN:
      // With no hot entry the search starts at 0. Kinds from 4 up are skipped.
      for (int i = std::max(m_nHotItem + 1, 0); i < count; ++i) {
        const CQVResultItem* item = GetItem(i);
        if (item->GetKind() >= 4) continue;
        const CPoint b = item->GetRect().BottomRight();
        // An entry ending at 260 with 200 visible scrolls the list to 60. The hit test then reads
        // the new offset and tests y = 260 - 60 - 1 = 199, the last visible row.
        if (b.y - m_nScrollOffset > m_nVisibleHeight) ScrollBarTo(b.y - m_nVisibleHeight);
        HotTrackItem(b.x - 1, b.y - m_nScrollOffset - 1, FALSE);
        return;
      }
      return;
    case VK_UP:
      // The upper limit guards against a hot index past the end. With no hot entry the start is -2
      // and the key does nothing.
      for (int i = std::min(m_nHotItem - 1, count - 1); i >= 0; --i) {
        const CQVResultItem* item = GetItem(i);
        if (item->GetKind() >= 4) continue;
        const CPoint t = item->m_ptPos;
        if (t.y - m_nScrollOffset < 0) ScrollBarTo(t.y);
        HotTrackItem(t.x, t.y - m_nScrollOffset, FALSE);
        return;
      }
      return;
    case VK_NEXT:
      // Page down brings the hot entry to the top and then makes the last entry whose bottom right
      // corner is in view the hot one. The scroll has to come first, since the loop works with the
      // new offset.
      if (hotValid) ScrollBarTo(GetItem(m_nHotItem)->m_ptPos.y);
      for (int i = count - 1; i >= 0; --i) {
        const CQVResultItem* item = GetItem(i);
        if (item->GetKind() >= 4) continue;
        CPoint b = item->GetRect().BottomRight();
        b.Offset(-1, -m_nScrollOffset - 1);
        if (!m_rcContent.PtInRect(b)) continue;
        HotTrackItem(b.x, b.y, FALSE);
        return;
      }
      return;
    case VK_PRIOR:
      // The reverse of page down: the hot entry goes to the bottom edge, and the first entry whose
      // top left corner is in view becomes hot.
      if (hotValid) ScrollBarTo(GetItem(m_nHotItem)->GetRect().bottom - m_nVisibleHeight);
      for (int i = 0; i < count; ++i) {
        const CQVResultItem* item = GetItem(i);
        if (item->GetKind() >= 4) continue;
        CPoint t = item->m_ptPos;
        t.Offset(0, -m_nScrollOffset);
        if (!m_rcContent.PtInRect(t)) continue;
        HotTrackItem(t.x, t.y, FALSE);
        return;
      }
      return;
    default:
      return;
  }
}

// ---- Word highlighting and markup export -----------------------------------------------------

BOOL CQVResultList::HighlightWord(CString word) {
  if (GetItemCount() == 0) return FALSE;
  BOOL searched = FALSE;
  for (int i = 0; i < GetItemCount(); ++i) {
    // This creates an engine for every entry that has markup, one-line entries included, and marks
    // it as lent. Those lines then draw with their own engine, which carries the highlights,
    // instead of the shared one.
    CQVTextEngine* engine = GetItem(i)->GetEngine();
    if (!engine) continue;
    engine->EnableHighlights(TRUE);
    CDWordArray positions;
    if (CQVTextEngine::FindWordPositions(engine->GetText(), word, &positions) != 0) continue;
    // TRUE means that the search returned 0 for at least one entry; it is not a count of matches.
    searched = TRUE;
    for (INT_PTR p = 0; p < positions.GetSize(); ++p) {
      const int start = static_cast<int>(positions[p]);
      // AddHighlight takes no range of its own, so the selection is set first for each match:
      // position 4 and a word of 3 characters give 4 to 7.
      engine->SetSelectionStart(start);
      engine->SetSelectionEnd(start + word.GetLength());
      engine->AddHighlight(m_crWordHighlight);
    }
  }
  return searched;
}

CString CQVResultList::GetHtmlText() {
  CString html;
  for (int i = 0; i < GetItemCount(); ++i) {
    const CQVResultItem* item = GetItem(i);
    CString markup;
    item->GetPlainText(markup);
    if (item->GetKind() == 1) {
      // In the Symbol font the character B7 is a round bullet, which takes the place of the icon
      // drawn on screen.
      markup = CString("<SPAN STYLE=\"Font-family: Symbol\">\xB7</SPAN> ") + markup;
    } else if (item->GetKind() == 2 || item->GetKind() == 4) {
      // Raises the size that SetText gave these kinds. Replace works on the whole markup, so the
      // same tag inside the entry's own text changes too.
      markup.Replace("<FONT SIZE=3>", "<FONT SIZE=4>");
    }
    html += markup;
    html += "<BR>";
  }
  return html;
}

// ---- Printing -------------------------------------------------------------------------------

void CQVResultList::PreparePrint(int cx, int cy, int* pPageCount, CString markup) {
  // Without a window or device context the call ends with the page count and the old pager
  // untouched.
  if (!m_hWnd) return;
  CDC* dc = GetDC();
  if (!dc) return;
  delete m_pPager;
  m_pPager = nullptr;
  if (!m_pPrintFont) {
    // Made once and kept for later print jobs; the list's destructor deletes it.
    m_pPrintFont = new CFont;
    m_pPrintFont->CreateFont(-14, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 1, 18, "News Gothic MT");
  }
  if (cx > 0 && cy > 0) m_pPager = new CQVHtmlPager(markup, dc, cx, cy, m_pPrintFont);
  // A width or height of zero or less makes no pager and reports 0 pages.
  if (pPageCount) *pPageCount = m_pPager ? m_pPager->GetPageCount() : 0;
  ReleaseDC(dc);
}
