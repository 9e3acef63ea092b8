#pragma once
// CQVArchiveFile: reader of the container files ("QVF" magic) that hold many
// named streams behind a chain of directory blocks of 64-byte entries.
//
// File layout (32-bit values little-endian, signed):
//   0  "QVF"
//   3  first directory block: count n, n entries, next block offset (-1 ends)
// Entry: name (52 bytes, NUL-terminated), data offset, data size, state
// (1 free, 2 written), 3 unused bytes.
//
// A caller opens the container, positions the file on a stream with
// OpenStream, reads the stream's bytes through this same file object (often
// with a CArchive on it) and closes the stream and the container.

#include <cstdint>

#include "mfc/CFile.h"
#include "mfc/CollectionArrays.h"
#include "mfc/CString.h"

// Open flags.
#define QV_ARCHIVE_CREATE 1
#define QV_ARCHIVE_READ 2
#define QV_ARCHIVE_WRITE 4

// Entry states.
#define QV_ARCHIVE_FREE 1
#define QV_ARCHIVE_WRITTEN 2

#define QV_ARCHIVE_NAME_SIZE 52
#define QV_ARCHIVE_ENTRY_SIZE 64

// One directory entry as it lies in the file.
struct QV_ARCHIVE_ENTRY {
  char szName[QV_ARCHIVE_NAME_SIZE];
  int32_t nDataOffset;
  int32_t nDataSize;
  uint8_t nState;
  uint8_t reserved[3];
};
static_assert(sizeof(QV_ARCHIVE_ENTRY) == QV_ARCHIVE_ENTRY_SIZE);

// One directory block in memory: its entries (null for a count of 0), their
// count, and the block's file offset.
struct QV_ARCHIVE_BLOCK {
  QV_ARCHIVE_ENTRY* pEntries = nullptr;
  int nCount = 0;
  int nOffset = 0;
};

class CQVArchiveFile : public CFile {
 public:
  CQVArchiveFile();
  ~CQVArchiveFile() override;
  CQVArchiveFile(const CQVArchiveFile&) = delete;
  CQVArchiveFile& operator=(const CQVArchiveFile&) = delete;

  // Opens path with QV_ARCHIVE_ flags. 1 when the file was opened and,
  // unless created, carries the magic (its directory is then in memory);
  // 0 otherwise. Create without write is refused (0, nothing opened).
  int Open(const char* pszPath, int nFlags);
  // Positions the file on the first byte of the written stream called name
  // (exact bytes) and returns its size; -1 when there is none; 0 when the
  // container was not opened for reading.
  int OpenStream(const char* pszName);
  // The same for a caller that knows the file's length (a file it follows):
  // streams reaching past fileLength are not found, as past the file's end.
  int OpenStream(const char* pszName, uint64_t fileLength);
  // Ends the current stream: its size becomes the bytes read or written
  // since its first byte. FALSE when no stream is current.
  BOOL CloseStream(const char* pszName);
  // Writes the directory back when opened for writing, closes the file and
  // frees the directory.
  void CloseArchive();

  // The result of the last Open that opened the file (0 after CloseArchive).
  int GetOpenResult() const { return m_nOpenResult; }
  int GetFlags() const { return m_nFlags; }
  int GetBlockCount() const { return static_cast<int>(m_arrBlocks.GetSize()); }
  const QV_ARCHIVE_BLOCK* GetBlock(int nIndex) const;
  const QV_ARCHIVE_ENTRY* GetCurrentEntry() const { return m_pCurrentEntry; }
  const CString& GetArchivePath() const { return m_strPath; }

 private:
  void ReadDirectory();
  void FreeBlocks();

  using CFile::Open;  // the container's Open hides CFile's

  int m_nOpenResult;
  int m_nFlags;
  int m_nStreamState;
  CPtrArray m_arrBlocks;  // QV_ARCHIVE_BLOCK*, owned, in file order
  QV_ARCHIVE_ENTRY* m_pCurrentEntry;
  CString m_strPath;
};
