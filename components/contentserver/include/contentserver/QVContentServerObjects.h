#pragma once
// The objects of the content-server library, for the programs that link it
// directly (tests, benchmarks, fuzzers) instead of loading the component:
// they behave as the class objects' creations do.

#include "com/objbase.h"

namespace qv::contentserver {

// The process's server (one per process; a new one after Shutdown).
HRESULT CreateContentServer(REFIID riid, void** ppv);
// A new empty result set.
HRESULT CreateResultSet(REFIID riid, void** ppv);

}  // namespace qv::contentserver
