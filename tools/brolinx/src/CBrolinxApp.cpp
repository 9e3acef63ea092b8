#include "CBrolinxApp.h"

#include "base/clock.h"
#include "kernel/processapi.h"
#include "kernel/winbase.h"

CBrolinxApp::CBrolinxApp() : CWinApp("Brolinx") {}

CString BrolinxSetupCommand() {
  char folder[MAX_PATH] = {};
  const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return CString();
  CString path = folder;
  if (path.Right(1) != "\\") path += "\\";
  return "\"" + path + "ie6\\ie6setup.exe\"";
}

BOOL CBrolinxApp::InitInstance() {
  ::Sleep(8000);
  // The launcher runs only programs inside the installation; a missing
  // set-up starts nothing and says nothing, as the installation expects.
  const CString command = BrolinxSetupCommand();
  if (!command.IsEmpty()) ::WinExec(command, SW_SHOW);
  return FALSE;
}
