/*
 * An edit field that shows a tooltip once the mouse has rested on it and passes some keys to its
 * parent. Mouse moves start a timer, and its tick shows the tip if the cursor is still inside; a
 * key or a click cancels both.
 */
#include "bars/CQVTipEdit.h"

#include "QVBarsCommon.h"
#include "QVBarsTip.h"
#include "user/winuser.h"

using namespace qv::bars;

namespace {
constexpr UINT_PTR kTipTimer = 1;
}  // namespace

CQVTipEdit::CQVTipEdit() : m_pTip(new Tip) {}

CQVTipEdit::~CQVTipEdit() {
  if (m_hWnd) DestroyWindow();
  delete m_pTip;
}

void CQVTipEdit::HideTip() { m_pTip->Hide(); }

void CQVTipEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  KillTimer(kTipTimer);
  HideTip();
  if (nChar == VK_RETURN || nChar == VK_TAB || (nChar >= VK_F1 && nChar <= VK_F5)) {
    // The parent gets the key before the edit does and may destroy the field while handling it.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, nChar, 0);
    if (!m_hWnd) return;  // the parent closed the field
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Without this flag a dialog would take Tab and Enter for itself and OnKeyDown wouldn't see them.
UINT CQVTipEdit::OnGetDlgCode() { return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS; }

void CQVTipEdit::OnMouseMove(UINT nFlags, CPoint point) {
  CRect c;
  GetClientRect(&c);
  if (!c.PtInRect(point)) {
    KillTimer(kTipTimer);
    HideTip();
  }
  // Setting a running timer again restarts it, so the 500 ms count from the last move.
  if (ReadInfoBulle() && !m_strTip.IsEmpty()) SetTimer(kTipTimer, 500, nullptr);
  CEdit::OnMouseMove(nFlags, point);
}

void CQVTipEdit::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTipTimer) {
    CEdit::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kTipTimer);
  if (CursorInClient(m_hWnd)) {
    if (!m_pTip->IsShown() && !m_strTip.IsEmpty()) m_pTip->Show(m_strTip);
  } else {
    HideTip();
  }
}

void CQVTipEdit::OnLButtonDown(UINT nFlags, CPoint point) {
  KillTimer(kTipTimer);
  HideTip();
  CEdit::OnLButtonDown(nFlags, point);
}
