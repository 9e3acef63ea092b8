#include "display/CQVTipTexts.h"

#include "basic/CQVToolTip.h"
#include "registry/winreg.h"
#include "shell/QVConstants.h"

namespace {

// Help bubbles are on when "InfoBulle" of the options key is not 0.
BOOL HelpBubblesOn() {
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG rc = ::RegQueryValueEx(key, QV_VAL_INFO_BULLE, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

}  // namespace

CQVTipTexts::~CQVTipTexts() { Hide(); }

void CQVTipTexts::ShowCurrentText() {
  if (!IsShown()) return;
  m_pToolTip->SetText(m_bOn ? m_strOn : m_strOff);
  m_pToolTip->Invalidate();  // SetText does not repaint
}

void CQVTipTexts::SetState(BOOL bOn) {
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
