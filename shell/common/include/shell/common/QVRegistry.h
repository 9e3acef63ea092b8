#pragma once
// Reading the installation's settings under HKEY_LOCAL_MACHINE (the keys and
// value names are in "shell/common/QVConstants.h"): each call opens the key for
// reading through the registry's key class (COXRegistry), queries and closes
// it. A missing key or value, or a value of another type, reads as absent.

#include <initializer_list>
#include <optional>
#include <utility>

#include "base/windef.h"
#include "mfc/CString.h"

namespace qv::shell {

// Reads each named string value (REG_SZ or REG_EXPAND_SZ, up to its first
// NUL) of HKEY_LOCAL_MACHINE\subkey into its CString, empty when missing or
// not a string. false when the key cannot be opened; the strings are then
// left alone.
bool ReadMachineStrings(LPCSTR subkey, std::initializer_list<std::pair<LPCSTR, CString*>> values);

// One string value as ReadMachineStrings reads it; empty when absent.
CString ReadMachineString(LPCSTR subkey, LPCSTR value);

// A REG_DWORD value of HKEY_LOCAL_MACHINE\subkey; nullopt when absent.
std::optional<DWORD> ReadMachineDword(LPCSTR subkey, LPCSTR value);

}  // namespace qv::shell
