/*
 * Holds the panels' single global host pointer, null until set.
 */
#include "panes/IQVPanesHost.h"

namespace {
IQVPanesHost* g_pPanesHost = nullptr;
}  // namespace

void QVSetPanesHost(IQVPanesHost* host) { g_pPanesHost = host; }
IQVPanesHost* QVGetPanesHost() { return g_pPanesHost; }
