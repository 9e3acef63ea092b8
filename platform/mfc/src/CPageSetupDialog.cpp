#include "mfc/CPageSetupDialog.h"

#include <cstring>

#include "base/globalmem.h"
#include "mfc/CWinThread.h"

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : m_psd{}, m_pParentWnd(pParentWnd) {
  m_psd.lStructSize = sizeof m_psd;
  m_psd.Flags = dwFlags;
}

CPageSetupDialog::~CPageSetupDialog() {
  if (m_psd.hDevMode) GlobalFree(m_psd.hDevMode);
  if (m_psd.hDevNames) GlobalFree(m_psd.hDevNames);
}

INT_PTR CPageSetupDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_psd.hwndOwner = owner ? owner->m_hWnd : nullptr;
  return ::PageSetupDlgA(&m_psd) ? IDOK : IDCANCEL;
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const {
  if (lpRectMargins) *lpRectMargins = m_psd.rtMargin;
  if (lpRectMinMargins) *lpRectMinMargins = m_psd.rtMinMargin;
}

LPDEVMODE CPageSetupDialog::GetDevMode() const {
  if (!m_psd.hDevMode) return nullptr;
  // Locked for the caller, as the class library does.
  return static_cast<LPDEVMODE>(GlobalLock(m_psd.hDevMode));
}

CString CPageSetupDialog::GetDeviceName() const {
  LPDEVMODE dm = GetDevMode();
  if (!dm) return CString();
  char name[CCHDEVICENAME + 1] = {};
  memcpy(name, dm->dmDeviceName, CCHDEVICENAME);
  return CString(name);
}

HDC CPageSetupDialog::CreatePrinterDC() {
  LPDEVMODE dm = GetDevMode();
  if (!dm) return nullptr;
  return ::CreateDC(nullptr, GetDeviceName(), nullptr, dm);
}
