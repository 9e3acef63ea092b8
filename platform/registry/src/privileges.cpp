// Privileges of the process's token, kept per process.

#include <cstring>
#include <map>
#include <mutex>

#include "base/codepage.h"
#include "base/handles.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "security_internal.h"

namespace {

struct Privilege {
  const char* name;
  DWORD luid;
};
// The numbers Windows gives these privileges.
constexpr Privilege kPrivileges[] = {
    {"SeCreateTokenPrivilege", 2},  {"SeSecurityPrivilege", 8},  {"SeTakeOwnershipPrivilege", 9},
    {"SeBackupPrivilege", 17},      {"SeRestorePrivilege", 18},  {"SeShutdownPrivilege", 19},
    {"SeDebugPrivilege", 20},       {"SeChangeNotifyPrivilege", 23}, {"SeIncreaseQuotaPrivilege", 5},
};
// The one privilege that is enabled from the start, and the one held() grants even when
// ReadOnlyHKLM is non-zero.
constexpr DWORD kChangeNotify = 23;

// Carries no state of its own: all token handles share the one map in enabled(), so a change
// through one handle shows through the others.
struct Token : qv::HandleObject {};

std::mutex g_mutex;
// Maps a LUID to whether it is enabled; an absent LUID counts as disabled. Callers hold g_mutex
// while they use the reference.
std::map<DWORD, bool>& enabled() {
  static std::map<DWORD, bool> m{{kChangeNotify, true}};
  return m;
}

qv::HandleTable& token_table() {
  static qv::HandleTable t(qv::HandleKind::Token);
  return t;
}

// Holding is worked out from the setting at each call and kept apart from enabled(), so the map
// alone does not tell whether a privilege counts.
bool held(DWORD luid) {
  // A user without administrator rights holds only the bypass of traverse
  // checking.
  return luid == kChangeNotify || qv::settings::get_int("ReadOnlyHKLM", 0) == 0;
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  if (!token) return fail(ERROR_INVALID_PARAMETER);
  if (process != GetCurrentProcess()) return fail(ERROR_ACCESS_DENIED);
  // The closer is registered once, before the first token handle goes out. Closing a value the
  // table does not hold fails with ERROR_INVALID_HANDLE.
  static std::once_flag once;
  std::call_once(once, [] {
    qv::register_handle_closer(qv::HandleKind::Token, [](HANDLE h) {
      if (token_table().remove(qv::handle_value(h))) return TRUE;
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    });
  });
  uint32_t v = token_table().add(std::make_shared<Token>());
  if (!v) return fail(ERROR_NOT_ENOUGH_MEMORY);
  *token = qv::make_handle<HANDLE>(v);
  return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  if (!name || !luid) return fail(ERROR_INVALID_PARAMETER);
  // A null or empty system name means this machine; other names are refused.
  if (system && *system) return fail(ERROR_ACCESS_DENIED);
  for (const auto& p : kPrivileges) {
    // Case does not matter: "sebackupprivilege" gives LowPart 17.
    if (qv::cp1252_iequals(p.name, name)) {
      luid->LowPart = p.luid;
      luid->HighPart = 0;
      return TRUE;
    }
  }
  return fail(ERROR_NO_SUCH_PRIVILEGE);
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state, DWORD length,
                           PTOKEN_PRIVILEGES previous, PDWORD return_length) {
  if (!token_table().get(qv::handle_value(token))) return fail(ERROR_INVALID_HANDLE);
  if (!disable_all && !state) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(g_mutex);
  auto& on = enabled();
  // The previous state of what changes.
  std::vector<LUID_AND_ATTRIBUTES> before;
  bool all_assigned = true;
  // Changes go into a copy that is stored only at the end, so an unknown LUID late in the list or
  // a short buffer leaves the current state as it was.
  std::map<DWORD, bool> next = on;
  if (disable_all) {
    for (auto& [luid, value] : next) {
      if (value) before.push_back({{luid, 0}, SE_PRIVILEGE_ENABLED});
      value = false;
    }
  } else {
    for (DWORD i = 0; i < state->PrivilegeCount; ++i) {
      const auto& p = state->Privileges[i];
      bool known = false;
      for (const auto& k : kPrivileges) known = known || (k.luid == p.Luid.LowPart && p.Luid.HighPart == 0);
      if (!known) return fail(ERROR_NO_SUCH_PRIVILEGE);
      // A privilege that is not held is skipped while the rest still apply. The call then returns
      // TRUE with ERROR_NOT_ALL_ASSIGNED, so the return value alone does not show it.
      if (!held(p.Luid.LowPart)) {
        all_assigned = false;
        continue;
      }
      bool want = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      bool was = next[p.Luid.LowPart];
      if (was != want) before.push_back({p.Luid, was ? static_cast<DWORD>(SE_PRIVILEGE_ENABLED) : 0u});
      next[p.Luid.LowPart] = want;
    }
  }
  if (previous) {
    // The count plus one entry for each recorded change: with 12-byte entries, two changes need 4
    // + 2 * 12 = 28 bytes.
    DWORD need = static_cast<DWORD>(sizeof(DWORD) + before.size() * sizeof(LUID_AND_ATTRIBUTES));
    if (return_length) *return_length = need;
    if (length < need) return fail(ERROR_INSUFFICIENT_BUFFER);
    previous->PrivilegeCount = static_cast<DWORD>(before.size());
    for (size_t i = 0; i < before.size(); ++i) previous->Privileges[i] = before[i];
  }
  on = next;
  // Set on full success too, because callers tell the two outcomes apart by the last error.
  SetLastError(all_assigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

bool qv::security::privilege_enabled(const char* name) {
  LUID luid;
  if (!LookupPrivilegeValueA(nullptr, name, &luid)) return false;
  std::lock_guard lock(g_mutex);
  auto it = enabled().find(luid.LowPart);
  // held() is asked again here, since an entry in the map may be enabled while the setting denies
  // it.
  return it != enabled().end() && it->second && held(luid.LowPart);
}
