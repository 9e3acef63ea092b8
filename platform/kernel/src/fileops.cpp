// Copying, moving and deleting files, folders, attributes, temporary names.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/codepage.h"
#include "kernel/installation.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool is_read_only(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// Copies the bytes of one open file to another.
bool copy_bytes(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

// CopyFile on host paths; the target must not be open elsewhere.
BOOL copy_file(const fs::path& from, const fs::path& to, bool fail_if_exists) {
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) return fail(errno == ENOENT ? missing_error(from) : error_from_errno(errno));
  if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (sharing_conflict(src.st_dev, src.st_ino, true, false, false, FILE_SHARE_READ))
    return fail(ERROR_SHARING_VIOLATION);
  struct stat dst;
  bool exists = ::stat(to.c_str(), &dst) == 0;
  if (exists) {
    if (fail_if_exists) return fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || is_read_only(dst)) return fail(ERROR_ACCESS_DENIED);
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return fail(ERROR_SHARING_VIOLATION);
    if (sharing_conflict(dst.st_dev, dst.st_ino, false, true, false, 0)) return fail(ERROR_SHARING_VIOLATION);
  }
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(error_from_errno(errno));
  // Write beside the target and rename, so a failed copy leaves no half file.
  fs::path tmp = to;
  tmp += ".qvcopy~";
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return fail(e == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(e));
  }
  bool ok = copy_bytes(in, out);
  int e = errno;
  ::close(in);
  if (ok) {
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
    if (is_read_only(src)) ::fchmod(out, src.st_mode & 0777);
  }
  ok = ::close(out) == 0 && ok;
  if (ok && fail_if_exists && ::link(tmp.c_str(), to.c_str()) != 0) {
    e = errno;
    ::unlink(tmp.c_str());
    return fail(e == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(e));
  }
  if (ok && fail_if_exists) {
    ::unlink(tmp.c_str());
  } else if (!ok || ::rename(tmp.c_str(), to.c_str()) != 0) {
    if (ok) e = errno;
    ::unlink(tmp.c_str());
    return fail(error_from_errno(e));
  }
  auto rec = stored_attributes(from);
  if (rec) {
    rec->creation.reset();
    store_attributes(to, *rec);
  } else if (exists) {
    forget_attributes(to);
  }
  return TRUE;
}

// The target path of a rename: the parent resolved case-insensitively, the
// last name as given (so "a.txt" -> "A.TXT" changes the case).
bool rename_target(LPCSTR name, fs::path& out) {
  fs::path mapped;
  if (!map_path(name, mapped)) return false;
  std::string full;
  if (!qv::prefix::full_path(name, full)) return false;
  size_t cut = full.find_last_of("\\/");
  std::string last = cut == std::string::npos ? full : full.substr(cut + 1);
  if (last.empty()) {
    out = mapped;
    return true;
  }
  out = mapped.parent_path() / qv::cp1252_to_utf8(last);
  return true;
}

}  // namespace

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  fs::path from, to;
  if (!map_path(lpExistingFileName, from) || !map_path(lpNewFileName, to)) return FALSE;
  return copy_file(from, to, bFailIfExists);
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return fail(ERROR_INVALID_PARAMETER);
  if (!lpNewFileName) return fail(ERROR_INVALID_PARAMETER);  // delete-at-reboot is not offered
  fs::path from, to;
  if (!map_path(lpExistingFileName, from) || !rename_target(lpNewFileName, to)) return FALSE;
  struct stat src;
  if (::lstat(from.c_str(), &src) != 0) return fail(errno == ENOENT ? missing_error(from) : error_from_errno(errno));
  if (open_without_share_delete(src.st_dev, src.st_ino)) return fail(ERROR_SHARING_VIOLATION);
  struct stat dst;
  bool exists = ::stat(to.c_str(), &dst) == 0;
  bool same = exists && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
  if (exists && !same) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || is_read_only(dst)) return fail(ERROR_ACCESS_DENIED);
    if (open_without_share_delete(dst.st_dev, dst.st_ino)) return fail(ERROR_SHARING_VIOLATION);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int e = errno;
    if (e == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(src.st_mode)) {
      if (!copy_file(from, to, false)) return FALSE;
      if (::unlink(from.c_str()) != 0) return fail(error_from_errno(errno));
      forget_attributes(from);
      return TRUE;
    }
    if (e == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    return fail(error_from_errno(e));
  }
  if (exists && !same) forget_attributes(to);
  move_attributes(from, to);
  return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  fs::path host;
  if (!map_path(lpFileName, host)) return FALSE;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return fail(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (!S_ISLNK(st.st_mode) && is_read_only(st)) return fail(ERROR_ACCESS_DENIED);
  if (open_without_share_delete(st.st_dev, st.st_ino)) return fail(ERROR_SHARING_VIOLATION);
  // The image of a running program or a loaded library cannot go, nor the
  // ".exe" whose program beside it runs.
  if (S_ISREG(st.st_mode) && qv::installation::image_in_use(host)) return fail(ERROR_SHARING_VIOLATION);
  if (qv::cp1252_iequals(host.extension().string(), ".exe")) {
    fs::path bare = host;
    bare.replace_extension();
    if (qv::installation::image_in_use(bare)) return fail(ERROR_SHARING_VIOLATION);
  }
  if (::unlink(host.c_str()) != 0) return fail(error_from_errno(errno));
  forget_attributes(host);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  fs::path host;
  if (!map_path(lpPathName, host)) return FALSE;
  if (::mkdir(host.c_str(), 0777) != 0) {
    int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(ERROR_PATH_NOT_FOUND);
    return fail(error_from_errno(e));
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  fs::path host;
  if (!map_path(lpPathName, host)) return FALSE;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return fail(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
  if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
  auto rec = stored_attributes(host);
  if (rec && (rec->attributes & FILE_ATTRIBUTE_READONLY)) return fail(ERROR_ACCESS_DENIED);
  if (::rmdir(host.c_str()) != 0) return fail(error_from_errno(errno));
  forget_attributes(host);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  fs::path host;
  if (!map_path(lpFileName, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes_of(host, st);
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return fail(ERROR_INVALID_PARAMETER);
  fs::path host;
  if (!map_path(lpFileName, host)) return FALSE;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0)
    return fail(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  d->dwFileAttributes = attributes_of(host, st);
  d->ftCreationTime = make_filetime(creation_time_of(host, -1, st));
  d->ftLastAccessTime = make_filetime(filetime_from_timespec(st.st_atim));
  d->ftLastWriteTime = make_filetime(filetime_from_timespec(st.st_mtim));
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return TRUE;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  fs::path host;
  if (!map_path(lpFileName, host)) return FALSE;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0)
    return fail(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
  bool dir = S_ISDIR(st.st_mode);
  DWORD settable = dir ? (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE)
                       : (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_TEMPORARY);
  DWORD stored = dwFileAttributes & settable;
  if (!dir) {
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                        ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                        : (mode & S_IWUSR ? mode : mode | S_IWUSR | ((mode & S_IRGRP) ? S_IWGRP : 0));
    if (wanted != mode && ::chmod(host.c_str(), wanted) != 0) return fail(error_from_errno(errno));
  }
  auto old = stored_attributes(host);
  bool is_default = dir ? stored == 0 : stored == FILE_ATTRIBUTE_ARCHIVE;
  if (is_default && (!old || !old->creation)) {
    if (old) forget_attributes(host);
    return TRUE;
  }
  StoredAttributes rec;
  rec.attributes = stored;
  if (old) rec.creation = old->creation;
  if (!store_attributes(host, rec)) return fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = lpPathName;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
  auto name_for = [&](unsigned n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
    return dir + prefix + hex + ".TMP";
  };
  if (uUnique) {
    std::string name = name_for(uUnique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFFu;
  }
  unsigned start = (GetTickCount() & 0xFFFFu) ? (GetTickCount() & 0xFFFFu) : 1;
  unsigned n = start;
  do {
    std::string name = name_for(n);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    n = (n + 1) & 0xFFFFu;
    if (n == 0) n = 1;
  } while (n != start);
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
