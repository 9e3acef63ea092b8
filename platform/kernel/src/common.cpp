#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "kernel/prefix.h"
#include "kernel_internal.h"

namespace qv::kernel {

DWORD error_from_errno(int e) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_ACCESS_DENIED;
  }
}

DWORD missing_error(const fs::path& host) {
  struct stat st;
  fs::path parent = host.parent_path();
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

bool map_path(LPCSTR path, fs::path& host) {
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return prefix::to_host(path, host);
}

DWORD copy_out(const std::string& s, LPSTR buffer, DWORD size) {
  if (s.size() < size && buffer) {
    std::memcpy(buffer, s.data(), s.size());
    buffer[s.size()] = 0;
    return static_cast<DWORD>(s.size());
  }
  return static_cast<DWORD>(s.size() + 1);
}

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochDelta = 11644473600ull;
}  // namespace

uint64_t filetime_from_timespec(const struct timespec& ts) {
  int64_t secs = static_cast<int64_t>(ts.tv_sec) + static_cast<int64_t>(kEpochDelta);
  if (secs < 0) return 0;
  return static_cast<uint64_t>(secs) * 10'000'000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

struct timespec timespec_from_filetime(uint64_t ft) {
  struct timespec ts {};
  int64_t secs = static_cast<int64_t>(ft / 10'000'000ull) - static_cast<int64_t>(kEpochDelta);
  ts.tv_sec = static_cast<time_t>(secs);
  ts.tv_nsec = static_cast<long>((ft % 10'000'000ull) * 100);
  return ts;
}

}  // namespace qv::kernel
