// CQVTreePlanFile: reading and cutting a plan file.
#include "navcontrols/CQVTreePlanFile.h"

#include <climits>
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
  const char* p = m_pBlock;
  const char* const end = m_pBlock + m_nBlockSize;
  size_t made = 0;
  for (; made < wanted; ++made) {
    const char* fields[3];
    const char* q = p;
    int f = 0;
    for (; f < 3; ++f) {
      const auto* nul = static_cast<const char*>(std::memchr(q, 0, static_cast<size_t>(end - q)));
      if (!nul) break;
      fields[f] = q;
      q = nul + 1;
    }
    if (f < 3) break;  // an unterminated string ends the plan at the last complete entry
    m_pEntries[made] = QV_PLANENTRY{fields[0], fields[1], fields[2]};
    p = q;
  }
  m_nCount = static_cast<int>(made);
  m_error = made < m_dwStated ? QV_PLAN_TRUNCATED : QV_PLAN_OK;
}
