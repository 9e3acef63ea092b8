#pragma once
// CFileFind: enumerates the files matching a pattern. FindFile starts the
// search; each FindNextFile makes the next entry current and returns FALSE
// when that entry is the last one (its data is still available).

#include <memory>

#include "mfc/CFile.h"

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind();
  ~CFileFind() override;

  // Null: "*.*" in the current folder.
  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  // Of the current entry (empty or 0 before the first FindNextFile).
  DWORD GetLength() const;
  virtual CString GetFileName() const;
  // The folder of the pattern (full path, no trailing separator) + "\" + name.
  virtual CString GetFilePath() const;
  virtual CString GetFileTitleA() const;
#ifndef GetFileTitle
  CString GetFileTitle() const { return GetFileTitleA(); }
#endif
  virtual CString GetRoot() const { return m_strRoot; }

  BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  BOOL GetLastWriteTime(CTime& refTime) const;
  BOOL GetLastAccessTime(CTime& refTime) const;
  BOOL GetCreationTime(CTime& refTime) const;

  virtual BOOL MatchesMask(DWORD dwMask) const;
  // "." or "..".
  virtual BOOL IsDots() const;
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsCompressed() const { return MatchesMask(FILE_ATTRIBUTE_COMPRESSED); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

 protected:
  std::unique_ptr<WIN32_FIND_DATAA> m_pFoundInfo;
  std::unique_ptr<WIN32_FIND_DATAA> m_pNextInfo;
  HANDLE m_hContext;
  BOOL m_bGotLast;
  CString m_strRoot;
  char m_chDirSeparator;
};
