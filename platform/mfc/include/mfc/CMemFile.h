#pragma once
// CMemFile: a file in memory. Its buffer grows by nGrowBytes steps (0: it
// cannot grow, and writing past it throws CMemoryException); an attached
// buffer belongs to the caller and must come from malloc when it may grow.

#include "mfc/CFile.h"

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  // The buffer becomes the file; with nGrowBytes 0 its whole size is the
  // file's content, else the file starts empty.
  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Hands the buffer (free it with free()) to the caller and empties the file.
  BYTE* Detach();

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  // Past the end is allowed (a write there fills the gap with zeros);
  // before the start throws CFileException::badSeek.
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override { return m_nPosition; }
  DWORD GetLength() const override { return m_nFileSize; }
  void SetLength(DWORD dwNewLen) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 protected:
  virtual BYTE* Alloc(DWORD nBytes);
  virtual BYTE* Realloc(BYTE* lpMem, DWORD nBytes);
  virtual void Free(BYTE* lpMem);
  virtual void GrowFile(DWORD dwNewLen);

  UINT m_nGrowBytes;
  DWORD m_nPosition = 0;
  DWORD m_nBufferSize = 0;
  DWORD m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  BOOL m_bAutoDelete = TRUE;
};
