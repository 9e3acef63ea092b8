// AfxMessageBox and the class library's report of an exception.

#include "dialogs/msgbox.h"
#include "mfc/CException.h"
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"
#include "resource/resource.h"

namespace {

// The class library's own text for an exception that has none.
const char kNoErrorText[] = "Une erreur interne s'est produite. / An internal error occurred.";

HWND box_owner() {
  HWND active = ::GetActiveWindow();
  if (active) return ::GetLastActivePopup(active);
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  // A box of no kind gets the icon its buttons suggest.
  if ((nType & MB_ICONMASK) == 0) {
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        nType |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        nType |= MB_ICONQUESTION;
        break;
      default:
        break;
    }
  }
  const char* caption = AfxGetAppName();
  return ::MessageBoxA(box_owner(), lpszText, caption && *caption ? caption : nullptr, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  CString text;
  if (!text.LoadString(nIDPrompt)) {
    ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  return AfxMessageBox(text, nType);
}

int CException::ReportError(UINT nType, UINT nMessageID) {
  char message[512];
  if (GetErrorMessage(message, sizeof message)) return AfxMessageBox(message, nType);
  CString text;
  if (nMessageID == 0 || !text.LoadString(nMessageID)) text = kNoErrorText;
  return AfxMessageBox(text, nType);
}
