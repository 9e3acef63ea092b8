#pragma once
// OLE on top of COM: OleInitialize enters a single-threaded apartment and
// keeps its own count per thread.

#include "com/objbase.h"
#include "com/ocidl.h"
#include "com/oleauto.h"

HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
// Puts an object into its running state. Objects of this layer are all
// in-process and run once created: S_OK for any object, E_INVALIDARG for
// null.
HRESULT OleRun(LPUNKNOWN pUnknown);
