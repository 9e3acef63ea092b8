#pragma once
// What the parts of the COM run time tell each other.

#include "base/windef.h"

namespace qv::com::detail {

// True when the calling thread may use COM: it entered an apartment, or some
// thread of the process entered the multithreaded one.
bool ApartmentReady();
// True when the calling thread is in a single-threaded apartment.
bool InSingleThreadedApartment();
// The calling thread left its apartment: the class objects registered in
// that apartment go (for the multithreaded one, when its last thread left).
void OnThreadUninitialized(bool multithreaded, bool lastMtaThread);
// No thread of the process is in an apartment any more.
void OnProcessUninitialized();
// The class objects of the shell's classes the layer serves itself
// (CLSID_ShellLink); REGDB_E_CLASSNOTREG for any other class.
HRESULT GetShellClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

}  // namespace qv::com::detail
