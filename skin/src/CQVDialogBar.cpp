#include "skin/CQVDialogBar.h"

CQVDialogBar::CQVDialogBar() = default;

CQVDialogBar::~CQVDialogBar() = default;

BOOL CQVDialogBar::OnEraseBkgnd(CDC* pDC) {
  CWnd* pParent = GetParent();
  if (!pParent || !pDC) return CDialogBar::OnEraseBkgnd(pDC);
  // The parent paints its own background through the bar, shifted so that
  // its pattern lines up with the rest of its client area.
  CPoint origin(0, 0);
  MapWindowPoints(pParent, &origin, 1);
  CPoint old = pDC->OffsetWindowOrg(origin.x, origin.y);
  LRESULT answer = pParent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), 0);
  pDC->SetWindowOrg(old);
  return static_cast<BOOL>(answer);
}

void CQVDialogBar::OnMove(int x, int y) {
  CDialogBar::OnMove(x, y);
  Invalidate(TRUE);
}
