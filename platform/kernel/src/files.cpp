// CreateFile and the calls on file handles.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <vector>

#include "kernel/winbase.h"
#include "kernel_internal.h"

namespace qv {

namespace {
std::mutex g_closers_mutex;
std::array<std::function<BOOL(HANDLE)>, static_cast<size_t>(HandleKind::Count_)> g_closers;
}  // namespace

void register_handle_closer(HandleKind kind, std::function<BOOL(HANDLE)> closer) {
  std::lock_guard lock(g_closers_mutex);
  g_closers[static_cast<size_t>(kind)] = std::move(closer);
}

}  // namespace qv

namespace qv::kernel {

namespace {

struct OpenRecord {
  const FileObject* owner;
  bool read, write, del;
  DWORD share;
};

std::mutex g_share_mutex;
std::map<std::pair<dev_t, ino_t>, std::vector<OpenRecord>> g_open;

void register_open(FileObject* f, bool del) {
  if (!f->can_read && !f->can_write && !del) return;
  std::lock_guard lock(g_share_mutex);
  g_open[{f->dev, f->ino}].push_back({f, f->can_read, f->can_write, del, f->share});
}

void unregister_open(const FileObject* f) {
  std::lock_guard lock(g_share_mutex);
  auto it = g_open.find({f->dev, f->ino});
  if (it == g_open.end()) return;
  auto& v = it->second;
  for (auto r = v.begin(); r != v.end(); ++r)
    if (r->owner == f) {
      v.erase(r);
      break;
    }
  if (v.empty()) g_open.erase(it);
}

}  // namespace

FileObject::~FileObject() {
  if (fd >= 0) {
    if (delete_on_close) {
      struct stat st;
      if (::stat(host.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) {
        ::unlink(host.c_str());
        forget_attributes(host);
      }
    }
    ::close(fd);
  }
  unregister_open(this);
}

HandleTable& file_table() {
  static HandleTable t(HandleKind::File);
  return t;
}

std::shared_ptr<FileObject> file_of(HANDLE h) {
  auto f = file_table().get_as<FileObject>(handle_value(h));
  if (!f || reinterpret_cast<uintptr_t>(h) > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return f;
}

bool sharing_conflict(dev_t dev, ino_t ino, bool read, bool write, bool del, DWORD share) {
  if (!read && !write && !del) return false;  // attribute-only opens share with everyone
  std::lock_guard lock(g_share_mutex);
  auto it = g_open.find({dev, ino});
  if (it == g_open.end()) return false;
  for (const auto& r : it->second) {
    if ((read && !(r.share & FILE_SHARE_READ)) || (write && !(r.share & FILE_SHARE_WRITE)) ||
        (del && !(r.share & FILE_SHARE_DELETE)))
      return true;
    if ((r.read && !(share & FILE_SHARE_READ)) || (r.write && !(share & FILE_SHARE_WRITE)) ||
        (r.del && !(share & FILE_SHARE_DELETE)))
      return true;
  }
  return false;
}

bool open_without_share_delete(dev_t dev, ino_t ino) {
  std::lock_guard lock(g_share_mutex);
  auto it = g_open.find({dev, ino});
  if (it == g_open.end()) return false;
  for (const auto& r : it->second)
    if (!(r.share & FILE_SHARE_DELETE)) return true;
  return false;
}

}  // namespace qv::kernel

using namespace qv::kernel;

namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kAcceptedFlags = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN |
                                 FILE_FLAG_DELETE_ON_CLOSE;
constexpr DWORD kCreationAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;

HANDLE fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Marks a file modified (archive bit) the first time a handle writes to it.
void mark_archive(FileObject& f) {
  if (f.archive_marked) return;
  f.archive_marked = true;
  auto rec = stored_attributes(f.host);
  if (rec && !(rec->attributes & FILE_ATTRIBUTE_ARCHIVE)) {
    rec->attributes |= FILE_ATTRIBUTE_ARCHIVE;
    store_attributes(f.host, *rec);
  }
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  DWORD flags = dwFlagsAndAttributes & 0xFFF00000u;
  DWORD attrs = dwFlagsAndAttributes & 0x000FFFFFu;
  if ((flags & ~kAcceptedFlags) || (attrs & ~kCreationAttributes)) return fail(ERROR_INVALID_PARAMETER);
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return fail(ERROR_INVALID_PARAMETER);
  bool want_read = dwDesiredAccess & kReadRights;
  bool want_write = dwDesiredAccess & kWriteRights;
  bool want_delete = (dwDesiredAccess & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE);
  if (dwCreationDisposition == TRUNCATE_EXISTING && !want_write) return fail(ERROR_INVALID_PARAMETER);

  fs::path host;
  if (!map_path(lpFileName, host)) return INVALID_HANDLE_VALUE;

  struct stat st;
  bool exists = ::stat(host.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(error_from_errno(errno));
  if (exists && S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);

  bool truncate = false, create = false;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      if (exists) return fail(ERROR_FILE_EXISTS);
      create = true;
      break;
    case CREATE_ALWAYS:
      if (exists) {
        truncate = true;
        // Replacing a hidden or system file needs the same attribute.
        DWORD old = attributes_of(host, st);
        if ((old & FILE_ATTRIBUTE_HIDDEN && !(attrs & FILE_ATTRIBUTE_HIDDEN)) ||
            (old & FILE_ATTRIBUTE_SYSTEM && !(attrs & FILE_ATTRIBUTE_SYSTEM)))
          return fail(ERROR_ACCESS_DENIED);
      } else {
        create = true;
      }
      break;
    case OPEN_EXISTING:
      if (!exists) return fail(missing_error(host));
      break;
    case OPEN_ALWAYS:
      create = !exists;
      break;
    case TRUNCATE_EXISTING:
      if (!exists) return fail(missing_error(host));
      truncate = true;
      break;
  }
  if (exists && (want_write || truncate || want_delete) && !(st.st_mode & S_IWUSR))
    return fail(ERROR_ACCESS_DENIED);  // read-only file
  if (exists && sharing_conflict(st.st_dev, st.st_ino, want_read, want_write || truncate, want_delete, dwShareMode))
    return fail(ERROR_SHARING_VIOLATION);

  int oflags = O_CLOEXEC;
  oflags |= want_write ? (want_read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (truncate && !want_write) oflags = (oflags & ~O_ACCMODE) | O_RDWR;  // truncation needs a writable descriptor
  if (create) oflags |= O_CREAT | O_EXCL;
  if (truncate) oflags |= O_TRUNC;
  if (flags & FILE_FLAG_WRITE_THROUGH) oflags |= O_DSYNC;
  int fd = ::open(host.c_str(), oflags, 0666);
  if (fd < 0 && errno == EACCES && !want_write && !truncate && !create)
    fd = ::open(host.c_str(), O_PATH | O_CLOEXEC);  // attribute-only access
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) return fail(missing_error(host));
    if (e == EEXIST) return fail(ERROR_FILE_EXISTS);
    return fail(error_from_errno(e));
  }
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return fail(error_from_errno(errno));
  }

  if (create || truncate) {
    // A new (or replaced) file takes the attributes asked for, plus archive.
    DWORD stored = (attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY)) |
                   FILE_ATTRIBUTE_ARCHIVE;
    if (stored != FILE_ATTRIBUTE_ARCHIVE || stored_attributes(host))
      store_attributes(host, StoredAttributes{stored, std::nullopt});
    if (create && (attrs & FILE_ATTRIBUTE_READONLY))
      ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
  }

  auto f = std::make_shared<FileObject>();
  f->fd = fd;
  f->can_read = want_read;
  f->can_write = want_write;
  f->share = dwShareMode;
  f->host = host;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->delete_on_close = flags & FILE_FLAG_DELETE_ON_CLOSE;
  f->archive_marked = create || truncate;
  register_open(f.get(), want_delete);
  uint32_t h = file_table().add(f);
  if (!h) return fail(ERROR_TOO_MANY_OPEN_FILES);
  SetLastError(exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return qv::make_handle<HANDLE>(h);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto f = file_of(hFile);
  if (!f) return FALSE;
  if (lpOverlapped || !lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->can_read) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lock(f->mutex);
  auto* out = static_cast<uint8_t*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::pread(f->fd, out + done, nNumberOfBytesToRead - done, static_cast<off_t>(f->position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      f->position += done;
      *lpNumberOfBytesRead = done;
      SetLastError(error_from_errno(errno));
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  f->position += done;
  *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto f = file_of(hFile);
  if (!f) return FALSE;
  if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lock(f->mutex);
  if (nNumberOfBytesToWrite == 0) return TRUE;
  mark_archive(*f);
  auto* in = static_cast<const uint8_t*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = ::pwrite(f->fd, in + done, nNumberOfBytesToWrite - done, static_cast<off_t>(f->position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      f->position += done;
      *lpNumberOfBytesWritten = done;
      SetLastError(error_from_errno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  f->position += done;
  *lpNumberOfBytesWritten = done;
  return TRUE;
}

namespace {

// Moves the position; false with the last error set.
bool seek(FileObject& f, int64_t distance, DWORD method, uint64_t& result) {
  int64_t base;
  switch (method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = static_cast<int64_t>(f.position); break;
    case FILE_END: {
      struct stat st;
      if (::fstat(f.fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return false;
      }
      base = st.st_size;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
  }
  if ((distance < 0 && base + distance < 0)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (distance > 0 && base > INT64_MAX - distance) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  result = static_cast<uint64_t>(base + distance);
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto f = file_of(hFile);
  if (!f) return INVALID_SET_FILE_POINTER;
  int64_t distance = lpDistanceToMoveHigh
                         ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh))
                                                 << 32) |
                                                static_cast<uint32_t>(lDistanceToMove))
                         : static_cast<int64_t>(lDistanceToMove);
  std::lock_guard lock(f->mutex);
  uint64_t pos;
  if (!seek(*f, distance, dwMoveMethod, pos)) return INVALID_SET_FILE_POINTER;
  if (!lpDistanceToMoveHigh && pos > 0xFFFFFFFEull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  f->position = pos;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(pos >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(pos & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  std::lock_guard lock(f->mutex);
  uint64_t pos;
  if (!seek(*f, liDistanceToMove.QuadPart, dwMoveMethod, pos)) return FALSE;
  f->position = pos;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = static_cast<LONGLONG>(pos);
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto f = file_of(hFile);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  struct stat st;
  if (!lpFileSize || ::fstat(f->fd, &st) != 0) {
    SetLastError(lpFileSize ? error_from_errno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFileSize->QuadPart = st.st_size;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lock(f->mutex);
  mark_archive(*f);
  if (::ftruncate(f->fd, static_cast<off_t>(f->position)) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::fsync(f->fd) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  if (lpCreationTime) *lpCreationTime = make_filetime(creation_time_of(f->host, f->fd, st));
  if (lpLastAccessTime) *lpLastAccessTime = make_filetime(filetime_from_timespec(st.st_atim));
  if (lpLastWriteTime) *lpLastWriteTime = make_filetime(filetime_from_timespec(st.st_mtim));
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  auto f = file_of(hFile);
  if (!f) return FALSE;
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A time of 0xFFFFFFFF:0xFFFFFFFF leaves that time as it is.
  auto given = [](const FILETIME* t) {
    return t && !(t->dwLowDateTime == 0xFFFFFFFFu && t->dwHighDateTime == 0xFFFFFFFFu) &&
           !(t->dwLowDateTime == 0 && t->dwHighDateTime == 0);
  };
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (given(lpLastAccessTime)) times[0] = timespec_from_filetime(filetime_value(*lpLastAccessTime));
  if (given(lpLastWriteTime)) times[1] = timespec_from_filetime(filetime_value(*lpLastWriteTime));
  if ((times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) && ::futimens(f->fd, times) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  if (given(lpCreationTime)) {
    StoredAttributes rec;
    if (auto old = stored_attributes(f->host)) {
      rec = *old;
    } else {
      rec.attributes = FILE_ATTRIBUTE_ARCHIVE;
    }
    rec.creation = filetime_value(*lpCreationTime);
    if (!store_attributes(f->host, rec)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
  uint32_t value = qv::handle_value(hObject);
  if (reinterpret_cast<uintptr_t>(hObject) > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  qv::HandleKind kind = qv::handle_kind(value);
  if (kind == qv::HandleKind::File) {
    if (!file_table().remove(value)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return TRUE;
  }
  std::function<BOOL(HANDLE)> closer;
  {
    std::lock_guard lock(qv::g_closers_mutex);
    closer = qv::g_closers[static_cast<size_t>(kind)];
  }
  if (kind != qv::HandleKind::None && closer) return closer(hObject);
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
