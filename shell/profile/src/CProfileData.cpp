#include "shell/profile/CProfileData.h"

#include <string>
#include <vector>

#include "kernel/winbase.h"

namespace {

// First read of a value; a value that fills the buffer is read again with
// twice the room.
constexpr DWORD kValueChunk = 512;
// First read of a section.
constexpr DWORD kSectionChunk = 10000;

}  // namespace

CProfileData::CProfileData() = default;

CProfileData::CProfileData(const CProfileData& other) : m_strPath(other.m_strPath) {}

CProfileData::~CProfileData() = default;

CProfileData& CProfileData::operator=(const CProfileData& other) {
  m_strPath = other.m_strPath;
  return *this;
}

void CProfileData::SetFile(LPCSTR pszPath) { m_strPath = pszPath ? pszPath : ""; }

DWORD CProfileData::GetString(LPCSTR pszSection, LPCSTR pszKey, CString& strText) {
  std::vector<char> buffer;
  DWORD count = 0;
  for (DWORD size = kValueChunk;; size *= 2) {
    buffer.assign(size, '\0');
    count = GetPrivateProfileStringA(pszSection, pszKey, "", buffer.data(), size, m_strPath);
    // A value cut by the call fills the buffer but its last byte.
    if (count != size - 1) break;
  }
  strText = CString(buffer.data(), static_cast<int>(count));
  return strText.IsEmpty() ? static_cast<DWORD>(-1) : count;
}

DWORD CProfileData::GetSection(LPCSTR pszSection, CString& strText) {
  std::vector<char> buffer;
  DWORD count = 0;
  for (DWORD size = kSectionChunk;; size *= 2) {
    buffer.assign(size, '\0');
    count = GetPrivateProfileSectionA(pszSection, buffer.data(), size, m_strPath);
    // A cut list ends two bytes before the end of the buffer.
    if (count != size - 2) break;
  }
  // Lines end with NUL; the last one ends the text.
  for (DWORD i = 0; i < count; ++i)
    if (buffer[i] == '\0') buffer[i] = '$';
  if (count > 0 && buffer[count - 1] == '$') buffer[count - 1] = '\0';
  strText = CString(buffer.data());
  return count;
}

int CProfileData::SetSection(LPCSTR pszSection, CString& strText) {
  // Lines apart, empty ones (a trailing "$") dropped, the list ended by a
  // second NUL.
  std::string lines;
  const std::string text(static_cast<LPCSTR>(strText));
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('$', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      lines.append(text, start, end - start);
      lines.push_back('\0');
    }
    start = end + 1;
  }
  lines.push_back('\0');
  const int ok = WritePrivateProfileSectionA(pszSection, lines.data(), m_strPath) ? 1 : 0;
  const size_t first = text.find('$');
  if (first != std::string::npos) strText = strText.Left(static_cast<int>(first));
  return ok;
}

int CProfileData::SetString(LPCSTR pszSection, LPCSTR pszKey, const CString& strText) {
  return WritePrivateProfileStringA(pszSection, pszKey, strText, m_strPath) ? 1 : 0;
}
