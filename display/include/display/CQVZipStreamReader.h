#pragma once
// CQVZipStreamReader: a named stream of a storage read whole into memory,
// unpacked by the compression component when it starts with "PK", with a
// loading archive (4096-byte buffer) over the bytes.
//
// The stream is outside data: one larger than kMaxStream is not read.
// When the compression component cannot be created, the message
// "CoCreateInstance fail on CLSID_QVZipUnzip" is shown (always) and the
// reader has no archive.

#include <memory>

#include "base/windef.h"
#include "com/storage.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"
#include "mfc/COleStreamFile.h"

class CQVZipStreamReader {
 public:
  static constexpr DWORD kMaxStream = 64u << 20;

  CQVZipStreamReader() = default;
  ~CQVZipStreamReader();
  CQVZipStreamReader(const CQVZipStreamReader&) = delete;
  CQVZipStreamReader& operator=(const CQVZipStreamReader&) = delete;

  // Reads the stream (a previous one is closed first); TRUE when its bytes
  // are held (and, with bArchive, the archive is over them).
  BOOL Open(LPSTORAGE storage, LPCSTR streamName, BOOL bArchive);
  // The loading archive, or null.
  CArchive* GetArchive() const { return m_pArchive.get(); }
  // The bytes held (unpacked) and their count.
  const BYTE* GetBytes() const { return m_pBytes; }
  DWORD GetSize() const { return m_nSize; }
  // Flushes and deletes the archive, the memory file and the stream, and
  // frees the memory.
  void Close();

 private:
  COleStreamFile m_stream;
  HGLOBAL m_hBlock = nullptr;  // the bytes held (packed or unpacked)
  BYTE* m_pBytes = nullptr;    // m_hBlock locked
  DWORD m_nSize = 0;
  std::unique_ptr<CMemFile> m_pMemFile;
  std::unique_ptr<CArchive> m_pArchive;
};
