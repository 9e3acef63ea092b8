// The fixed folders, the current directory, full path names and _stat.

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "base/crt.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return copy_out("C:\\WINDOWS\\TEMP\\", lpBuffer, nBufferLength);
}

DWORD GetVersion() { return 5u | (1u << 8) | (2600u << 16); }

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return copy_out("C:\\WINDOWS", lpBuffer, uSize); }

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return copy_out("C:\\WINDOWS\\system32", lpBuffer, uSize);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  return copy_out(qv::prefix::current_directory(), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return qv::prefix::set_current_directory(lpPathName) ? TRUE : FALSE;
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string full;
  if (!qv::prefix::full_path(lpFileName, full)) return 0;
  DWORD n = copy_out(full, lpBuffer, nBufferLength);
  if (lpFilePart && n == full.size()) {
    size_t cut = full.find_last_of("\\/");
    *lpFilePart = (cut == std::string::npos || cut + 1 == full.size()) ? nullptr : lpBuffer + cut + 1;
  }
  return n;
}

int _stat(const char* path, struct _stat* buffer) {
  if (!path || !buffer) {
    errno = EINVAL;
    return -1;
  }
  std::string full;
  fs::path host;
  if (!qv::prefix::full_path(path, full) || !qv::prefix::to_host(path, host)) {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    errno = ENOENT;
    return -1;
  }
  std::memset(buffer, 0, sizeof *buffer);
  bool dir = S_ISDIR(st.st_mode);
  unsigned mode = dir ? _S_IFDIR : _S_IFREG;
  mode |= _S_IREAD;
  if (st.st_mode & S_IWUSR) mode |= _S_IWRITE;
  std::string lower;
  for (char c : full) lower += static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(c)));
  auto ends = [&](const char* ext) {
    size_t n = std::strlen(ext);
    return lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0;
  };
  if (dir || ends(".exe") || ends(".com") || ends(".bat") || ends(".cmd")) mode |= _S_IEXEC;
  mode |= (mode & 0700) >> 3 | (mode & 0700) >> 6;
  buffer->st_mode = static_cast<unsigned short>(mode);
  unsigned drive = (full.size() >= 2 && full[1] == ':') ? static_cast<unsigned>(full[0] - 'A') : 2u;
  buffer->st_dev = drive;
  buffer->st_rdev = drive;
  buffer->st_nlink = 1;
  buffer->st_size = dir ? 0 : static_cast<long>(st.st_size);
  buffer->st_atim.tv_sec = st.st_atim.tv_sec;
  buffer->st_mtim.tv_sec = st.st_mtim.tv_sec;
  buffer->st_ctim.tv_sec = timespec_from_filetime(creation_time_of(host, -1, st)).tv_sec;
  return 0;
}
