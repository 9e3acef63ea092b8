// The atom tables: files in the prefix read and extended under flock, so
// that every process of an installation agrees on the numbers.

#include "user/atoms.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"
#include "base/winerror.h"
#include "kernel/prefix.h"

namespace {

constexpr UINT kFirstAtom = 0xC000;
constexpr UINT kLastAtom = 0xFFFF;
constexpr size_t kMaxNameLength = 255;
// A table holds at most 16384 names of at most 255 characters (escaped: 510
// bytes) plus the number and line end; a bigger file is not a table.
constexpr off_t kMaxFileSize = off_t{16384} * 520;

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_DATA;
  }
}

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);  // also releases the lock
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

struct Entry {
  UINT number;
  std::string name;
};

std::string Escape(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      default: return std::nullopt;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The readable lines of a table; `used` also gets the numbers of lines whose
// name could not be read, so they are never handed out twice.
void Parse(std::string_view text, std::vector<Entry>& entries, std::set<UINT>& used) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (line.size() < 6 || line[4] != ' ') continue;
    UINT number = 0;
    bool hex = true;
    for (size_t k = 0; k < 4; ++k) {
      int d = HexDigit(line[k]);
      if (d < 0) hex = false;
      number = number * 16 + static_cast<UINT>(d < 0 ? 0 : d);
    }
    if (!hex || number < kFirstAtom || number > kLastAtom) continue;
    if (!used.insert(number).second) continue;  // the first line with a number wins
    std::optional<std::string> name = Unescape(line.substr(5));
    if (!name || name->empty() || name->size() > kMaxNameLength) continue;
    entries.push_back({number, std::move(*name)});
  }
}

bool ReadAll(int fd, std::string& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  if (st.st_size > kMaxFileSize) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  out.assign(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(ErrorFromErrno(n < 0 ? errno : ENOSPC));
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
  }
  return true;
}

// Finds name in the table file, adding it when `add` is set. 0 with the last
// error on failure.
UINT LookUp(const char* file, std::string_view name, bool add) {
  std::filesystem::path path = qv::prefix::root() / file;
  int flags = add ? (O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
  Fd fd(::open(path.c_str(), flags, 0644));
  if (fd.get() < 0) {
    SetLastError(!add && errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
    return 0;
  }
  if (!Lock(fd.get())) return 0;
  std::string text;
  if (!ReadAll(fd.get(), text)) return 0;
  std::vector<Entry> entries;
  std::set<UINT> used;
  Parse(text, entries, used);
  for (const Entry& e : entries) {
    if (qv::cp1252_iequals(e.name, name)) return e.number;
  }
  if (!add) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  UINT number = used.empty() ? kFirstAtom : *used.rbegin() + 1;
  if (number > kLastAtom) {
    number = 0;
    for (UINT n = kFirstAtom; n <= kLastAtom; ++n) {
      if (!used.count(n)) {
        number = n;
        break;
      }
    }
    if (number == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  if (!text.empty() && text.back() != '\n') line.push_back('\n');  // a torn last line
  for (int shift = 12; shift >= 0; shift -= 4) line.push_back(kHex[(number >> shift) & 0xF]);
  line.push_back(' ');
  line += Escape(name);
  line.push_back('\n');
  if (!WriteAll(fd.get(), line)) return 0;
  return number;
}

bool ValidName(LPCSTR name) {
  if (!name || !*name || std::strlen(name) > kMaxNameLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// An integer atom: MAKEINTATOM(n) or "#n" with n in 1..0xBFFF. Returns true
// when lpString is one (atom 0 when its value is out of range).
bool IntegerAtom(LPCSTR lpString, ATOM& atom) {
  auto value = reinterpret_cast<ULONG_PTR>(lpString);
  if (value != 0 && value < 0x10000) {
    atom = (value < MAXINTATOM) ? static_cast<ATOM>(value) : 0;
    return true;
  }
  if (!lpString || lpString[0] != '#' || lpString[1] == '\0') return false;
  ULONG_PTR n = 0;
  for (const char* p = lpString + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<ULONG_PTR>(*p - '0');
    if (n >= MAXINTATOM) {
      atom = 0;
      return true;
    }
  }
  atom = static_cast<ATOM>(n);
  return true;
}

ATOM GlobalAtom(LPCSTR lpString, bool add) {
  ATOM atom = 0;
  if (IntegerAtom(lpString, atom)) {
    if (atom == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return atom;
  }
  if (!ValidName(lpString)) return 0;
  return static_cast<ATOM>(LookUp("globalatoms.txt", lpString, add));
}

}  // namespace

UINT RegisterWindowMessageA(LPCSTR lpString) {
  if (!ValidName(lpString)) return 0;
  return LookUp("atoms.txt", lpString, true);
}

ATOM GlobalAddAtomA(LPCSTR lpString) { return GlobalAtom(lpString, true); }

ATOM GlobalFindAtomA(LPCSTR lpString) { return GlobalAtom(lpString, false); }

UINT GlobalGetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize) {
  if (!lpBuffer || nSize < 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string name;
  if (nAtom == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (nAtom < MAXINTATOM) {
    name = "#" + std::to_string(nAtom);
  } else {
    std::filesystem::path path = qv::prefix::root() / "globalatoms.txt";
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (fd.get() < 0 || !Lock(fd.get()) || !ReadAll(fd.get(), text)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    std::vector<Entry> entries;
    std::set<UINT> used;
    Parse(text, entries, used);
    bool found = false;
    for (const Entry& e : entries) {
      if (e.number == nAtom) {
        name = e.name;
        found = true;
        break;
      }
    }
    if (!found) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
  }
  size_t n = std::min(name.size(), static_cast<size_t>(nSize - 1));
  std::memcpy(lpBuffer, name.data(), n);
  lpBuffer[n] = '\0';
  return static_cast<UINT>(n);
}
