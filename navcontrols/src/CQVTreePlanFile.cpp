// CQVTreePlanFile: reading and cutting a plan file.
#include "navcontrols/CQVTreePlanFile.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "kernel/winbase.h"

namespace {

// Closes the handle on every way out.
struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Reads exactly size bytes.
bool ReadAll(HANDLE h, void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(h, p, want, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

}  // namespace

CQVTreePlanFile::~CQVTreePlanFile() { Clear(); }

void CQVTreePlanFile::Clear() {
  delete[] m_pEntries;
  m_pEntries = nullptr;
  m_nCount = 0;
  delete[] m_pBlock;
  m_pBlock = nullptr;
  m_nBlockSize = 0;
  m_dwStated = 0;
  m_error = QV_PLAN_OK;
}

BOOL CQVTreePlanFile::Read(LPCSTR path) {
  Clear();
  if (!path) {
    m_error = QV_PLAN_MISSING;
    return FALSE;
  }
  // Opening tells whether the file exists: no separate look-up first.
  FileHandle file{CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    m_error = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? QV_PLAN_MISSING : QV_PLAN_UNREADABLE;
    return FALSE;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size) || size.QuadPart < 0) {
    m_error = QV_PLAN_UNREADABLE;
    return FALSE;
  }
  if (size.QuadPart < 4) {
    m_error = QV_PLAN_NO_COUNT;
    return FALSE;
  }
  unsigned char count[4];
  const auto rest = static_cast<unsigned long long>(size.QuadPart) - 4;
  if (rest > SIZE_MAX / 2 || !ReadAll(file.h, count, 4)) {
    m_error = QV_PLAN_UNREADABLE;
    return FALSE;
  }
  m_dwStated = static_cast<DWORD>(count[0]) | static_cast<DWORD>(count[1]) << 8 |
               static_cast<DWORD>(count[2]) << 16 | static_cast<DWORD>(count[3]) << 24;
  m_nBlockSize = static_cast<size_t>(rest);
  if (m_nBlockSize > 0) {
    // Not zero-filled: the read fills every byte or the block is dropped.
    m_pBlock = new (std::nothrow) char[m_nBlockSize];
    if (!m_pBlock || !ReadAll(file.h, m_pBlock, m_nBlockSize)) {
      Clear();
      m_error = QV_PLAN_UNREADABLE;
      return FALSE;
    }
  }
  Cut();
  return TRUE;
}

void CQVTreePlanFile::Cut() {
  // Each entry takes at least three bytes (three empty strings): a count
  // beyond that cannot be true.
  size_t wanted = m_dwStated;
  if (wanted > m_nBlockSize / 3) wanted = m_nBlockSize / 3;
  if (wanted > static_cast<size_t>(INT_MAX)) wanted = INT_MAX;
  if (wanted > 0) {
    m_pEntries = new (std::nothrow) QV_PLANENTRY[wanted];
    if (!m_pEntries) {
      Clear();
      m_error = QV_PLAN_UNREADABLE;
      return;
    }
  }
  // The terminators are found a word at a time in one pass: a call per
  // string costs several times the read on a large plan. An unterminated
  // last string ends the plan at the last complete entry.
  size_t made = 0;
  int field = 0;
  const char* fields[3] = {};
  const char* start = m_pBlock;
  const auto terminated = [&](size_t at) {
    fields[field++] = start;
    start = m_pBlock + at + 1;
    if (field == 3) {
      m_pEntries[made++] = QV_PLANENTRY{fields[0], fields[1], fields[2]};
      field = 0;
    }
  };
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const size_t words = m_nBlockSize & ~static_cast<size_t>(7);
  size_t offset = 0;
  for (; offset < words && made < wanted; offset += 8) {
    uint64_t word;
    std::memcpy(&word, m_pBlock + offset, sizeof word);
    // 0x80 in each zero byte, nothing elsewhere (no borrow between bytes).
    uint64_t zeros = ~(((word & kLow7) + kLow7) | word | kLow7);
    while (zeros && made < wanted) {
      if constexpr (std::endian::native == std::endian::little) {
        terminated(offset + static_cast<size_t>(std::countr_zero(zeros) >> 3));
        zeros &= zeros - 1;
      } else {
        const int high = std::countl_zero(zeros);
        terminated(offset + static_cast<size_t>(high >> 3));
        zeros &= ~(0x8000000000000000ULL >> high);
      }
    }
  }
  for (; offset < m_nBlockSize && made < wanted; ++offset)
    if (m_pBlock[offset] == '\0') terminated(offset);
  m_nCount = static_cast<int>(made);
  m_error = made < m_dwStated ? QV_PLAN_TRUNCATED : QV_PLAN_OK;
}
