// Tool-help snapshots of the prefix's processes.

#include "kernel/tlhelp32.h"

#include <cstring>
#include <mutex>

#include "base/handles.h"
#include "base/winerror.h"
#include "kernel/installation.h"
#include "kernel/winbase.h"

namespace {

struct Snapshot : qv::HandleObject {
  std::vector<qv::installation::PrefixProcess> processes;
  size_t next = 0;
  std::mutex m;
};

qv::HandleTable& snapshot_table() {
  static qv::HandleTable t(qv::HandleKind::Snapshot);
  return t;
}

void ensure_closer() {
  static std::once_flag once;
  std::call_once(once, [] {
    qv::register_handle_closer(qv::HandleKind::Snapshot, [](HANDLE h) {
      if (snapshot_table().remove(qv::handle_value(h))) return TRUE;
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    });
  });
}

BOOL entry(HANDLE h, LPPROCESSENTRY32 pe, bool first) {
  auto s = snapshot_table().get_as<Snapshot>(qv::handle_value(h));
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!pe || pe->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::lock_guard lock(s->m);
  if (first) s->next = 0;
  if (s->next >= s->processes.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const auto& p = s->processes[s->next++];
  DWORD size = pe->dwSize;
  std::memset(pe, 0, sizeof *pe);
  pe->dwSize = size;
  pe->cntUsage = 0;
  pe->th32ProcessID = p.pid;
  pe->cntThreads = 1;
  pe->th32ParentProcessID = p.parent;
  pe->pcPriClassBase = 8;
  std::strncpy(pe->szExeFile, p.image.c_str(), MAX_PATH - 1);
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS) || (flags & (TH32CS_SNAPHEAPLIST | TH32CS_SNAPTHREAD | TH32CS_SNAPMODULE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  ensure_closer();
  auto s = std::make_shared<Snapshot>();
  s->processes = qv::installation::processes();
  uint32_t v = snapshot_table().add(s);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return qv::make_handle<HANDLE>(v);
}

BOOL Process32First(HANDLE h, LPPROCESSENTRY32 pe) { return entry(h, pe, true); }
BOOL Process32Next(HANDLE h, LPPROCESSENTRY32 pe) { return entry(h, pe, false); }
