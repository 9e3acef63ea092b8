#pragma once
// OLE on top of COM: OleInitialize enters a single-threaded apartment and
// keeps its own count per thread.

#include "com/objbase.h"
#include "com/ocidl.h"
#include "com/oleauto.h"

HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
