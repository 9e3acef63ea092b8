// The record table: storing, and loading with every count, size and string
// checked against the bytes actually there.

#include "display/CQVRecordTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dialogs/msgbox.h"

namespace {

// Room a string field takes in a loaded record, which holds the address of the text and not the
// text itself.
constexpr int kPointer = static_cast<int>(sizeof(LPCSTR));

void OutOfMemory() { ::MessageBoxA(nullptr, "Out of memory !!!", "", MB_OK); }

}  // namespace

CQVRecordTable::CQVRecordTable(BOOL bCopy) : m_bCopy(bCopy) {}

CQVRecordTable::~CQVRecordTable() { Drop(); }

// Back to the unloaded state, with the field descriptions and added records kept. Addresses
// obtained from GetAt and GetString become invalid with the block.
void CQVRecordTable::Drop() {
  delete[] m_pBlock;
  m_pBlock = nullptr;
  m_nBlockSize = 0;
  m_nCount = 0;
  m_nPackedSize = 0;
  m_bLoaded = FALSE;
}

BOOL CQVRecordTable::AddField(LONG offset, LONG length, LONG kind) {
  // The layout is fixed once a record has been added or loaded, because existing records were
  // checked or placed with it.
  if (m_bLoaded || !m_added.empty() || offset < 0 || offset > 65535 || length < 0 || length > 65535) return FALSE;
  // A string may have length 0, but a bytes field may not: Load relies on each field using at
  // least one packed byte.
  if (kind != CQVFieldDesc::kString && (kind != CQVFieldDesc::kBytes || length == 0)) return FALSE;
  m_fields.push_back(std::make_unique<CQVFieldDesc>(offset, length, kind));
  int sum = 0, end = 0;
  for (const auto& f : m_fields) {
    sum += f->m_nLength;
    end = std::max(end, static_cast<int>(f->m_nOffset) +
                            (f->m_nKind == CQVFieldDesc::kString ? kPointer : static_cast<int>(f->m_nLength)));
  }
  // Covers both the sum of the lengths and the furthest end of a field. A single string of length
  // 4 at offset 10, with 8-byte pointers, gives a sum of 4 and an end of 18, so the record takes
  // 18 bytes.
  m_nRecordSize = std::max(sum, end);
  return TRUE;
}

BOOL CQVRecordTable::AddRecord(const std::vector<std::string>& values) {
  if (m_bLoaded || m_fields.empty() || values.size() != m_fields.size()) return FALSE;
  // Built aside, so a wrong length in a later field leaves m_added untouched.
  std::vector<std::string> record;
  for (size_t i = 0; i < values.size(); ++i) {
    const CQVFieldDesc& f = *m_fields[i];
    if (f.m_nKind == CQVFieldDesc::kBytes) {
      if (values[i].size() != static_cast<size_t>(f.m_nLength)) return FALSE;
      record.push_back(values[i]);
    } else {
      // Load ends a string at its first NUL, so a longer text would shift the fields after it.
      // Without a NUL, find returns npos and substr keeps the whole text.
      record.push_back(values[i].substr(0, values[i].find('\0')));
    }
  }
  m_added.push_back(std::move(record));
  return TRUE;
}

int CQVRecordTable::GetCount() const {
  return m_bLoaded ? static_cast<int>(m_nCount) : static_cast<int>(m_added.size());
}

const BYTE* CQVRecordTable::GetAt(int i) const {
  if (!m_bLoaded || i < 0 || static_cast<DWORD>(i) >= m_nCount) return nullptr;
  return m_pBlock + static_cast<size_t>(i) * static_cast<size_t>(m_nRecordSize);
}

LPCSTR CQVRecordTable::GetString(int i, int field) const {
  const BYTE* record = GetAt(i);
  if (!record || field < 0 || static_cast<size_t>(field) >= m_fields.size() ||
      m_fields[static_cast<size_t>(field)]->m_nKind != CQVFieldDesc::kString)
    return nullptr;
  LPCSTR text = nullptr;
  // The offset may be any number up to 65535, so the pointer can lie unaligned; memcpy reads it
  // without needing alignment.
  std::memcpy(&text, record + m_fields[static_cast<size_t>(field)]->m_nOffset, sizeof text);
  return text;
}

void CQVRecordTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar);
    return;
  }
  if (m_bLoaded) return;
  // Load can fail with the block allocated and partly filled; Drop then leaves an empty table.
  if (!Load(ar)) Drop();
}

void CQVRecordTable::Store(CArchive& ar) {
  // The total goes ahead of the data and must respect the limit Load applies. A string counts its
  // NUL: "ab" and a 4-byte field make 7.
  uint64_t packed = 0;
  for (const auto& record : m_added)
    for (size_t i = 0; i < record.size(); ++i)
      packed += m_fields[i]->m_nKind == CQVFieldDesc::kString ? record[i].size() + 1 : record[i].size();
  if (packed > kMaxPacked) AfxThrowArchiveException(CArchiveException::generic);
  ar << static_cast<DWORD>(m_added.size()) << static_cast<DWORD>(packed);
  for (const auto& record : m_added)
    for (size_t i = 0; i < record.size(); ++i)
      ar.Write(record[i].c_str(), static_cast<UINT>(record[i].size()) +
                                      (m_fields[i]->m_nKind == CQVFieldDesc::kString ? 1u : 0u));
}

BOOL CQVRecordTable::Load(CArchive& ar) {
  if (m_fields.empty()) return FALSE;
  DWORD count = 0, packed = 0;
  if (ar.Read(&count, 4) != 4 || ar.Read(&packed, 4) != 4) return FALSE;
  // Every record takes at least one byte of the packed data per field (a
  // string's NUL, a bytes field's length): a count the data cannot hold is
  // refused before anything is allocated for it.
  uint64_t minimum = 0;
  for (const auto& f : m_fields) minimum += f->m_nKind == CQVFieldDesc::kString ? 1 : f->m_nLength;
  if (packed > kMaxPacked || static_cast<uint64_t>(count) * minimum > packed) return FALSE;
  // One spare zeroed record separates the records from the packed data: 3 records of 20 bytes put
  // the data at offset 80. The product is taken in 64 bits so that it cannot wrap before the size
  // check.
  const uint64_t records = (static_cast<uint64_t>(count) + 1) * static_cast<uint64_t>(m_nRecordSize);
  const uint64_t size = records + packed;
  if (size > kMaxBlock) return FALSE;
  m_pBlock = new (std::nothrow) BYTE[size]();
  if (!m_pBlock) {
    OutOfMemory();
    return FALSE;
  }
  m_nBlockSize = size;
  BYTE* data = m_pBlock + records;
  if (ar.Read(data, packed) != packed) return FALSE;
  m_nCount = count;
  m_nPackedSize = packed;
  size_t pos = 0;
  for (DWORD r = 0; r < count; ++r) {
    BYTE* record = m_pBlock + static_cast<size_t>(r) * static_cast<size_t>(m_nRecordSize);
    for (const auto& f : m_fields) {
      if (f->m_nKind == CQVFieldDesc::kString) {
        // pos never passes packed, so the difference cannot wrap. With no bytes left memchr finds
        // nothing and the load fails.
        const void* nul = std::memchr(data + pos, 0, packed - pos);
        if (!nul) return FALSE;
        const LPCSTR text = reinterpret_cast<LPCSTR>(data + pos);
        // The record gets the address of the text inside the packed data, so the block must live
        // as long as the texts are used.
        std::memcpy(record + f->m_nOffset, &text, sizeof text);
        pos = static_cast<size_t>(static_cast<const BYTE*>(nul) - data) + 1;
      } else {
        if (static_cast<size_t>(f->m_nLength) > packed - pos) return FALSE;
        std::memcpy(record + f->m_nOffset, data + pos, static_cast<size_t>(f->m_nLength));
        pos += static_cast<size_t>(f->m_nLength);
      }
    }
  }
  // Set before Compact, which reads through GetString, and GetString returns null on a table not
  // yet loaded.
  m_bLoaded = TRUE;
  return m_bCopy ? Compact() : TRUE;
}

// The texts copied into a string area of their own, behind the records.
BOOL CQVRecordTable::Compact() {
  // Only strings need the new area, as bytes fields already lie in the records. A record packed as
  // "ab" with its NUL and 4 bytes goes from 7 bytes to 3.
  uint64_t strings = 0;
  for (DWORD r = 0; r < m_nCount; ++r)
    for (size_t f = 0; f < m_fields.size(); ++f)
      if (LPCSTR text = GetString(static_cast<int>(r), static_cast<int>(f))) strings += std::strlen(text) + 1;
  const uint64_t records = (static_cast<uint64_t>(m_nCount) + 1) * static_cast<uint64_t>(m_nRecordSize);
  BYTE* block = new (std::nothrow) BYTE[records + strings]();
  if (!block) {
    OutOfMemory();
    return FALSE;
  }
  // This also copies the old text addresses; the loop below replaces them.
  std::memcpy(block, m_pBlock, records);
  char* area = reinterpret_cast<char*>(block + records);
  for (DWORD r = 0; r < m_nCount; ++r) {
    BYTE* record = block + static_cast<size_t>(r) * static_cast<size_t>(m_nRecordSize);
    for (size_t f = 0; f < m_fields.size(); ++f) {
      // GetString still reads the old block through m_pBlock, so that block may be freed only
      // after the last text is copied.
      LPCSTR text = GetString(static_cast<int>(r), static_cast<int>(f));
      if (!text) continue;
      const size_t n = std::strlen(text) + 1;
      std::memcpy(area, text, n);
      std::memcpy(record + m_fields[f]->m_nOffset, &area, sizeof area);
      area += n;
    }
  }
  delete[] m_pBlock;
  m_pBlock = block;
  m_nBlockSize = records + strings;
  return TRUE;
}
