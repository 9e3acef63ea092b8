/*
 * Serves CQVViewerAutomation objects to clients in other processes, from RegisterServedObjects
 * until RevokeServedObjects. Each module lock also locks the MFC application, so it is not shut
 * down while a client still holds an object.
 */
#include "display/QVServedModule.h"

#include "display/CQVViewerAutomation.h"
#include "mfc/afxdisp.h"
#include "mfc/afxwin.h"

CQVServedModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_QVViewerAutomation, CQVViewerAutomation)
END_OBJECT_MAP()

LONG CQVServedModule::Lock() {
  AfxOleLockApp();
  return CComModule::Lock();
}

LONG CQVServedModule::Unlock() {
  const LONG count = CComModule::Unlock();
  AfxOleUnlockApp();
  return count;
}

HRESULT RegisterServedObjects() {
  HRESULT hr = _Module.Init(ObjectMap, AfxGetInstanceHandle());
  if (FAILED(hr)) return hr;
  hr = _Module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
  // Takes back any class registered before the failure.
  if (FAILED(hr)) _Module.RevokeClassObjects();
  return hr;
}

HRESULT RevokeServedObjects() {
  const HRESULT hr = _Module.RevokeClassObjects();
  _Module.Term();
  return hr;
}
