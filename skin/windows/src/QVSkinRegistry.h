#pragma once
// Reading the few machine-wide values the message boxes and the media
// locator depend on.

#include <initializer_list>
#include <utility>

#include "base/windef.h"
#include "mfc/CString.h"

namespace qv::skin {

// Opens HKEY_LOCAL_MACHINE\subkey for reading and reads each named string
// value into its CString (empty when missing or not a string). false when
// the key cannot be opened; the strings are then left alone.
bool ReadMachineStrings(LPCSTR subkey, std::initializer_list<std::pair<LPCSTR, CString*>> values);

// A DWORD value of HKEY_LOCAL_MACHINE\subkey; 0 when the key or value is
// missing or not a DWORD.
DWORD ReadMachineDword(LPCSTR subkey, LPCSTR value);

}  // namespace qv::skin
