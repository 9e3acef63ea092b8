// CMemFile: a file in a malloc'ed, growing buffer.

#include "mfc/CMemFile.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
  if (m_lpBuffer != nullptr) Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  if (m_lpBuffer != nullptr) Close();
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = lpBuffer ? nBufferSize : 0;
  m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* lpBuffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return lpBuffer;
}

BOOL CMemFile::Open(LPCSTR, UINT, CFileException* pError) {
  // A memory file has no name to open.
  if (pError) {
    pError->m_cause = CFileException::generic;
    pError->m_lOsError = ERROR_NOT_SUPPORTED;
  }
  return FALSE;
}

BYTE* CMemFile::Alloc(DWORD nBytes) { return static_cast<BYTE*>(std::malloc(nBytes)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, DWORD nBytes) { return static_cast<BYTE*>(std::realloc(lpMem, nBytes)); }

void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

void CMemFile::GrowFile(DWORD dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  // Whole grow steps, at least doubling, so that long runs of small writes
  // stay linear.
  unsigned long long nNew = m_nBufferSize;
  if (nNew < dwNewLen) nNew = dwNewLen;
  if (nNew < 2ull * m_nBufferSize) nNew = 2ull * m_nBufferSize;
  nNew = (nNew + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  if (nNew > 0xFFFFFFFFull) nNew = dwNewLen;
  BYTE* lpNew = m_lpBuffer == nullptr ? Alloc(static_cast<DWORD>(nNew)) : Realloc(m_lpBuffer, static_cast<DWORD>(nNew));
  if (lpNew == nullptr) AfxThrowMemoryException();
  m_lpBuffer = lpNew;
  m_nBufferSize = static_cast<DWORD>(nNew);
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
  UINT nRead = m_nFileSize - m_nPosition;
  if (nRead > nCount) nRead = nCount;
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
  m_nPosition += nRead;
  return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (nCount > 0xFFFFFFFFu - m_nPosition) AfxThrowFileException(CFileException::diskFull);
  DWORD dwEnd = m_nPosition + nCount;
  if (dwEnd > m_nBufferSize) GrowFile(dwEnd);
  // A write past the end leaves no uninitialised gap.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = dwEnd;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
  long long lNewPos;
  switch (nFrom) {
    case begin:
      lNewPos = lOff;
      break;
    case current:
      lNewPos = static_cast<long long>(m_nPosition) + lOff;
      break;
    case end:
      lNewPos = static_cast<long long>(m_nFileSize) + lOff;
      break;
    default:
      AfxThrowFileException(CFileException::badSeek);
  }
  if (lNewPos < 0 || lNewPos > 0x7FFFFFFF) AfxThrowFileException(CFileException::badSeek);
  m_nPosition = static_cast<DWORD>(lNewPos);
  return static_cast<LONG>(m_nPosition);
}

void CMemFile::SetLength(DWORD dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile(dwNewLen);
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
  if (dwNewLen < m_nPosition) m_nPosition = dwNewLen;
  m_nFileSize = dwNewLen;
}

void CMemFile::Close() {
  m_nPosition = 0;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_bAutoDelete = TRUE;  // a buffer grown from now on is the file's own
}
