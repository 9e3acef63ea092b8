/*
 * Reads, searches and writes back a container of named streams: three magic bytes, then a chain of
 * directory blocks, each a count, its entries and the next block's offset. Open checks the magic
 * and loads the directory into memory; OpenStream looks a name up there and leaves the file
 * positioned on its bytes, for the caller to read from this same object. CloseStream takes the
 * position reached as the stream's size, so no other seek may come between. Changed entries reach
 * the disk in CloseArchive, and only for a container opened for writing.
 */
#include "archive/CQVArchiveFile.h"

#include <cstring>
#include <set>
#include <vector>

#include "archive/ArchiveMessage.h"
#include "base/crt.h"

namespace {

const char kMagic[3] = {'Q', 'V', 'F'};
constexpr LONG kEndOfChain = -1;

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
// overflow a signed int: FF FF FF FF gives -1, the end of the chain.
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// On disk the name is at 0, the data offset at 52, the size at 56, the state at 60 and three
// reserved bytes at 61. EncodeEntry must mirror this, or a write-back would damage the directory.
void DecodeEntry(const uint8_t* p, QV_ARCHIVE_ENTRY& e) {
  std::memcpy(e.szName, p, QV_ARCHIVE_NAME_SIZE);
  e.nDataOffset = GetI32(p + 52);
  e.nDataSize = GetI32(p + 56);
  e.nState = p[60];
  std::memcpy(e.reserved, p + 61, 3);
}

void EncodeEntry(const QV_ARCHIVE_ENTRY& e, uint8_t* p) {
  std::memcpy(p, e.szName, QV_ARCHIVE_NAME_SIZE);
  PutI32(p + 52, e.nDataOffset);
  PutI32(p + 56, e.nDataSize);
  p[60] = e.nState;
  std::memcpy(p + 61, e.reserved, 3);
}

// The stored name matches when it equals name and ends within its 52 bytes
// (a name without its terminator is damaged and matches nothing).
bool NameMatches(const QV_ARCHIVE_ENTRY& e, const char* name, size_t len) {
  // Keeps szName[len] inside the array: 51 characters is the longest name that can match.
  if (len >= QV_ARCHIVE_NAME_SIZE) return false;
  return std::memcmp(e.szName, name, len) == 0 && e.szName[len] == '\0';
}

}  // namespace

CQVArchiveFile::CQVArchiveFile() : m_nOpenResult(0), m_nFlags(0), m_nStreamState(0), m_pCurrentEntry(nullptr) {}

CQVArchiveFile::~CQVArchiveFile() { FreeBlocks(); }

const QV_ARCHIVE_BLOCK* CQVArchiveFile::GetBlock(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetBlockCount()) return nullptr;
  return static_cast<const QV_ARCHIVE_BLOCK*>(m_arrBlocks[nIndex]);
}

// m_arrBlocks holds bare pointers and owns the blocks and their entry arrays. m_pCurrentEntry
// points into one of those arrays, so it is cleared with them.
void CQVArchiveFile::FreeBlocks() {
  for (INT_PTR i = 0; i < m_arrBlocks.GetSize(); ++i) {
    auto* block = static_cast<QV_ARCHIVE_BLOCK*>(m_arrBlocks[i]);
    delete[] block->pEntries;
    delete block;
  }
  m_arrBlocks.RemoveAll();
  m_pCurrentEntry = nullptr;
}

int CQVArchiveFile::Open(const char* pszPath, int nFlags) {
  struct _stat st;
  if (pszPath == nullptr) return 0;
  // Asking to read requires an existing file, even together with writing; writing alone creates a
  // missing one below.
  if ((nFlags & QV_ARCHIVE_READ) && !(nFlags & QV_ARCHIVE_CREATE) && _stat(pszPath, &st) != 0) return 0;
  if (nFlags & QV_ARCHIVE_WRITE) {
    if (!(nFlags & QV_ARCHIVE_CREATE) && _stat(pszPath, &st) != 0) nFlags |= QV_ARCHIVE_CREATE;
    nFlags |= QV_ARCHIVE_READ;
  }
  // The magic of a new container could not be written to a file opened for
  // reading only.
  if ((nFlags & QV_ARCHIVE_CREATE) && !(nFlags & QV_ARCHIVE_WRITE)) return 0;
  m_nFlags = nFlags;

  UINT mode;
  if (nFlags & QV_ARCHIVE_WRITE)
    mode = modeReadWrite;
  else
    mode = modeRead | shareDenyNone;
  if (nFlags & QV_ARCHIVE_CREATE) mode |= modeCreate;

  // A second Open replaces the container: the directory read before is
  // no longer this file's.
  FreeBlocks();
  m_strPath = pszPath;
  int result = CFile::Open(pszPath, mode, nullptr) ? 1 : 0;
  if (result) {
    if (nFlags & QV_ARCHIVE_CREATE) {
      Write(kMagic, sizeof kMagic);
    } else {
      char magic[sizeof kMagic] = {};
      if (Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        qv::archive::ArchiveMessageBox("Ce n'est pas un fichier de type Brevanix !!!", MB_OK);
        // The refused file stays open, with no blocks, until CloseArchive.
        result = 0;
      } else {
        ReadDirectory();
      }
    }
  }
  m_nOpenResult = result;
  return result;
}

// Follows the chain of directory blocks from offset 3. The directory is
// outside data: a block must lie inside the file with all its entries, the
// chain stops at a block it has already read, and the blocks read together
// never hold more bytes than the file, which bounds time and memory.
void CQVArchiveFile::ReadDirectory() {
  const DWORD dwLength = GetLength();
  std::set<LONG> visited;
  uint64_t total = 0;
  std::vector<uint8_t> raw;
  LONG offset = sizeof kMagic;
  for (;;) {
    if (offset < static_cast<LONG>(sizeof kMagic) || static_cast<DWORD>(offset) >= dwLength) break;
    if (!visited.insert(offset).second) break;
    Seek(offset, begin);
    uint8_t buf[4];
    if (Read(buf, 4) != 4) break;
    const int32_t count = GetI32(buf);
    if (count < 0) break;
    const uint64_t entriesBytes = static_cast<uint64_t>(count) * QV_ARCHIVE_ENTRY_SIZE;
    // Summed in 64 bits so that a huge count cannot wrap. For a block at 3 in a 75-byte file, one
    // entry gives 3 + 4 + 64 = 71 and passes; a count of 2 gives 135 and ends the reading.
    if (static_cast<uint64_t>(offset) + 4 + entriesBytes > dwLength) break;
    total += 4 + entriesBytes + 4;
    if (total > dwLength + 4u) break;  // the last next offset may be missing

    auto* block = new QV_ARCHIVE_BLOCK;
    block->nOffset = offset;
    block->nCount = count;
    if (count > 0) {
      block->pEntries = new QV_ARCHIVE_ENTRY[count];
      raw.resize(static_cast<size_t>(entriesBytes));
      const UINT got = Read(raw.data(), static_cast<UINT>(entriesBytes));
      for (int32_t i = 0; i < count; ++i) {
        QV_ARCHIVE_ENTRY& e = block->pEntries[i];
        if (static_cast<uint64_t>(i + 1) * QV_ARCHIVE_ENTRY_SIZE <= got) {
          DecodeEntry(raw.data() + static_cast<size_t>(i) * QV_ARCHIVE_ENTRY_SIZE, e);
        } else {
          std::memset(&e, 0, sizeof e);
          e.nDataOffset = -1;
          e.nDataSize = -1;
          e.nState = QV_ARCHIVE_FREE;
        }
      }
    }
    // Kept before its next offset is read: a chain that breaks off here still leaves this block's
    // entries usable.
    m_arrBlocks.Add(block);
    if (Read(buf, 4) != 4) break;
    offset = GetI32(buf);
    if (offset == kEndOfChain) break;
  }
}

int CQVArchiveFile::OpenStream(const char* pszName) {
  // The file's length is asked only where a stream can be looked for.
  const bool ready = (m_nFlags & QV_ARCHIVE_READ) && m_nStreamState == 0 && pszName && m_hFile != hFileNull;
  return OpenStream(pszName, ready ? GetLength() : 0);
}

// Returns the stream's size, -1 when none can be opened, and 0 both for a container not opened for
// reading and for an empty stream. The first usable match in chain order wins; one reaching past
// fileLength is passed over and the search goes on.
int CQVArchiveFile::OpenStream(const char* pszName, uint64_t fileLength) {
  if (!(m_nFlags & QV_ARCHIVE_READ)) return 0;
  if (m_nStreamState != 0) {
    qv::archive::ArchiveMessageBox("OpenStream : State != 0 !!!", MB_OK);
    return -1;
  }
  if (pszName == nullptr || m_hFile == hFileNull) return -1;
  const size_t len = std::strlen(pszName);
  for (INT_PTR b = 0; b < m_arrBlocks.GetSize(); ++b) {
    auto* block = static_cast<QV_ARCHIVE_BLOCK*>(m_arrBlocks[b]);
    for (int i = 0; i < block->nCount; ++i) {
      QV_ARCHIVE_ENTRY& e = block->pEntries[i];
      if (e.nState != QV_ARCHIVE_WRITTEN || !NameMatches(e, pszName, len)) continue;
      // A stream whose bytes would lie outside the file cannot be read.
      if (e.nDataOffset < 0 || e.nDataSize < 0 ||
          static_cast<uint64_t>(e.nDataOffset) + static_cast<uint64_t>(e.nDataSize) > fileLength)
        continue;
      m_pCurrentEntry = &e;
      Seek(e.nDataOffset, begin);
      return e.nDataSize;
    }
  }
  return -1;
}

// The name is ignored: the stream closed is the one OpenStream last found. Closing a 4-byte stream
// after reading 3 bytes sets its size to 3 in the directory.
BOOL CQVArchiveFile::CloseStream(const char* /*pszName*/) {
  if (m_pCurrentEntry == nullptr) return FALSE;
  const int64_t size = static_cast<int64_t>(GetPosition()) - m_pCurrentEntry->nDataOffset;
  m_pCurrentEntry->nDataSize = static_cast<int32_t>(size);
  m_pCurrentEntry->nState = QV_ARCHIVE_WRITTEN;
  m_pCurrentEntry = nullptr;
  return TRUE;
}

void CQVArchiveFile::CloseArchive() {
  if ((m_nFlags & QV_ARCHIVE_WRITE) && m_hFile != hFileNull) {
    std::vector<uint8_t> raw;
    for (INT_PTR b = 0; b < m_arrBlocks.GetSize(); ++b) {
      auto* block = static_cast<QV_ARCHIVE_BLOCK*>(m_arrBlocks[b]);
      const bool last = b + 1 == m_arrBlocks.GetSize();
      // The last block kept gets -1, so a chain that looped back when it was read is cut here.
      const int32_t next = last ? kEndOfChain : static_cast<QV_ARCHIVE_BLOCK*>(m_arrBlocks[b + 1])->nOffset;
      raw.assign(4 + static_cast<size_t>(block->nCount) * QV_ARCHIVE_ENTRY_SIZE + 4, 0);
      PutI32(raw.data(), block->nCount);
      for (int i = 0; i < block->nCount; ++i)
        EncodeEntry(block->pEntries[i], raw.data() + 4 + static_cast<size_t>(i) * QV_ARCHIVE_ENTRY_SIZE);
      PutI32(raw.data() + raw.size() - 4, next);
      // Each block goes back to the offset it was read from, so no stream data has to move.
      Seek(block->nOffset, begin);
      Write(raw.data(), static_cast<UINT>(raw.size()));
    }
  }
  CFile::Close();
  FreeBlocks();
  m_nOpenResult = 0;
  m_nStreamState = 0;
}
