/*
 * Holds the one display host of the process and the base versions of some host methods. The paths
 * come from the registry, or from a fallback when the value is missing or empty. SetDisplayHost
 * returns the previous host; the pointer is exchanged atomically, but nobody's lifetime is
 * managed.
 */
#include "display/IQVDisplayHost.h"

#include <atomic>

#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

std::atomic<IQVDisplayHost*> g_host{nullptr};

CString ProductPath(LPCSTR name, LPCSTR fallback) {
  COXRegistry reg;
  CString value;
  if (!reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ) || !reg.GetStringValue(name, value) || value.IsEmpty())
    return fallback;
  // "C:\QV" becomes "C:\QV\"; the fallback is returned unchanged.
  if (value.Right(1) != "\\") value += "\\";
  return value;
}

}  // namespace

CString IQVDisplayHost::GetGuiPath() { return ProductPath(QV_VAL_GUI_PATH, QV_DEFAULT_GUI_PATH); }
CString IQVDisplayHost::GetBinPath() { return ProductPath(QV_VAL_BIN_PATH, QV_DEFAULT_BIN_PATH); }
CString IQVDisplayHost::GetRDataPath() { return ProductPath(QV_VAL_RDATA_PATH, QV_DEFAULT_DATA_PATH); }
void IQVDisplayHost::AddHistoryEntry(const CQVDocRef&) {}
void IQVDisplayHost::SetModeBarWorld(int) {}

IQVDisplayHost* GetDisplayHost() { return g_host.load(); }

IQVDisplayHost* SetDisplayHost(IQVDisplayHost* host) { return g_host.exchange(host); }
