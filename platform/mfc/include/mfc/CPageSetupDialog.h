#pragma once
// CPageSetupDialog: the page set-up common dialog (paper size and
// orientation) and the printer DC it describes.

#include "dialogs/commdlg.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CPageSetupDialog : public CObject {
 public:
  PAGESETUPDLG m_psd;

  explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* pParentWnd = nullptr);
  // Frees the DEVMODE the dialog made.
  ~CPageSetupDialog() override;

  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal();
  // Paper size in the dialog's units (hundredths of millimetres unless
  // PSD_INTHOUSANDTHSOFINCHES).
  CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
  void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
  // The locked DEVMODE (null before DoModal); valid while the dialog lives.
  LPDEVMODE GetDevMode() const;
  CString GetDeviceName() const;
  // A printer DC with the chosen paper, or null.
  HDC CreatePrinterDC();

 private:
  CWnd* m_pParentWnd;
};
