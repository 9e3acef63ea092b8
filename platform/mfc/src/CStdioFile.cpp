// CStdioFile: a read buffer over CFile and the text-mode line ends.

#include "mfc/CStdioFile.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kBufferSize = 4096;
}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() = default;

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_nPos = m_nEnd = 0;
  m_bText = !(nOpenFlags & typeBinary);
  return CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText | typeBinary), pError);
}

bool CStdioFile::FillBuffer() {
  if (m_buf.empty()) m_buf.resize(kBufferSize);
  m_nPos = 0;
  m_nEnd = 0;
  m_nEnd = CFile::Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
  return m_nEnd > 0;
}

// Gives the unread part of the buffer back to the file, so that the file's
// position is the logical one again.
void CStdioFile::DropReadBuffer() {
  if (m_nEnd > m_nPos) CFile::Seek(-static_cast<LONG>(m_nEnd - m_nPos), current);
  m_nPos = m_nEnd = 0;
}

bool CStdioFile::GetChar(char& ch) {
  if (m_nPos == m_nEnd && !FillBuffer()) return false;
  ch = m_buf[m_nPos++];
  if (m_bText && ch == '\r') {
    if (m_nPos == m_nEnd && !FillBuffer()) return true;  // a lone CR at the end
    if (m_buf[m_nPos] == '\n') {
      ++m_nPos;
      ch = '\n';
    }
  }
  return true;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  auto* out = static_cast<char*>(lpBuf);
  UINT n = 0;
  if (!m_bText) {
    while (n < nCount) {
      if (m_nPos == m_nEnd && !FillBuffer()) break;
      size_t chunk = m_nEnd - m_nPos;
      if (chunk > nCount - n) chunk = nCount - n;
      std::memcpy(out + n, m_buf.data() + m_nPos, chunk);
      m_nPos += chunk;
      n += static_cast<UINT>(chunk);
    }
    return n;
  }
  char ch;
  while (n < nCount && GetChar(ch)) out[n++] = ch;
  return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DropReadBuffer();
  const auto* in = static_cast<const char*>(lpBuf);
  if (!m_bText) {
    CFile::Write(in, nCount);
    return;
  }
  std::string text;
  text.reserve(nCount + nCount / 16 + 2);
  for (UINT i = 0; i < nCount; ++i) {
    if (in[i] == '\n') text += '\r';
    text += in[i];
  }
  CFile::Write(text.data(), static_cast<UINT>(text.size()));
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (lpsz == nullptr) AfxThrowFileException(CFileException::generic, ERROR_INVALID_PARAMETER, m_strFileName);
  Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  if (lpsz == nullptr || nMax == 0) return nullptr;
  UINT n = 0;
  char ch;
  while (n + 1 < nMax && GetChar(ch)) {
    lpsz[n++] = ch;
    if (ch == '\n') break;
  }
  lpsz[n] = '\0';
  return (n == 0 && nMax > 1) ? nullptr : lpsz;
}

BOOL CStdioFile::ReadString(CString& rString) {
  std::string line;
  bool bAny = false;
  char ch;
  while (GetChar(ch)) {
    bAny = true;
    if (ch == '\n') break;
    line += ch;
  }
  rString = CString(line.data(), static_cast<int>(line.size()));
  return bAny;
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
  LONG lAdjusted = lOff;
  if (nFrom == current) lAdjusted -= static_cast<LONG>(m_nEnd - m_nPos);
  LONG lNew = CFile::Seek(lAdjusted, nFrom);
  m_nPos = m_nEnd = 0;
  return lNew;
}

DWORD CStdioFile::GetPosition() const { return CFile::GetPosition() - static_cast<DWORD>(m_nEnd - m_nPos); }

DWORD CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::SetLength(DWORD dwNewLen) {
  DropReadBuffer();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
  if (m_hFile == hFileNull) return;
  DropReadBuffer();
  CFile::Flush();
}

void CStdioFile::Close() {
  m_nPos = m_nEnd = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_nPos = m_nEnd = 0;
  CFile::Abort();
}
