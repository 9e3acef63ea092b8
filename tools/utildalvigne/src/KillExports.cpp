// The exports that close the family's running products, shut the content
// server down and wait for the word processor and mail client to go.

#include "CCloseAppDlg.h"
#include "WindowClose.h"
#include "com/objbase.h"
#include "interfaces/IQVContentServer.h"
#include "user/winuser.h"
#include "utildalvigne/UtilDalvigneExports.h"

namespace {

int Quit(const char* title) { return utildalvigne::PostToTitle(title, WM_QUIT, 0, 0); }

// Prompts with the string promptId while a window of the class exists:
// false when the user cancels.
bool WaitUntilClosed(const char* windowClass, UINT promptId) {
  while (::FindWindowA(windowClass, nullptr)) {
    CCloseAppDlg prompt(promptId);
    if (prompt.DoModal() != IDOK) return false;
  }
  return true;
}

}  // namespace

extern "C" {

int KillApp(const char* title) { return Quit(title); }

int KillBWC() { return Quit("Volmar de la Gastrelle"); }
int KillQIN() {
  return utildalvigne::PostToTitle("Lookhop QIN", WM_COMMAND, 40014, reinterpret_cast<LPARAM>(::GetForegroundWindow()));
}
int KillRW4() { return Quit("TORVAL -  HISTOIRE GEOGRAPHIE 4EME"); }
int KillJX2003Lookhop() { return Quit("Tindel 2003"); }
int KillJX2004Lookhop() { return Quit("Tindel 2004"); }
int KillVorna4Lookhop() { return Quit("lookhop"); }
int KillVorna5Lookhop() { return Quit("lookhop"); }
int KillJX2003() { return Quit("LE TINDEL ILLUSTR\xC9 2003"); }
int KillJX2004() { return Quit("LE TINDEL ILLUSTR\xC9 2004"); }
int KillZOR2003() { return Quit("Encyclop\xE9" "die Tramonde Dalvigne"); }
int KillZOR2004() { return Quit("Encyclop\xE9" "die Tramonde Dalvigne"); }
int KillTerrava2003() { return Quit("Atlas Tramond Dalvigne"); }
int KillZORSP2003() { return Quit("Enciclopedia Tramondo Dalvigne 2003"); }

void KillQvsrv3() {
  const HRESULT init = ::CoInitialize(nullptr);
  IQVContentServer* server = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer,
                                   reinterpret_cast<void**>(&server))) &&
      server) {
    server->Shutdown();
    server->Release();
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
}

bool QuitteWord() {
  // The mail client first: closing it may close the word processor it uses.
  if (!WaitUntilClosed("rctrl_renwnd32", 3)) return false;
  return WaitUntilClosed("OpusApp", 2);
}

}  // extern "C"
