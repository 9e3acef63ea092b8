#include "QVSkinRegistry.h"

#include <vector>

#include "registry/winreg.h"

namespace qv::skin {

namespace {

// Longest string value read; the values read here are short codes and paths.
constexpr DWORD kMaxValueBytes = 4096;

CString QueryString(HKEY key, LPCSTR name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return CString();
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return CString();
  if (size > kMaxValueBytes) size = kMaxValueBytes;
  std::vector<char> buffer(size + 1, '\0');
  DWORD got = size;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
  // A value longer than the bound is read up to it.
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return CString();
  if (got > size) got = size;
  // Stop at the first NUL: the stored size may or may not count one.
  size_t length = 0;
  while (length < got && buffer[length] != '\0') ++length;
  return CString(buffer.data(), static_cast<int>(length));
}

}  // namespace

bool ReadMachineStrings(LPCSTR subkey, std::initializer_list<std::pair<LPCSTR, CString*>> values) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  for (const auto& [name, out] : values)
    if (out) *out = QueryString(key, name);
  RegCloseKey(key);
  return true;
}

DWORD ReadMachineDword(LPCSTR subkey, LPCSTR value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0, data = 0, size = sizeof(data);
  LONG rc = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(data) ? data : 0;
}

}  // namespace qv::skin
