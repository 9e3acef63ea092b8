#include "display/IQVDisplayHost.h"

#include <atomic>

#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"

namespace {

std::atomic<IQVDisplayHost*> g_host{nullptr};

CString ProductPath(LPCSTR name, LPCSTR fallback) {
  CString value = qv::shell::ReadMachineString(QV_KEY_PRODUCT, name);
  if (value.IsEmpty()) return fallback;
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
