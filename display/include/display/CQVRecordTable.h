#pragma once
// CQVRecordTable: a packed table of records, stored through an archive:
//
//   4 bytes   record count n (little-endian)
//   4 bytes   packed size s
//   s bytes   for each record, for each field in definition order: a string
//             field's text with its NUL, a bytes field's m_nLength bytes
//
// After loading, a record is m_nRecordSize bytes: a string field holds, at
// its offset, a pointer (LPCSTR, unaligned: read it with GetString) to its
// text inside the table; a bytes field holds its bytes. A string field's
// slot is a pointer wide, so the record size is the larger of the fields'
// lengths and the end of the last slot: every field stays in its own record.
//
// A stored table is outside data: the counts and sizes are checked in 64
// bits against the limits below and the packed bytes actually read, and
// every string must end inside the packed data; a table breaking any of
// this keeps nothing (the archive has been read past it). A block that
// cannot be allocated shows "Out of memory !!!" in a plain message box.

#include <memory>
#include <string>
#include <vector>

#include "display/CQVFieldDesc.h"
#include "mfc/CArchive.h"
#include "mfc/CObject.h"

class CQVRecordTable : public CObject {
 public:
  // The largest packed data and record block a table may hold.
  static constexpr uint64_t kMaxPacked = 64u << 20;
  static constexpr uint64_t kMaxBlock = 256u << 20;

  // bCopy: after loading, the texts are copied into a string area of their
  // own behind the records (Compact).
  explicit CQVRecordTable(BOOL bCopy = FALSE);
  ~CQVRecordTable() override;
  CQVRecordTable(const CQVRecordTable&) = delete;
  CQVRecordTable& operator=(const CQVRecordTable&) = delete;

  // A field (kind 1 string, 2 bytes). FALSE for another kind, a negative
  // offset or a length out of 0..65535 (1..65535 for bytes), or once loaded.
  BOOL AddField(LONG offset, LONG length, LONG kind);
  // A record to store, one value a field in definition order: a string
  // field's text (up to its first NUL) or a bytes field's bytes (exactly
  // its length). FALSE when the values do not fit the fields, or once loaded.
  BOOL AddRecord(const std::vector<std::string>& values);

  // Stores the records added, or loads a stored table. Loading does nothing
  // when a table is already loaded; a damaged table leaves none (IsLoaded
  // stays FALSE, the count 0).
  void Serialize(CArchive& ar) override;

  BOOL IsLoaded() const { return m_bLoaded; }
  // The stored count once loaded, else the number of records added.
  int GetCount() const;
  // Record i once loaded (m_nRecordSize bytes); null outside 0..n-1.
  const BYTE* GetAt(int i) const;
  // The text of string field number field (in definition order) of record
  // i; null when there is none.
  LPCSTR GetString(int i, int field) const;
  int GetRecordSize() const { return m_nRecordSize; }

 private:
  BOOL Load(CArchive& ar);
  void Store(CArchive& ar);
  BOOL Compact();
  void Drop();

  BOOL m_bCopy;
  std::vector<std::unique_ptr<CQVFieldDesc>> m_fields;
  int m_nRecordSize = 0;
  std::vector<std::vector<std::string>> m_added;  // before storing
  BYTE* m_pBlock = nullptr;                        // records, then the packed data
  uint64_t m_nBlockSize = 0;
  DWORD m_nCount = 0;
  DWORD m_nPackedSize = 0;
  BOOL m_bLoaded = FALSE;
};
