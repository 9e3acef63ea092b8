#pragma once
// What the parts of the COM run time tell each other.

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

}  // namespace qv::com::detail
