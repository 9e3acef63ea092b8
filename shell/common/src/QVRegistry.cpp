/*
 * Reads strings and DWORDs from HKEY_LOCAL_MACHINE, opening the key for reading anew on each call.
 */
#include "shell/common/QVRegistry.h"

#include "registry/COXRegistry.h"

namespace qv::shell {

bool ReadMachineStrings(LPCSTR subkey, std::initializer_list<std::pair<LPCSTR, CString*>> values) {
  COXRegistry reg;
  // A key that does not open leaves the callers' strings untouched, unlike a value that cannot be
  // read, which empties its string.
  if (!reg.Open(HKEY_LOCAL_MACHINE, subkey, KEY_READ)) return false;
  for (const auto& [name, out] : values) {
    if (!out) continue;
    if (!reg.GetStringValue(name, *out)) out->Empty();
  }
  return true;
}

CString ReadMachineString(LPCSTR subkey, LPCSTR value) {
  CString out;
  ReadMachineStrings(subkey, {{value, &out}});
  return out;
}

std::optional<DWORD> ReadMachineDword(LPCSTR subkey, LPCSTR value) {
  COXRegistry reg;
  DWORD data = 0;
  // A missing key and an unreadable value both give nullopt, so a stored 0 stays distinct from
  // absence.
  if (!reg.Open(HKEY_LOCAL_MACHINE, subkey, KEY_READ) || !reg.GetDWORDValue(value, data)) return std::nullopt;
  return data;
}

}  // namespace qv::shell
