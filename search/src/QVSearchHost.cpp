/*
 * Keeps one global search host pointer, null until set, which callers must check.
 */
#include "search/IQVSearchHost.h"

namespace {
IQVSearchHost* g_pSearchHost = nullptr;
}  // namespace

void QVSetSearchHost(IQVSearchHost* host) { g_pSearchHost = host; }
IQVSearchHost* QVGetSearchHost() { return g_pSearchHost; }
