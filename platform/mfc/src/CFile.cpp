// CFile over the kernel's file handles.

#include "mfc/CFile.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CFile, CObject)

// ---------------------------------------------------------------------------
// Path helpers

CString qv::mfc::full_path(LPCSTR lpszFileName) {
  if (lpszFileName == nullptr || *lpszFileName == '\0') return CString(lpszFileName);
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetFullPathNameA(lpszFileName, static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    if (n == 0) return CString(lpszFileName);
    if (n < buf.size()) return CString(buf.data(), static_cast<int>(n));
    buf.resize(n + 1);
  }
}

CString qv::mfc::file_name_of(LPCSTR lpszPath) {
  if (lpszPath == nullptr) return CString();
  LPCSTR name = lpszPath;
  for (LPCSTR p = lpszPath; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return CString(name);
}

CString qv::mfc::file_title_of(LPCSTR lpszPath) {
  CString name = file_name_of(lpszPath);
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

// ---------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(int hFile) : m_hFile(static_cast<UINT>(hFile)), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

HANDLE CFile::Handle() const {
  return m_hFile == hFileNull ? INVALID_HANDLE_VALUE : qv::make_handle<HANDLE>(m_hFile);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pException) {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName = qv::mfc::full_path(lpszFileName);

  auto fail = [&](DWORD dwError) {
    if (pException != nullptr) {
      pException->m_lOsError = static_cast<LONG>(dwError);
      pException->m_cause = CFileException::OsErrorToException(static_cast<LONG>(dwError));
      pException->m_strFileName = lpszFileName;
    }
    return FALSE;
  };
  if (lpszFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);

  DWORD dwAccess;
  switch (nOpenFlags & 3) {
    case modeRead:
      dwAccess = GENERIC_READ;
      break;
    case modeWrite:
      dwAccess = GENERIC_WRITE;
      break;
    case modeReadWrite:
      dwAccess = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
  // Compatibility mode is exclusive, as MFC maps it.
  DWORD dwShareMode;
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
      dwShareMode = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      dwShareMode = FILE_SHARE_WRITE;
      break;
    case shareDenyNone:
      dwShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:
      dwShareMode = 0;
      break;
  }
  DWORD dwCreateFlag;
  if (nOpenFlags & modeCreate)
    dwCreateFlag = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  else
    dwCreateFlag = OPEN_EXISTING;

  HANDLE hFile = CreateFileA(lpszFileName, dwAccess, dwShareMode, nullptr, dwCreateFlag, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return fail(GetLastError());
  m_hFile = qv::handle_value(hFile);
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD dwRead = 0;
  if (!ReadFile(Handle(), lpBuf, nCount, &dwRead, nullptr))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD nWritten = 0;
  if (!WriteFile(Handle(), lpBuf, nCount, &nWritten, nullptr))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  if (nWritten != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
  if (nFrom > end) AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
  DWORD dwNew = SetFilePointer(Handle(), lOff, nullptr, nFrom);
  if (dwNew == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<LONG>(dwNew);
}

DWORD CFile::GetPosition() const {
  DWORD dwPos = SetFilePointer(Handle(), 0, nullptr, FILE_CURRENT);
  if (dwPos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return dwPos;
}

DWORD CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(), &size)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<DWORD>(size.QuadPart);
}

void CFile::SetLength(DWORD dwNewLen) {
  Seek(static_cast<LONG>(dwNewLen), begin);
  if (!SetEndOfFile(Handle())) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(Handle())) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close() {
  BOOL bError = FALSE;
  DWORD dwError = NO_ERROR;
  CString strName = m_strFileName;
  if (m_hFile != hFileNull) {
    bError = !CloseHandle(Handle());
    if (bError) dwError = GetLastError();
  }
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (bError) CFileException::ThrowOsError(static_cast<LONG>(dwError), strName);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) {
    CloseHandle(Handle());
    m_hFile = hFileNull;
  }
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const { return qv::mfc::file_name_of(GetFilePath()); }

CString CFile::GetFileTitleA() const { return qv::mfc::file_title_of(GetFilePath()); }

namespace {

void fill_status_times(CFileStatus& rStatus, const FILETIME& ftCreate, const FILETIME& ftAccess,
                       const FILETIME& ftModify) {
  rStatus.m_ctime = CTime(ftCreate);
  rStatus.m_atime = CTime(ftAccess);
  rStatus.m_mtime = CTime(ftModify);
  if (rStatus.m_ctime.GetTime() == 0) rStatus.m_ctime = rStatus.m_mtime;
  if (rStatus.m_atime.GetTime() == 0) rStatus.m_atime = rStatus.m_mtime;
}

void copy_name(char (&dst)[MAX_PATH], LPCSTR src) {
  size_t n = src ? std::strlen(src) : 0;
  if (n >= MAX_PATH) n = MAX_PATH - 1;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  copy_name(rStatus.m_szFullName, m_strFileName);
  if (m_hFile == hFileNull) return TRUE;
  FILETIME ftCreate, ftAccess, ftModify;
  if (!GetFileTime(Handle(), &ftCreate, &ftAccess, &ftModify)) return FALSE;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(), &size)) return FALSE;
  rStatus.m_size = static_cast<LONG>(static_cast<DWORD>(size.QuadPart));
  DWORD dwAttribute = m_strFileName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(m_strFileName);
  rStatus.m_attribute =
      dwAttribute == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(dwAttribute & ~FILE_ATTRIBUTE_NORMAL);
  fill_status_times(rStatus, ftCreate, ftAccess, ftModify);
  return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  rStatus = CFileStatus();
  if (lpszFileName == nullptr || *lpszFileName == '\0') return FALSE;
  copy_name(rStatus.m_szFullName, qv::mfc::full_path(lpszFileName));
  WIN32_FIND_DATAA findFileData;
  HANDLE hFind = FindFirstFileA(lpszFileName, &findFileData);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(hFind);
  rStatus.m_attribute = static_cast<BYTE>(findFileData.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  rStatus.m_size = static_cast<LONG>(findFileData.nFileSizeLow);
  fill_status_times(rStatus, findFileData.ftCreationTime, findFileData.ftLastAccessTime,
                    findFileData.ftLastWriteTime);
  return TRUE;
}

void PASCAL CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status) {
  CFileStatus now;
  if (!GetStatus(lpszFileName, now)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
  auto changed = [](const CTime& wanted, const CTime& current) {
    return wanted.GetTime() != 0 && wanted.GetTime() != current.GetTime();
  };
  const bool times = changed(status.m_ctime, now.m_ctime) || changed(status.m_atime, now.m_atime) ||
                     changed(status.m_mtime, now.m_mtime);
  if (times) {
    // A read-only file's times cannot be written: its attributes go first.
    if ((now.m_attribute & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(lpszFileName, now.m_attribute & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    HANDLE h = CreateFileA(lpszFileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    auto filetime = [](const CTime& t) {
      ULONGLONG v = (static_cast<ULONGLONG>(t.GetTime()) + 11644473600ull) * 10000000ull;
      return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
    };
    FILETIME c = filetime(status.m_ctime), a = filetime(status.m_atime), m = filetime(status.m_mtime);
    BOOL ok = SetFileTime(h, status.m_ctime.GetTime() ? &c : nullptr, status.m_atime.GetTime() ? &a : nullptr,
                          status.m_mtime.GetTime() ? &m : nullptr);
    DWORD error = GetLastError();
    CloseHandle(h);
    if (!ok) CFileException::ThrowOsError(static_cast<LONG>(error), lpszFileName);
  }
  DWORD attributes = status.m_attribute & ~FILE_ATTRIBUTE_DIRECTORY;
  if (!SetFileAttributesA(lpszFileName, attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!MoveFileA(lpszOldName, lpszNewName))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFileA(lpszFileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
