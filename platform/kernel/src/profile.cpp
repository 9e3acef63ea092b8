// Private profiles (ini files) over qv::profile::Document.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/prefix.h"
#include "kernel/profile_document.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;
using qv::profile::Document;

namespace {

std::mutex g_write_mutex;

// A bare file name lies in the Windows folder; null is win.ini.
bool profile_path(LPCSTR file, fs::path& host) {
  std::string name = file ? file : "win.ini";
  // A name holding either slash goes to to_host as it stands; "app.ini" becomes
  // "C:\WINDOWS\app.ini".
  if (name.find_first_of("\\/") == std::string::npos) name = "C:\\WINDOWS\\" + name;
  return qv::prefix::to_host(name, host);
}

// Reads the file; a missing file is an empty document (last error
// ERROR_FILE_NOT_FOUND, as Windows leaves it).
bool load(const fs::path& host, Document& doc, bool& existed) {
  existed = false;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file or folder counts as empty. Other open failures return false, so that
    // update stops instead of writing a nearly empty document over a file it could not read.
    if (errno == ENOENT || errno == ENOTDIR) {
      SetLastError(errno == ENOENT ? missing_error(host) : ERROR_PATH_NOT_FOUND);
      doc = Document{};
      return true;
    }
    SetLastError(error_from_errno(errno));
    return false;
  }
  struct stat st;
  // Opening a directory with O_RDONLY succeeds, so the type has to be checked on the descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string bytes;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  doc = Document::parse(bytes);
  existed = true;
  return true;
}

// Serialises writers of this process and of others sharing the prefix.
class WriteLock {
 public:
  // The mutex is taken before the lock file is opened, so threads of one process queue here and
  // not in flock. The lock has a file of its own because save replaces the ini file by rename: a
  // lock on the old file would not hold back a writer that opens the new one.
  WriteLock() : m_guard(g_write_mutex) {
    fs::path lock = qv::prefix::root() / "profile.lock";
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~WriteLock() {
    // Closing the descriptor drops the flock. This body runs before m_guard is destroyed, so the
    // mutex is released last.
    if (m_fd >= 0) ::close(m_fd);
  }

 private:
  std::lock_guard<std::mutex> m_guard;
  int m_fd = -1;
};

// Writes the file through a temporary file renamed over it: a reader, or a
// process that dies meanwhile, sees the old file or the new one, never half.
// Not synced: the profile calls leave the data to the system's cache, as
// Windows does; a settings write per click must not wait for the disk.
// (ext4, by default, writes a file renamed over another out with the rename.)
bool save(const fs::path& host, const Document& doc) {
  struct stat st;
  bool existed = ::stat(host.c_str(), &st) == 0;
  // A rename needs write permission on the folder, not on the file, so without this test a
  // read-only file would be replaced.
  if (existed && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string bytes = doc.serialize();
  // The temporary lies beside the target because rename cannot cross file systems. Its name is
  // fixed for each target, so two saves of one file must not overlap; update calls save under
  // WriteLock for this.
  fs::path tmp = host;
  tmp += ".qvini~";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // Kept here because fchmod, close and unlink can change errno before the write error is
  // reported.
  int e = errno;
  if (ok && existed) ::fchmod(fd, st.st_mode & 07777);
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), host.c_str()) != 0) {
    if (ok) e = errno;
    ::unlink(tmp.c_str());
    SetLastError(error_from_errno(e));
    return false;
  }
  return true;
}

// Loads, edits and saves under one WriteLock, so that one writer's edit is not lost under
// another's. The callback returns whether the file has to be written: on false the file is left
// untouched and the call still succeeds, so removing a key from a missing file gives TRUE and
// creates nothing. Since a missing file loads as an empty document, the first value set creates
// it.
template <class F>
BOOL update(LPCSTR file, F change) {
  fs::path host;
  if (!profile_path(file, host)) return FALSE;
  WriteLock lock;
  Document doc;
  bool existed;
  if (!load(host, doc, existed)) return FALSE;
  if (!change(doc)) return TRUE;  // nothing to change
  return save(host, doc) ? TRUE : FALSE;
}

// Returns the bytes copied without the closing NUL. "abcdef" into a buffer of 4 gives "abc",
// returns 3 and sets ERROR_MORE_DATA; a value that fits leaves the last error as load set it.
DWORD copy_value(const std::string& v, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(buf, v.data(), n);
  buf[n] = 0;
  if (n < v.size()) SetLastError(ERROR_MORE_DATA);
  return static_cast<DWORD>(n);
}

// Ends each item with a NUL and the list with one more. "a" and "bc" take 5 bytes, so a buffer of
// 6 holds them all and the result is 5. A buffer of 5 gets the first 3 bytes and two NULs, and the
// result is 3.
DWORD copy_list(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  std::string all;
  for (const auto& s : items) {
    all += s;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buf, all.data(), all.size());
    buf[all.size()] = 0;
    // An empty list has no item to supply the first of the two closing NULs, so both are written
    // here.
    if (all.empty() && size > 1) buf[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  std::memcpy(buf, all.data(), size - 2);
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  SetLastError(ERROR_MORE_DATA);
  return size - 2;
}

// Windows drops the blanks that end a default value.
std::string default_of(LPCSTR def) {
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

}  // namespace

// A file that cannot be mapped or read acts as an empty document, so the caller still gets the
// default. The section is tested before the key: a null section lists the section names whatever
// the key is.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  fs::path host;
  Document doc;
  bool existed = false;
  if (!profile_path(lpFileName, host) || !load(host, doc, existed)) doc = Document{};
  if (!lpAppName) return copy_list(doc.section_names(), lpReturnedString, nSize);
  if (!lpKeyName) return copy_list(doc.key_names(lpAppName), lpReturnedString, nSize);
  auto v = doc.value(lpAppName, lpKeyName);
  return copy_value(v ? *v : default_of(lpDefault), lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  fs::path host;
  Document doc;
  bool existed = false;
  if (!profile_path(lpFileName, host) || !load(host, doc, existed)) return static_cast<UINT>(nDefault);
  auto v = doc.value(lpAppName, lpKeyName);
  // An empty value gives nDefault, but text that does not start with a number, such as "abc",
  // gives 0.
  if (!v || v->empty()) return static_cast<UINT>(nDefault);
  const std::string& s = *v;
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint32_t n = 0;  // wraps like the 32-bit conversion Windows uses
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(s[i] - '0');
  // "-5x" stops at the x and gives 4294967291, which is -5 again once cast to a signed 32-bit
  // integer.
  return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  fs::path host;
  Document doc;
  bool existed = false;
  if (!lpAppName || !profile_path(lpFileName, host) || !load(host, doc, existed)) doc = Document{};
  return copy_list(lpAppName ? doc.section_lines(lpAppName) : std::vector<std::string>{}, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  if (!lpszReturnBuffer || nSize == 0) return 0;
  fs::path host;
  Document doc;
  bool existed = false;
  if (!profile_path(lpFileName, host) || !load(host, doc, existed)) doc = Document{};
  return copy_list(doc.section_names(), lpszReturnBuffer, nSize);
}

// A null key removes the section and a null string removes the key. A removal that finds nothing
// skips the save, while a set is saved even when the value stays the same.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    // All three null asks to flush a cache this layer does not keep.
    SetLastError(lpKeyName || lpString ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
    return FALSE;
  }
  return update(lpFileName, [&](Document& doc) {
    if (!lpKeyName) return doc.remove_section(lpAppName);
    if (!lpString) return doc.remove_key(lpAppName, lpKeyName);
    doc.set(lpAppName, lpKeyName, lpString);
    return true;
  });
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The strings lie end to end and an empty one closes the list: "a=1\0b=2\0\0" gives two lines.
  // They are unpacked before update takes the lock.
  std::vector<std::string> lines;
  if (lpString)
    for (const char* p = lpString; *p; p += std::strlen(p) + 1) lines.emplace_back(p);
  return update(lpFileName, [&](Document& doc) {
    // Null removes the header too; a list without strings keeps the header and clears the entries.
    if (!lpString) return doc.remove_section(lpAppName);
    doc.replace_section(lpAppName, lines);
    return true;
  });
}

// The win.ini calls pass the bare name, which profile_path puts in the Windows folder, so they
// share the private calls' rules and lock.
DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}
