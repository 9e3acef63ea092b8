#pragma once
// CStdioFile: a buffered file with lines. In text mode (the default, or
// typeText) writing turns "\n" into "\r\n" and reading turns "\r\n" into
// "\n", as the Windows run-time does; typeBinary keeps bytes as they are.

#include <vector>

#include "mfc/CFile.h"

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile() = default;
  CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override;
  DWORD GetLength() const override;
  void SetLength(DWORD dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  void WriteString(LPCSTR lpsz);
  // fgets: up to nMax - 1 characters, through the first "\n" (kept); null
  // at the end of the file when nothing was read.
  LPSTR ReadString(LPSTR lpsz, UINT nMax);
  // One line without its "\n"; FALSE at the end of the file when nothing
  // was read.
  BOOL ReadString(CString& rString);

 private:
  // Reads the next byte (text mode: "\r\n" as '\n'); false at the end.
  bool GetChar(char& ch);
  bool FillBuffer();
  void DropReadBuffer();

  bool m_bText = true;
  std::vector<char> m_buf;
  size_t m_nPos = 0;
  size_t m_nEnd = 0;
};
