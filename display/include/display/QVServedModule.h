#pragma once
// The module of the viewer's served COM class (CQVViewerAutomation): its
// object map and its lock count, which holds the application while objects
// live (AfxOleLockApp / AfxOleUnlockApp). The application registers the
// class object at start-up and revokes it at exit.

#include "atl/atlbase.h"

class CQVServedModule : public CComModule {
 public:
  LONG Lock() override;
  LONG Unlock() override;
};

extern CQVServedModule _Module;

// Initialises the module and registers its class object as a local server
// for multiple use: CoCreateInstance with context 7 then finds it in this
// process. Answers the registration's result.
HRESULT RegisterServedObjects();
// Revokes the class object and ends the module.
HRESULT RevokeServedObjects();
