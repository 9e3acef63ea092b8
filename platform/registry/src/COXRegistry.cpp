#include "registry/COXRegistry.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

COXRegistry::~COXRegistry() { Close(); }

BOOL COXRegistry::Check(LONG result) {
  m_lResult = result;
  return result == ERROR_SUCCESS;
}

BOOL COXRegistry::Open(HKEY hRoot, LPCSTR pszSubKey, REGSAM samDesired) {
  Close();
  return Check(RegOpenKeyExA(hRoot, pszSubKey, 0, samDesired, &m_hKey));
}

BOOL COXRegistry::Create(HKEY hRoot, LPCSTR pszSubKey, REGSAM samDesired, BOOL* pbCreated) {
  Close();
  DWORD disposition = 0;
  BOOL ok = Check(RegCreateKeyExA(hRoot, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, samDesired, nullptr,
                                  &m_hKey, &disposition));
  if (pbCreated) *pbCreated = ok && disposition == REG_CREATED_NEW_KEY;
  return ok;
}

void COXRegistry::Close() {
  if (m_hKey) RegCloseKey(m_hKey);
  m_hKey = NULL;
}

BOOL COXRegistry::Query(LPCSTR pszName, DWORD& type, std::vector<BYTE>& data) {
  if (!m_hKey) return Check(ERROR_INVALID_HANDLE);
  // Most values fit a first guess, read at once rather than after asking
  // their size; a longer one (or one that grew meanwhile, written by another
  // process) is asked for again at the size the registry gave.
  data.resize(std::max<size_t>(data.capacity(), 256));
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(data.size());
    LONG rc = RegQueryValueExA(m_hKey, pszName, nullptr, &type, data.data(), &size);
    if (rc != ERROR_MORE_DATA) {
      data.resize(rc == ERROR_SUCCESS ? size : 0);
      return Check(rc);
    }
    data.resize(size);
  }
  data.clear();
  return Check(ERROR_MORE_DATA);
}

BOOL COXRegistry::GetStringValue(LPCSTR pszName, std::string& value) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(pszName, type, data)) return FALSE;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return Check(ERROR_INVALID_DATA);
  // The stored text need not end with a NUL; it ends at the first one.
  const char* text = reinterpret_cast<const char*>(data.data());
  value.assign(text, data.empty() ? 0 : strnlen(text, data.size()));
  return TRUE;
}

BOOL COXRegistry::GetDWORDValue(LPCSTR pszName, DWORD& value) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(pszName, type, data)) return FALSE;
  if (type != REG_DWORD || data.size() != sizeof(DWORD)) return Check(ERROR_INVALID_DATA);
  value = qv::ByteReader(data.data(), data.size()).u32();
  return TRUE;
}

BOOL COXRegistry::GetBinaryValue(LPCSTR pszName, std::vector<BYTE>& value) {
  DWORD type = 0;
  return Query(pszName, type, value);
}

BOOL COXRegistry::SetStringValue(LPCSTR pszName, LPCSTR pszValue) {
  if (!pszValue) pszValue = "";
  return Check(RegSetValueExA(m_hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                              static_cast<DWORD>(std::strlen(pszValue) + 1)));
}

BOOL COXRegistry::SetDWORDValue(LPCSTR pszName, DWORD value) {
  BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                  static_cast<BYTE>(value >> 24)};
  return Check(RegSetValueExA(m_hKey, pszName, 0, REG_DWORD, data, sizeof data));
}

BOOL COXRegistry::SetBinaryValue(LPCSTR pszName, const void* pData, DWORD cbData) {
  return Check(RegSetValueExA(m_hKey, pszName, 0, REG_BINARY, static_cast<const BYTE*>(pData), cbData));
}

BOOL COXRegistry::DeleteValue(LPCSTR pszName) { return Check(RegDeleteValueA(m_hKey, pszName)); }

BOOL COXRegistry::EnumSubKey(DWORD dwIndex, std::string& name) {
  // Key names have at most 255 characters.
  char buf[256];
  DWORD cch = sizeof buf;
  if (!Check(RegEnumKeyExA(m_hKey, dwIndex, buf, &cch, nullptr, nullptr, nullptr, nullptr))) return FALSE;
  name.assign(buf, cch);
  return TRUE;
}

BOOL COXRegistry::GetCounts(DWORD* pSubKeys, DWORD* pValues) {
  return Check(RegQueryInfoKeyA(m_hKey, nullptr, nullptr, nullptr, pSubKeys, nullptr, nullptr, pValues, nullptr,
                                nullptr, nullptr, nullptr));
}

BOOL COXRegistry::DeleteSubKey(LPCSTR pszSubKey, BOOL bRecursive) {
  if (!pszSubKey || !*pszSubKey) return Check(ERROR_INVALID_PARAMETER);  // never the open key itself
  return Check(bRecursive ? SHDeleteKeyA(m_hKey, pszSubKey) : RegDeleteKeyA(m_hKey, pszSubKey));
}
