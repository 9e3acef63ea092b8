#pragma once
// CCmdTarget: the base of everything that receives commands. The class
// library has no message maps: a target handles commands by overriding
// OnCmdMsg (and windows their virtual message handlers).

#include "mfc/CObject.h"
#include "mfc/afxmsg.h"

class CCmdUI;

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes one command: nCode is CN_COMMAND (pExtra null), CN_UPDATE_COMMAND_UI
  // (pExtra the CCmdUI), or MAKELONG(notify code, WM_NOTIFY) (pExtra an
  // AFX_NOTIFY). Returns TRUE when handled. With pHandlerInfo non-null an
  // override only answers whether it has a handler (setting
  // pHandlerInfo->pTarget) and must not run it. The base has no handlers.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The wait cursor of the application (counted).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();
};

namespace qv::mfc {
// The counted wait cursor behind CCmdTarget and CWinApp::DoWaitCursor:
// +1 shows IDC_WAIT (remembering the cursor it replaces), -1 restores that
// cursor when the count reaches zero, 0 shows the wait cursor again while
// the count is positive.
void do_wait_cursor(int nCode);
int wait_cursor_count();
}  // namespace qv::mfc
