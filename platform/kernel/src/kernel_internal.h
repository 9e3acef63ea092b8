#pragma once
// Shared by the kernel's sources: error mapping, path checks, the open-file
// objects with their sharing table, the attribute store and time
// conversions.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/handles.h"
#include "base/windef.h"
#include "base/winerror.h"

namespace qv::kernel {

namespace fs = std::filesystem;

// The Windows error of an errno value.
DWORD error_from_errno(int e);
// ERROR_FILE_NOT_FOUND when the folder of `host` exists, else
// ERROR_PATH_NOT_FOUND.
DWORD missing_error(const fs::path& host);
// Maps a caller's path (null: ERROR_PATH_NOT_FOUND). Sets the last error on
// failure.
bool map_path(LPCSTR path, fs::path& host);

// Copies s and its NUL when it fits in `size` characters and returns its
// length; otherwise copies nothing and returns the size needed with the NUL.
DWORD copy_out(const std::string& s, LPSTR buffer, DWORD size);

// ---- open files

struct FileObject : HandleObject {
  ~FileObject() override;
  std::mutex mutex;
  int fd = -1;
  bool can_read = false;
  bool can_write = false;
  DWORD share = 0;
  uint64_t position = 0;
  fs::path host;
  dev_t dev = 0;
  ino_t ino = 0;
  bool delete_on_close = false;
  bool archive_marked = false;
};

HandleTable& file_table();
std::shared_ptr<FileObject> file_of(HANDLE h);  // sets ERROR_INVALID_HANDLE when bad

// Whether a new open of (dev, ino) with the given rights and share mode
// conflicts with an open handle of this process.
bool sharing_conflict(dev_t dev, ino_t ino, bool read, bool write, bool del, DWORD share);
// Whether some open handle of the file refuses deletion (no FILE_SHARE_DELETE).
bool open_without_share_delete(dev_t dev, ino_t ino);

// ---- attribute store: hidden, system, archive, temporary (and read-only
// for folders) and set creation times, in <prefix>/file-attributes.txt.

struct StoredAttributes {
  DWORD attributes = 0;                 // the stored bits
  std::optional<uint64_t> creation;     // FILETIME value
};
std::optional<StoredAttributes> stored_attributes(const fs::path& host);
bool store_attributes(const fs::path& host, const StoredAttributes& a);
void forget_attributes(const fs::path& host);
// Moves the records of a file or of a folder and everything below it.
void move_attributes(const fs::path& from, const fs::path& to);

// Bits kept in the store.
constexpr DWORD kStoredBits = 0x0001 /*READONLY, folders*/ | 0x0002 | 0x0004 | 0x0020 | 0x0100;

// The Windows attributes of a host file from its stat and the store.
DWORD attributes_of(const fs::path& host, const struct stat& st);
// Creation time: stored, else birth time, else last write time.
uint64_t creation_time_of(const fs::path& host, int fd_or_minus1, const struct stat& st);

// ---- time

uint64_t filetime_from_timespec(const struct timespec& ts);
struct timespec timespec_from_filetime(uint64_t ft);
inline uint64_t filetime_value(const FILETIME& ft) {
  return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}
inline FILETIME make_filetime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

}  // namespace qv::kernel

namespace qv::process {
struct LaunchRequest;
// Starts the request through the current launcher without handles to give
// back (a real child is reaped when it ends). False with the last error set.
bool start_detached(const LaunchRequest& r);
}  // namespace qv::process
