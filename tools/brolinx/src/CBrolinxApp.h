#pragma once
// Brolinx: started by an installation, it waits for the installer to let
// go of the machine, then starts the web browser's set-up program from the
// installation's "ie6" folder. It shows no window.

#include "mfc/CWinApp.h"

class CBrolinxApp : public CWinApp {
 public:
  CBrolinxApp();
  // Waits 8000 ms, starts the set-up, and answers FALSE: the program ends
  // at once, the set-up is not waited for.
  BOOL InitInstance() override;
};

// The set-up's command line: "ie6\ie6setup.exe" under the current folder,
// as an absolute and quoted path, so that no search path can substitute
// another program. Empty when the current folder cannot be read.
CString BrolinxSetupCommand();
