#pragma once
// The registry key class of the program and its tools: one open key at a
// time, its values read and written by type, its sub-keys enumerated and
// deleted. Every operation returns TRUE on success; on failure FALSE, with
// the registry's error code in GetLastResult (ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_ACCESS_DENIED, ERROR_INVALID_DATA for a value
// of another type, ERROR_NO_MORE_ITEMS at the end of an enumeration).
//
//   COXRegistry reg;
//   CString gui;
//   if (reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", KEY_READ))
//     reg.GetStringValue("GUI_PATH", gui);

#include <string>
#include <type_traits>
#include <vector>

#include "registry/winreg.h"

class COXRegistry {
 public:
  COXRegistry() = default;
  ~COXRegistry();
  COXRegistry(const COXRegistry&) = delete;
  COXRegistry& operator=(const COXRegistry&) = delete;

  // Opens hRoot\pszSubKey (hRoot a predefined key or an open one; an empty
  // sub-key opens hRoot itself) with the access mask. The key held before
  // is closed first.
  BOOL Open(HKEY hRoot, LPCSTR pszSubKey, REGSAM samDesired = KEY_READ);
  // The same, creating the key and its missing parents; *pbCreated tells
  // whether it was made.
  BOOL Create(HKEY hRoot, LPCSTR pszSubKey, REGSAM samDesired = KEY_ALL_ACCESS, BOOL* pbCreated = NULL);
  void Close();
  BOOL IsOpen() const { return m_hKey != NULL; }
  HKEY GetKey() const { return m_hKey; }

  // A REG_SZ or REG_EXPAND_SZ value (not expanded), up to its first NUL.
  BOOL GetStringValue(LPCSTR pszName, std::string& value);
  // The same into any string type that takes a const char* (CString).
  template <class S>
    requires(!std::is_same_v<S, std::string> && std::is_assignable_v<S&, const char*>)
  BOOL GetStringValue(LPCSTR pszName, S& value) {
    std::string text;
    if (!GetStringValue(pszName, text)) return FALSE;
    value = text.c_str();
    return TRUE;
  }
  // A REG_DWORD value.
  BOOL GetDWORDValue(LPCSTR pszName, DWORD& value);
  // The bytes of a value of any type.
  BOOL GetBinaryValue(LPCSTR pszName, std::vector<BYTE>& value);

  BOOL SetStringValue(LPCSTR pszName, LPCSTR pszValue);  // REG_SZ
  BOOL SetDWORDValue(LPCSTR pszName, DWORD value);
  BOOL SetBinaryValue(LPCSTR pszName, const void* pData, DWORD cbData);  // REG_BINARY
  BOOL DeleteValue(LPCSTR pszName);

  // The name of sub-key number dwIndex, in the registry's order; FALSE with
  // ERROR_NO_MORE_ITEMS past the last one.
  BOOL EnumSubKey(DWORD dwIndex, std::string& name);
  template <class S>
    requires(!std::is_same_v<S, std::string> && std::is_assignable_v<S&, const char*>)
  BOOL EnumSubKey(DWORD dwIndex, S& name) {
    std::string text;
    if (!EnumSubKey(dwIndex, text)) return FALSE;
    name = text.c_str();
    return TRUE;
  }
  // How many sub-keys and values the key has (either pointer may be null).
  BOOL GetCounts(DWORD* pSubKeys, DWORD* pValues);
  // Deletes a sub-key (a path below the open key), with all its sub-keys
  // when bRecursive; without it a key that has sub-keys is refused.
  BOOL DeleteSubKey(LPCSTR pszSubKey, BOOL bRecursive = TRUE);

  // The result code of the last operation.
  LONG GetLastResult() const { return m_lResult; }

 private:
  BOOL Check(LONG result);
  BOOL Query(LPCSTR pszName, DWORD& type, std::vector<BYTE>& data);

  HKEY m_hKey = NULL;
  LONG m_lResult = ERROR_SUCCESS;
};
