/*
 * Chooses by the command line between the dialog, the whole silent repair and the Flash keys
 * alone, inside one CoInitialize and CoUninitialize pair that the COM calls of the repair steps
 * need.
 */
#include "CPermfixApp.h"

#include "CPermfixDlg.h"
#include "PermfixRepair.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "registry/winreg.h"

CPermfixApp::CPermfixApp() : CWinApp("Permfix") {}

BOOL CPermfixApp::InitInstance() {
  Enable3dControlsStatic();
  ::CoInitialize(nullptr);
  CPermfixDlg dialog;
  m_pMainWnd = &dialog;
  CString line = m_lpCmdLine ? m_lpCmdLine : "";
  line.MakeLower();
  // A switch counts wherever it stands on the command line.
  const bool silent = line.Find("/go") >= 0;
  // Without "/go" the dialog is shown even if "/flashplayer" is given.
  const bool flashOnly = silent && line.Find("/flashplayer") >= 0;
  HKEY key = nullptr;
  // The key is opened only to test for full access under HKLM; without it a silent run ends with
  // no message.
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    if (!silent) {
      CString text;
      text.LoadString(102);
      ::MessageBoxA(nullptr, text, m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
    }
  } else {
    ::RegCloseKey(key);
    if (!silent)
      dialog.DoModal();
    else if (flashOnly)
      SetFlashKeysAccess();
    else
      RepairAccessRights(nullptr);
  }
  m_pMainWnd = nullptr;
  ::CoUninitialize();
  return FALSE;
}
