#pragma once
// The module state of the class library: which module (program or library)
// the code running on a thread acts for. Entry points that other modules
// call (a served COM object's methods, exported functions) switch to their
// own module's state for the call:
//   STDMETHODIMP CServed::Method() {
//     AFX_MANAGE_STATE(AfxGetAppModuleState());
//     ...
//   }
// The layer has one module state per module that declares one; the program's
// (the application module state) is the current one of every thread until
// something switches. The OLE object count of AfxOleLockApp lives here.

#include <atomic>

#include "mfc/afxdefs.h"

class CWinApp;

struct AFX_MODULE_STATE {
  explicit AFX_MODULE_STATE(BOOL bDLL = FALSE) : m_bDLL(bDLL) {}
  AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
  AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

  BOOL m_bDLL;
  // The module's instance and resource handles (null: the program's and
  // the resource handle of the resource layer).
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  // Live OLE objects and locks of the module (AfxOleLockApp).
  std::atomic<LONG> m_nObjectCount{0};
  // The user started and controls the application (it does not end when
  // its last OLE object goes).
  std::atomic<BOOL> m_bUserCtrl{TRUE};
  // Ends what AfxOleInit started, when AfxWinMain ends (null: nothing).
  void (*m_pfnOleTerm)() = nullptr;
};

// The state the calling thread acts for now.
AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// The program's own state.
AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
// The state of the module the caller belongs to: the program's, since
// every module linked into the program shares it.
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();
// Makes a state the calling thread's current one (null: the program's);
// returns the previous one.
AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState);

// Switches the thread to a module state for the life of the object and
// back to the previous one after, also when the scope is left by an
// exception.
class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState) : m_pPrevModuleState(AfxSetModuleState(pNewState)) {}
  ~AFX_MAINTAIN_STATE() { AfxSetModuleState(m_pPrevModuleState); }
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _ctlState(p);
