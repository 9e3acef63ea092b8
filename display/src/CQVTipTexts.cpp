/*
 * Keeps the two tip texts of an on/off button and shows the one for the current state in a tooltip
 * window that it owns. Show makes the tooltip only when help bubbles are on and none exists yet;
 * Hide destroys it. State and text changes are stored even while nothing is shown, so the next
 * Show picks them up.
 */
#include "display/CQVTipTexts.h"

#include "basic/CQVToolTip.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"

namespace {

// Help bubbles are on when "InfoBulle" of the options key is not 0.
BOOL HelpBubblesOn() { return qv::shell::ReadMachineDword(QV_KEY_OPTIONS, QV_VAL_INFO_BULLE).value_or(0) != 0; }

}  // namespace

CQVTipTexts::~CQVTipTexts() { Hide(); }

void CQVTipTexts::ShowCurrentText() {
  if (!IsShown()) return;
  m_pToolTip->SetText(m_bOn ? m_strOn : m_strOff);
  m_pToolTip->Invalidate();  // SetText does not repaint
}

void CQVTipTexts::SetState(BOOL bOn) {
  // Any non-zero value becomes TRUE, so a change from 1 to 2 does not count as a new state.
  bOn = bOn ? TRUE : FALSE;
  if (bOn == m_bOn) return;
  m_bOn = bOn;
  ShowCurrentText();
}

BOOL CQVTipTexts::IsShown() { return m_pToolTip && m_pToolTip->GetSafeHwnd(); }

void CQVTipTexts::Show() {
  if (m_pToolTip || !HelpBubblesOn()) return;
  m_pToolTip = new CQVToolTip(0);
  m_pToolTip->Create(m_bOn ? m_strOn : m_strOff);
}

void CQVTipTexts::Hide() {
  if (!m_pToolTip) return;
  if (m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  delete m_pToolTip;
  m_pToolTip = nullptr;
}

void CQVTipTexts::SetTexts(const CString& off, const CString& on) {
  if (off == m_strOff && on == m_strOn) return;
  m_strOff = off;
  m_strOn = on;
  ShowCurrentText();
}
