#pragma once
// Registry helpers for the COM tests.

#include <string>

#include "registry/winreg.h"

namespace qv::com::test {

// Sets a string value under HKEY_CLASSES_ROOT, creating the key.
inline bool SetClassesValue(const std::string& sub, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Reads a string value under HKEY_CLASSES_ROOT; "<missing>" when absent.
inline std::string GetClassesValue(const std::string& sub, const char* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
  char buf[1024];
  DWORD size = sizeof buf;
  DWORD type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || size == 0) return "<missing>";
  return std::string(buf, size - 1);
}

}  // namespace qv::com::test
