/*
 * Shows a slice of a picture and moves it round as a ring. m_nOffset is the picture column at the
 * left edge of the view: the timer, the mouse and a restored state change it, and Paint reads it.
 * Turn starts and stops the timer, and the drag flags decide whether a release counts as a click.
 */
#include "CQVHabPanorama.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/CImage.h"

void CQVHabPanorama::OnItemChanged() {
  m_picture = LoadPicture(MediaFile(Item().strMediaPath));
  m_nOffset = 0;
  CQVHabMedia::OnItemChanged();
  if (Window() && Window()->GetSafeHwnd()) Turn(TRUE);
}

void CQVHabPanorama::OnWindowCreated() {
  CQVHabMedia::OnWindowCreated();
  Turn(TRUE);
}

void CQVHabPanorama::Turn(BOOL on) {
  // Without a picture it never turns. The flag is set even when there is no window;
  // OnWindowCreated calls again to start the timer.
  m_bTurning = on && m_picture != nullptr;
  if (!Window() || !Window()->GetSafeHwnd()) return;
  if (m_bTurning)
    Window()->SetTimer(kPanTimer, kPanMs, nullptr);
  else
    Window()->KillTimer(kPanTimer);
}

void CQVHabPanorama::MoveBy(int dx) {
  if (!m_picture) return;
  const int w = m_picture->GetWidth();
  // The remainder of a negative number is negative in C++, so w is added: offset 2 moved by -5 in
  // a width of 1000 gives -3, then 997.
  m_nOffset = ((m_nOffset + dx) % w + w) % w;
  Redraw();
}

void CQVHabPanorama::OnTimerTick(UINT_PTR id) {
  if (id == kPanTimer) MoveBy(kPanStep);
}

void CQVHabPanorama::OnDrag(CPoint point, BOOL down, BOOL up) {
  if (down) {
    m_ptDrag = point;
    m_bDragged = FALSE;
    m_bHeld = TRUE;
    return;
  }
  // Only a move with the button pressed here turns it.
  if (!m_bHeld) return;
  // The release still runs through the move below, so the last stretch of the drag is not lost.
  if (up) m_bHeld = FALSE;
  const int dx = point.x - m_ptDrag.x;
  if (dx != 0) {
    if (!m_bDragged) Turn(FALSE);
    m_bDragged = TRUE;
    // Negated so that the picture follows the pointer: dragging right brings in columns from the
    // left.
    MoveBy(-dx);
    m_ptDrag = point;
  }
}

void CQVHabPanorama::OnClick(CPoint) {
  // The release that ends a drag also arrives here; the flag keeps it from starting the turning
  // again.
  if (!m_bDragged) Turn(!m_bTurning);
  m_bDragged = FALSE;
}

void CQVHabPanorama::PreferredSize(LONG& width, LONG& height) {
  width = 480;
  height = (m_picture ? std::min(m_picture->GetHeight(), 400) + 20 : 240) + LegendHeight(480);
}

void CQVHabPanorama::Paint(HDC dc, const CRect& rect) {
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  const int legend = DrawLegend(dc, rect.left, rect.top, rect.Width(), rect.bottom, FALSE);
  const int legendTop = std::max<int>(rect.top + rect.Height() / 2, rect.bottom - legend);
  const CRect box(rect.left + 10, rect.top + 10, rect.right - 10, legendTop - 4);
  if (m_picture && box.Width() > 0 && box.Height() > 0) {
    const int pw = m_picture->GetWidth(), ph = m_picture->GetHeight();
    // The picture's height fills the box; the box shows a slice of it, as
    // many times over as the ring needs.
    const double scale = static_cast<double>(box.Height()) / ph;
    // A box of 600 by 200 and a picture of 3000 by 400 give scale 0.5 and a slice of 1200 columns.
    // From offset 2500 that is 500 columns to the right end, then 700 from column 0.
    const int sliceWidth = std::max(1, static_cast<int>(box.Width() / scale));
    int drawn = 0, source = m_nOffset;
    while (drawn < sliceWidth) {
      const int part = std::min(pw - source, sliceWidth - drawn);
      const int x0 = box.left + static_cast<int>(drawn * scale);
      // Both edges come from the running column count, so rounding opens no gap between two
      // pieces.
      const int x1 = box.left + static_cast<int>((drawn + part) * scale);
      StretchPicture(dc, *m_picture, CRect(x0, box.top, x0 + std::max(1, x1 - x0), box.bottom),
                     CRect(source, 0, source + part, ph));
      drawn += part;
      source = 0;
    }
  } else {
    CRect text = box;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColour());
    ::DrawText(dc, Item().strTitle, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DrawLegend(dc, rect.left, legendTop, rect.Width(), rect.bottom, TRUE);
}

CString CQVHabPanorama::SaveState() {
  CString state;
  state.Format("x=%d", m_nOffset);
  return state;
}

HRESULT CQVHabPanorama::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  if (state.Left(2) == "x=") {
    m_nOffset = std::max(0, std::atoi(static_cast<LPCSTR>(state) + 2));
    // Paint needs an offset below the width, or its first piece would have no width or a negative
    // one.
    if (m_picture) m_nOffset %= m_picture->GetWidth();
    Redraw();
  }
  return S_OK;
}
