// The exception classes, their messages, the AfxThrow functions and the
// per-thread chain of TRY blocks.

#include "mfc/CException.h"

#include <cerrno>
#include <cstring>

#include "base/winerror.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

thread_local qv::mfc::ExceptionLink* t_linkTop = nullptr;

BOOL copy_message(LPCSTR text, LPSTR lpszError, UINT nMaxError) {
  if (lpszError == nullptr || nMaxError == 0) return FALSE;
  size_t n = std::strlen(text);
  if (n > nMaxError - 1) n = nMaxError - 1;
  std::memcpy(lpszError, text, n);
  lpszError[n] = '\0';
  return TRUE;
}

// "%1" in a message stands for the file name ("An unnamed file" when none).
BOOL file_message(LPCSTR pattern, const CString& fileName, LPSTR lpszError, UINT nMaxError) {
  CString text(pattern);
  text.Replace("%1", fileName.IsEmpty() ? "An unnamed file" : static_cast<LPCSTR>(fileName));
  return copy_message(text, lpszError, nMaxError);
}

}  // namespace

// ---------------------------------------------------------------------------

CException::~CException() { qv::mfc::ExceptionLink::Forget(this); }

void CException::Delete() {
  if (m_bAutoDelete > 0) {
    delete this;
  }
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError) lpszError[0] = '\0';
  return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  return copy_message("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  return copy_message("Unsupported operation was attempted.", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  return copy_message("A required resource was unavailable.", lpszError, nMaxError);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  static const char* const kTexts[] = {
      "%1: no error.",                                   // none
      "An unexpected error occurred while accessing %1.",  // generic
      "%1 was not found.",                               // fileNotFound
      "%1 contains an invalid path.",                    // badPath
      "%1 could not be opened because there are too many open files.",
      "Access to %1 was denied.",                        // accessDenied
      "An invalid file handle was associated with %1.",  // invalidFile
      "%1 could not be removed because it is the current directory.",
      "%1 could not be created because the directory is full.",
      "Seek failed on %1.",                              // badSeek
      "A hardware I/O error was reported while accessing %1.",
      "A sharing violation occurred while accessing %1.",
      "A locking violation occurred while accessing %1.",
      "Disk full while accessing %1.",                   // diskFull
      "An attempt was made to access %1 past its end.",  // endOfFile
  };
  int cause = (m_cause >= 0 && m_cause < static_cast<int>(_countof(kTexts))) ? m_cause : generic;
  return file_message(kTexts[cause], m_strFileName, lpszError, nMaxError);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  static const char* const kTexts[] = {
      "%1: no error.",                                          // none
      "An unexpected error occurred while reading %1.",         // generic
      "An attempt was made to write to %1 while reading it.",   // readOnly
      "An unexpected end of file was found while reading %1.",  // endOfFile
      "An attempt was made to read from %1 while writing it.",  // writeOnly
      "%1 has an incorrect format.",                            // badIndex
      "%1 contained an unexpected object.",                     // badClass
      "%1 contains an incorrect schema.",                       // badSchema
  };
  int cause = (m_cause >= 0 && m_cause < static_cast<int>(_countof(kTexts))) ? m_cause : generic;
  return file_message(kTexts[cause], m_strFileName, lpszError, nMaxError);
}

int PASCAL CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case NO_ERROR:
      return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_MOD_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_INVALID_ACCESS:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
      return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_NOT_READY:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE:
      return hardIO;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return generic;
  }
}

int PASCAL CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case EPERM:
    case EACCES:
    case EROFS:
    case EEXIST:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EMFILE:
      return tooManyOpenFiles;
    case ENOENT:
    case ENFILE:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return badPath;
    case ENOSPC:
      return diskFull;
    case EINVAL:
    case EIO:
      return hardIO;
    case EDEADLK:
      return sharingViolation;
    default:
      return generic;
  }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName) {
  AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

// ---------------------------------------------------------------------------

void AFXAPI AfxThrowMemoryException() {
  // Thrown from a static object, as MFC does, so that reporting the lack of
  // memory needs none.
  static CMemoryException s_memoryException(FALSE);
  throw &s_memoryException;
}

void AFXAPI AfxThrowNotSupportedException() {
  static CNotSupportedException s_notSupported(FALSE);
  throw &s_notSupported;
}

void AFXAPI AfxThrowResourceException() {
  static CResourceException s_resource(FALSE);
  throw &s_resource;
}

void AFXAPI AfxThrowUserException() { throw new CUserException; }

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

// ---------------------------------------------------------------------------

qv::mfc::ExceptionLink::ExceptionLink() : m_pPrev(t_linkTop) { t_linkTop = this; }

qv::mfc::ExceptionLink::~ExceptionLink() {
  t_linkTop = m_pPrev;
  if (m_pException != nullptr) {
    CException* e = m_pException;
    m_pException = nullptr;
    e->Delete();
  }
}

void qv::mfc::ExceptionLink::ReleaseInnermost() {
  if (t_linkTop) t_linkTop->m_pException = nullptr;
}

void qv::mfc::ExceptionLink::Forget(CException* e) {
  for (ExceptionLink* p = t_linkTop; p != nullptr; p = p->m_pPrev)
    if (p->m_pException == e) p->m_pException = nullptr;
}
