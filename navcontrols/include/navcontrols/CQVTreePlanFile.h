#pragma once
// CQVTreePlanFile: the reader of plan files (".PLA"), the plans of the
// worlds shown in the tree. Little-endian: a 4-byte entry count, then the
// entries, each three NUL-terminated strings in the system code page: key,
// label and parent key (empty for a top-level entry), in depth-first order.
//
// A plan file is outside data: the count is never trusted beyond what the
// file can hold (three bytes an entry), and the read stops at the last
// complete entry. The whole file is read into one block and cut in place.

#include <cstddef>

#include "base/windef.h"

// One entry: pointers into the reader's block.
struct QV_PLANENTRY {
  const char* pszKey;
  const char* pszLabel;
  const char* pszParent;
};

// Why the last Read gave what it gave.
enum QV_PLANERROR {
  QV_PLAN_OK = 0,
  QV_PLAN_MISSING,     // no such file
  QV_PLAN_UNREADABLE,  // it could not be opened or read whole (or no memory)
  QV_PLAN_NO_COUNT,    // shorter than the 4-byte count
  QV_PLAN_TRUNCATED,   // fewer complete entries than the count says: those were kept
};

class CQVTreePlanFile {
 public:
  CQVTreePlanFile() = default;
  ~CQVTreePlanFile();
  CQVTreePlanFile(const CQVTreePlanFile&) = delete;
  CQVTreePlanFile& operator=(const CQVTreePlanFile&) = delete;

  // Reads and cuts the file. FALSE when it is missing or is not a plan
  // (no count, or it cannot be read); the reader is then empty. A file with
  // fewer complete entries than its count gives those entries (TRUE, error
  // QV_PLAN_TRUNCATED).
  BOOL Read(LPCSTR path);
  // Frees the table and the block.
  void Clear();

  int GetCount() const { return m_nCount; }
  // Null outside 0..count - 1.
  const QV_PLANENTRY* GetEntry(int i) const { return i >= 0 && i < m_nCount ? &m_pEntries[i] : nullptr; }
  // The bytes of the entries' strings (the file from offset 4 on).
  size_t GetTextSize() const { return m_nBlockSize; }
  // The count the file states.
  DWORD GetStatedCount() const { return m_dwStated; }
  QV_PLANERROR GetError() const { return m_error; }

 private:
  // Cuts the block (the file from offset 4 on) into at most the stated
  // count of entries.
  void Cut();

  QV_PLANENTRY* m_pEntries = nullptr;  // owned
  int m_nCount = 0;
  char* m_pBlock = nullptr;  // owned
  size_t m_nBlockSize = 0;
  DWORD m_dwStated = 0;
  QV_PLANERROR m_error = QV_PLAN_OK;
};
