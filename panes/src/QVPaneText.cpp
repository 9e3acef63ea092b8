/*
 * Each formatted text is loaded through LoadText first, so an empty resource returns an empty
 * string before FormatMessage runs. The search host is looked up on each call rather than kept,
 * and without one the status and debug calls do nothing.
 */
#include "QVPaneText.h"

#include "dialogs/msgbox.h"
#include "mfc/CWinApp.h"
#include "search/IQVSearchHost.h"

namespace qv::panes {

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString FormatText(UINT id, const CString& first) {
  const CString format = LoadText(id);
  if (format.IsEmpty()) return CString();
  CString out;
  out.FormatMessage(static_cast<LPCSTR>(format), static_cast<LPCSTR>(first));
  return out;
}

CString FormatText(UINT id, const CString& first, const CString& second) {
  const CString format = LoadText(id);
  if (format.IsEmpty()) return CString();
  CString out;
  out.FormatMessage(static_cast<LPCSTR>(format), static_cast<LPCSTR>(first), static_cast<LPCSTR>(second));
  return out;
}

void SetStatus(UINT code) {
  if (IQVSearchHost* host = QVGetSearchHost()) host->SetStatusCode(code);
}

void DebugMessage(const CString& text) {
  IQVSearchHost* host = QVGetSearchHost();
  if (host && host->IsDebug()) ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK);
}

// With fewer than two "@", second is -1 and the key comes back whole; "TAB@2@page" gives "page"
// and "TAB@2@" gives an empty text.
CString AfterSecondAt(const CString& key) {
  const int first = key.Find('@');
  const int second = first < 0 ? -1 : key.Find('@', first + 1);
  return second < 0 ? key : key.Mid(second + 1);
}

}  // namespace qv::panes
