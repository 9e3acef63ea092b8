#pragma once
// CFile: an unbuffered file over the kernel's file handles, and
// CFileStatus. Failures throw CFileException where MFC throws; Open reports
// them through its optional exception object instead.

#include "kernel/winbase.h"
#include "mfc/CException.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"
#include "mfc/CTime.h"

struct CFileStatus {
  CTime m_ctime;       // creation
  CTime m_mtime;       // last write
  CTime m_atime;       // last access
  LONG m_size = 0;     // low 32 bits of the size
  BYTE m_attribute = 0;
  BYTE m_padding = 0;
  char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = (int)0x8000
  };
  enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  enum : UINT { hFileNull = 0xFFFFFFFFu };

  CFile();
  // Attaches an open handle value; the file does not close it.
  explicit CFile(int hFile);
  // Opens, throwing CFileException on failure.
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  UINT m_hFile;
  operator HFILE() const { return static_cast<HFILE>(m_hFile); }

  // Opens the file; on failure returns FALSE and, when pError is given,
  // fills its cause, OS error and file name.
  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual LONG Seek(LONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
  virtual DWORD GetPosition() const;
  virtual DWORD GetLength() const;
  // Truncates or extends; the position is left at the new length.
  virtual void SetLength(DWORD dwNewLen);
  virtual void Flush();
  virtual void Close();
  // Closes ignoring errors.
  virtual void Abort();

  // The name with its extension, the full path, and the name without its
  // extension.
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual void SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }
  virtual CString GetFileTitleA() const;
#ifndef GetFileTitle
  CString GetFileTitle() const { return GetFileTitleA(); }
#endif
  BOOL GetStatus(CFileStatus& rStatus) const;

  static void PASCAL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
  static void PASCAL Remove(LPCSTR lpszFileName);
  static BOOL PASCAL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
  // Writes a status back: the attributes, and the times that are not 0 and
  // differ from the file's in whole seconds (a time read with GetStatus and
  // written back leaves the file's exact time untouched). Works on folders
  // too. Throws CFileException on failure.
  static void PASCAL SetStatus(LPCSTR lpszFileName, const CFileStatus& status);

 protected:
  HANDLE Handle() const;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};

namespace qv::mfc {
// The full path of a file name (relative names against the current
// folder); the name unchanged when it cannot be made full.
CString full_path(LPCSTR lpszFileName);
// The part after the last '\' or '/' (or ':').
CString file_name_of(LPCSTR lpszPath);
// file_name_of without its extension.
CString file_title_of(LPCSTR lpszPath);
}  // namespace qv::mfc
