#pragma once
// The exception classes and the TRY/CATCH macros. Exceptions are thrown as
// pointers, as MFC does. Handlers written with the macros delete the caught
// exception when the TRY block's scope ends (unless it was re-thrown with
// THROW_LAST); handlers written with C++ catch call e->Delete(). Calling
// e->Delete() inside a macro handler is also safe.

#include "mfc/CObject.h"
#include "mfc/CString.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override;

  // Deletes the exception unless it is a static one (m_bAutoDelete FALSE).
  void Delete();
  // Copies the message (truncated to nMaxError - 1 characters) and returns
  // TRUE; the base class has none and returns FALSE with an empty buffer.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
  // Shows the exception's message in AfxMessageBox (nType 0 = MB_OK); an
  // exception without one shows string nMessageID of the resource module,
  // or the class library's own text when that is 0 or missing. Answers the
  // box's result. (qv_mfc_wnd)
  int ReportError(UINT nType = 0, UINT nMessageID = 0);

  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  explicit CNotSupportedException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  explicit CResourceException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

// Thrown to end an operation after the user has been told why.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  explicit CUserException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  static int PASCAL OsErrorToException(LONG lOsError);
  static int PASCAL ErrnoToException(int nErrno);
  [[noreturn]] static void PASCAL ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);
  [[noreturn]] static void PASCAL ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}

  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowResourceException();
[[noreturn]] void AFXAPI AfxThrowUserException();
[[noreturn]] void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

namespace qv::mfc {

// One TRY block: owns the exception its handler caught, so that the handler
// can end without deleting it, as MFC's macros allow. Links chain per thread
// so that CException::Delete can tell a link that its exception is gone.
class ExceptionLink {
 public:
  ExceptionLink();
  ~ExceptionLink();
  ExceptionLink(const ExceptionLink&) = delete;
  ExceptionLink& operator=(const ExceptionLink&) = delete;

  void Catch(CException* e) { m_pException = e; }
  // THROW_LAST: the exception leaves the block and is not deleted here.
  static void ReleaseInnermost();
  // The exception is being deleted elsewhere: forget it in every link.
  static void Forget(CException* e);

 private:
  ExceptionLink* m_pPrev;
  CException* m_pException = nullptr;
};

// THROW: an exception thrown again from its own handler leaves that
// handler's block with it instead of being deleted there.
template <class E>
[[noreturn]] void throw_exception(E* e) {
  ExceptionLink::Forget(e);
  throw e;
}

}  // namespace qv::mfc

#define TRY                                     \
  {                                             \
    ::qv::mfc::ExceptionLink _afxExceptionLink; \
    try {
#define CATCH(class_name, e)     \
  }                              \
  catch (class_name * e) {       \
    _afxExceptionLink.Catch(e);
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
  }               \
  }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
// Ends a TRY block without handlers: every CException is caught and deleted.
#define END_TRY                     \
  }                                 \
  catch (CException * _afx_e) {     \
    _afxExceptionLink.Catch(_afx_e); \
  }                                 \
  }
#define THROW(e) ::qv::mfc::throw_exception(e)
#define THROW_LAST() (::qv::mfc::ExceptionLink::ReleaseInnermost(), throw)
