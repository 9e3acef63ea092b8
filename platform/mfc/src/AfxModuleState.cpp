// Module states: the program's, and the one each thread acts for.

#include "mfc/AfxModuleState.h"

namespace {

AFX_MODULE_STATE& app_state() {
  // Never destroyed: served objects may be released after static destructors.
  static AFX_MODULE_STATE* state = new AFX_MODULE_STATE(FALSE);
  return *state;
}

thread_local AFX_MODULE_STATE* t_current = nullptr;

}  // namespace

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState() { return &app_state(); }

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() { return &app_state(); }

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() { return t_current ? t_current : &app_state(); }

AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState) {
  AFX_MODULE_STATE* previous = AfxGetModuleState();
  t_current = pNewState;
  return previous;
}
