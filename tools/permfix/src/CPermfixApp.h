#pragma once
// Permfix: puts an installation of the family's products back into a
// working state for users without administrator rights (see
// PermfixRepair.h). With "/go" anywhere on its command line it repairs
// silently ("/go /flashplayer": the Flash keys' rights only); otherwise it
// shows its dialog.

#include "mfc/CWinApp.h"

class CPermfixApp : public CWinApp {
 public:
  CPermfixApp();
  // Runs the repair or the dialog and answers FALSE: the program ends.
  BOOL InitInstance() override;
};
