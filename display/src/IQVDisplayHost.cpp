#include "display/IQVDisplayHost.h"

#include <atomic>

namespace {
std::atomic<IQVDisplayHost*> g_host{nullptr};
}

IQVDisplayHost* GetDisplayHost() { return g_host.load(); }

IQVDisplayHost* SetDisplayHost(IQVDisplayHost* host) { return g_host.exchange(host); }
