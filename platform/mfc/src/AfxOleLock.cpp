// The application's OLE object count (AfxOleLockApp and AfxOleUnlockApp).

#include "mfc/AfxModuleState.h"
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"
#include "mfc/afxdisp.h"

void AFXAPI AfxOleLockApp() { ++AfxGetModuleState()->m_nObjectCount; }

void AFXAPI AfxOleUnlockApp() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  LONG count = state->m_nObjectCount.load();
  // An unbalanced unlock must not wrap the count below 0.
  while (count > 0 && !state->m_nObjectCount.compare_exchange_weak(count, count - 1)) {
  }
  if (count == 1) AfxOleOnReleaseAllObjects();
}

BOOL AFXAPI AfxOleCanExitApp() { return AfxGetModuleState()->m_nObjectCount.load() == 0; }

void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl) { AfxGetModuleState()->m_bUserCtrl = bUserCtrl; }

BOOL AFXAPI AfxOleGetUserCtrl() { return AfxGetModuleState()->m_bUserCtrl.load(); }

void AFXAPI AfxOleOnReleaseAllObjects() {
  // An application the user controls stays when its objects go.
  if (AfxOleGetUserCtrl()) return;
  // From here on the user's windows decide: no second shutdown.
  AfxOleSetUserCtrl(TRUE);
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (main && main->GetSafeHwnd()) {
    if (main->IsWindowEnabled()) main->DestroyWindow();
    return;
  }
  AfxPostQuitMessage(0);
}
