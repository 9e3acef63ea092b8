// The progress panel: painting the bar in skin colours, the cancel button.

#include "scroll/CQVProgressWnd.h"

#include <algorithm>
#include <memory>

#include "scroll/QVCancelPrint.h"
#include "mfc/CPaintDC.h"
#include "skin/CQVSkin.h"

CQVProgressWnd::CQVProgressWnd() = default;

CQVProgressWnd::~CQVProgressWnd() = default;

void CQVProgressWnd::SetTotal(int steps) {
  if (steps != 0) m_nStepWidth = kBarWidth / steps;
}

void CQVProgressWnd::StepIt() {
  ++m_nStepsDone;
  if (m_hWnd) Invalidate(FALSE);
}

void CQVProgressWnd::SetSkin(CQVSkin* skin) {
  m_btnCancel.SetSkin(skin);
  CQVSkinWnd::SetSkin(skin);
}

int CQVProgressWnd::GetFilledWidth() const {
  // More steps than the total (or a negative total) must not draw outside the frame.
  long long filled = static_cast<long long>(m_nStepsDone) * m_nStepWidth;
  return static_cast<int>(std::clamp<long long>(filled, 0, kBarWidth));
}

void CQVProgressWnd::OnCancel() {
  g_bCancelPrint = 1;
  if (m_hWnd) DestroyWindow();
}

BOOL CQVProgressWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
    OnCancel();
    return TRUE;
  }
  return CQVSkinWnd::OnCommand(wParam, lParam);
}

void CQVProgressWnd::OnPaint() {
  CenterWindow(nullptr);
  CPaintDC dc(this);
  // A panel shown before it was given a skin paints in the default skin,
  // read once for the panel's life rather than from disk at every step.
  const CQVSkin* skin = m_pSkin;
  if (!skin) {
    if (!m_pDefaultSkin) m_pDefaultSkin = std::make_unique<CQVSkin>();
    skin = m_pDefaultSkin.get();
  }
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, skin->GetColor(SKIN_BKG_DIALOG_COLOR));
  if (m_bFirstPaint) {
    m_bFirstPaint = FALSE;
    if (m_btnCancel.Create("Annuler", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(200, 90, 270, 110), this,
                           IDCANCEL)) {
      m_btnCancel.SetSkin(m_pSkin);
      m_btnCancel.UpdateSkin(0, "", "", "", "", 0x797979, 0);
    }
  }
  CRect bar(kBarLeft, kBarTop, kBarLeft + kBarWidth, kBarTop + kBarHeight);
  dc.FillSolidRect(&bar, skin->GetColor(SKIN_SELECTED_TEXT_CONTROL_COLOR));
  dc.FillSolidRect(kBarLeft, kBarTop, GetFilledWidth(), kBarHeight, skin->GetColor(SKIN_TEXT_CONTROL_COLOR));
  CRect frame = bar;
  frame.InflateRect(1, 1);
  dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER3_COLOR), skin->GetColor(SKIN_BORDER1_COLOR));
  frame.InflateRect(1, 1);
  dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER4_COLOR), skin->GetColor(SKIN_BORDER2_COLOR));
}
