// CFileFind over FindFirstFile / FindNextFile.

#include "mfc/CFileFind.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() : m_hContext(nullptr), m_bGotLast(FALSE), m_chDirSeparator('\\') {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  m_pFoundInfo.reset();
  m_pNextInfo.reset();
  if (m_hContext != nullptr && m_hContext != INVALID_HANDLE_VALUE) FindClose(m_hContext);
  m_hContext = nullptr;
  m_bGotLast = FALSE;
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD /*dwUnused*/) {
  Close();
  if (pstrName == nullptr) pstrName = "*.*";
  m_pNextInfo = std::make_unique<WIN32_FIND_DATAA>();
  m_hContext = FindFirstFileA(pstrName, m_pNextInfo.get());
  if (m_hContext == INVALID_HANDLE_VALUE) {
    DWORD dwError = GetLastError();
    m_hContext = nullptr;
    Close();
    SetLastError(dwError);
    return FALSE;
  }
  // The root is the full path of the pattern up to its last separator.
  CString strRoot = qv::mfc::full_path(pstrName);
  int nBack = strRoot.ReverseFind('\\');
  int nFront = strRoot.ReverseFind('/');
  int nCut = nBack > nFront ? nBack : nFront;
  m_strRoot = nCut >= 0 ? strRoot.Left(nCut) : strRoot;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_hContext == nullptr || !m_pNextInfo) return FALSE;
  if (!m_pFoundInfo) m_pFoundInfo = std::make_unique<WIN32_FIND_DATAA>();
  std::swap(m_pFoundInfo, m_pNextInfo);
  m_bGotLast = !::FindNextFile(m_hContext, m_pNextInfo.get());
  if (m_bGotLast) {
    // The current entry stays readable; the next call reports the end.
    m_pNextInfo.reset();
  }
  return !m_bGotLast;
}

DWORD CFileFind::GetLength() const { return m_pFoundInfo ? m_pFoundInfo->nFileSizeLow : 0; }

CString CFileFind::GetFileName() const { return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!m_pFoundInfo) return CString();
  CString strResult = m_strRoot;
  if (strResult.IsEmpty() || (strResult[strResult.GetLength() - 1] != '\\' && strResult[strResult.GetLength() - 1] != '/'))
    strResult += m_chDirSeparator;
  strResult += GetFileName();
  return strResult;
}

CString CFileFind::GetFileTitleA() const { return qv::mfc::file_title_of(GetFileName()); }

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastAccessTime;
  return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftCreationTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  refTime = CTime(m_pFoundInfo->ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  refTime = CTime(m_pFoundInfo->ftLastAccessTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  refTime = CTime(m_pFoundInfo->ftCreationTime);
  return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  return m_pFoundInfo ? (m_pFoundInfo->dwFileAttributes & dwMask) != 0 : FALSE;
}

BOOL CFileFind::IsDots() const {
  if (!m_pFoundInfo || !IsDirectory()) return FALSE;
  const char* n = m_pFoundInfo->cFileName;
  return (n[0] == '.' && n[1] == '\0') || (n[0] == '.' && n[1] == '.' && n[2] == '\0');
}
