// CQVMediaBar: the arrow buttons' commands, clicks on thumbnails, the hand
// cursor and the caption tooltip.
#include "basic/CQVTextLabel.h"
#include "panes/CQVMediaBar.h"
#include "resource/resource.h"

namespace {

constexpr int kTipDrop = 25;   // the tooltip opens this far below the pointer

void SetArrowCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }

void SetHandCursor() {
  HCURSOR hand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(CQVMediaBar::kHandCursor));
  // Without the language library the system's hand stands in for it.
  if (!hand) hand = ::LoadCursorA(nullptr, IDC_HAND);
  ::SetCursor(hand);
}

}  // namespace

// The buttons post these commands, so one may arrive after the strip has already reached its end.
// That is why the end tests of UpdateButtons are repeated here.
BOOL CQVMediaBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id != kPrevId && id != kNextId) return CWnd::OnCommand(wParam, lParam);
  // Nothing shows before the first layout or without a slot.
  if (!m_bCleaned || m_nSlots <= 0 || m_arRects.GetSize() != GetItemCount()) return TRUE;
  if (id == kPrevId) {
    if (GetSlotRect(0).PtInRect(m_arRects[0].TopLeft())) return TRUE;
    // Previous moves the items down by one slot, next moves them up by one.
    m_nScrollOffset += kStep;
  } else {
    if (GetSlotRect(m_nSlots - 1).PtInRect(m_arRects[GetItemCount() - 1].TopLeft())) return TRUE;
    m_nScrollOffset -= kStep;
  }
  PlaceItems();
  // Painting at once runs Layout and UpdateButtons, which disable the button when the end is
  // reached. Disabling it also stops the repeat of a button still held down.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return TRUE;
}

void CQVMediaBar::CloseToolTip() {
  if (!m_pTip) return;
  if (m_pTip->GetSafeHwnd()) m_pTip->DestroyWindow();
  delete m_pTip;
  m_pTip = nullptr;
}

void CQVMediaBar::OnLButtonUp(UINT flags, CPoint point) {
  CloseToolTip();
  if (m_bTipTimer) KillTimer(kTipTimer);
  m_bTipTimer = FALSE;
  // Items scrolled out of view keep rectangles above or below the strip. This test stops a click
  // on a cap from reaching one of them.
  if (!StripRect().PtInRect(point)) {
    SetArrowCursor();
  } else {
    for (int k = 0; k < m_arRects.GetSize() && k < GetItemCount(); ++k) {
      if (!m_arRects[k].PtInRect(point)) continue;
      const CQVMediaItem* item = GetItem(k);
      CWnd* parent = GetParent();
      if (!item->m_strCaption.IsEmpty() && item->m_strCaption != " " && parent && parent->GetSafeHwnd()) {
        NMHDR hdr{};
        hdr.hwndFrom = m_hWnd;
        hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        // The code field carries the clicked item's id instead of a notification code. The header
        // can live on the stack because SendMessage returns only after the parent has handled it.
        hdr.code = static_cast<UINT>(item->m_nId);
        parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
      }
      break;
    }
  }
  CWnd::OnLButtonUp(flags, point);
}

void CQVMediaBar::OnMouseMove(UINT flags, CPoint point) {
  // A tooltip appearing under the pointer moves nothing.
  if (point != m_ptLastMove && point != m_ptTip) {
    m_bHandCursor = FALSE;
    CloseToolTip();
    if (m_bTipTimer) KillTimer(kTipTimer);
    m_bTipTimer = FALSE;
    // Slots serve as well as items here, since there are never more slots than items.
    for (int k = 0; k < m_nSlots && !m_bHandCursor; ++k) m_bHandCursor = GetSlotRect(k).PtInRect(point);
    if (m_bHandCursor && !m_bTipTimer) {
      // Each real move restarts the delay, so the tooltip opens only once the pointer has rested
      // over a thumbnail.
      SetTimer(kTipTimer, kTipDelayMs, nullptr);
      m_bTipTimer = TRUE;
    }
    if (m_bHandCursor)
      SetHandCursor();
    else
      SetArrowCursor();
  }
  m_ptLastMove = point;
  CWnd::OnMouseMove(flags, point);
}

// Without this the default handling would put the class's arrow back over a thumbnail.
BOOL CQVMediaBar::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
  if (!m_bHandCursor) return CWnd::OnSetCursor(pWnd, hitTest, message);
  SetHandCursor();
  return TRUE;
}

void CQVMediaBar::OnTimer(UINT_PTR id) {
  if (id != kTipTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // One tooltip for each rest of the pointer: the timer must not fire again.
  KillTimer(kTipTimer);
  m_bTipTimer = FALSE;
  CPoint screen;
  ::GetCursorPos(&screen);
  // The label is placed in screen coordinates, while the item rectangles are in client
  // coordinates, so both forms are needed.
  CPoint cursor = screen;
  ScreenToClient(&cursor);
  for (int k = 0; k < m_arRects.GetSize() && k < GetItemCount(); ++k) {
    if (!m_arRects[k].PtInRect(cursor)) continue;
    const CQVMediaItem* item = GetItem(k);
    if (item->m_strCaption.IsEmpty()) break;
    CloseToolTip();
    m_pTip = new CQVTextLabel(screen.x, screen.y + kTipDrop, 10, item->m_strCaption, this, TRUE, 2, 2,
                              GetOwnSkin().GetColor(SKIN_BKG_CONTROL_COLOR), GetOwnSkin().GetColor(SKIN_TEXT_CONTROL_COLOR), RGB(0, 0, 0));
    m_pTip->SetFont(&m_font);
    if (m_pTip->CreateLabel()) {
      m_pTip->ShowWindow(SW_SHOWNOACTIVATE);
      // Kept in client coordinates for OnMouseMove, which ignores a move reported at this very
      // point and so leaves the new tooltip open.
      m_ptTip = cursor;
    } else {
      CloseToolTip();
    }
    break;
  }
}
