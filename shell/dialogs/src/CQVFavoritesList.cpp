/*
 * Turns a button release into a click notification only if a press was recorded, and in either
 * case clears the press and stops the tip timer.
 */
#include "shell/dialogs/CQVFavoritesList.h"

#include "commctrl/commctrl.h"

void CQVFavoritesList::DoLButtonUp(UINT, CPoint point) {
  if (m_bPressed) {
    HotTrackItem(point.x, point.y, TRUE);
    NotifyParent(NM_CLICK);
  }
  m_bPressed = FALSE;
  StopTipTimer();
}
