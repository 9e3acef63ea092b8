// The event log: one text line per ReportEvent in <prefix>/eventlog.txt,
// fields separated by tabs:
//   time  source  type  category  event-id  count  string...  data-hex
// with '\', tab, CR and LF in texts written as \\, \t, \r, \n.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

struct EventSource : qv::HandleObject {
  std::string name;
};

qv::HandleTable& source_table() {
  static qv::HandleTable t(qv::HandleKind::EventSource);
  return t;
}

std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[++i];
    out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
  }
  return out;
}

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool parse_number(std::string_view s, unsigned long& out) {
  if (s.empty() || s.size() > 10) return false;
  unsigned long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

HANDLE RegisterEventSourceA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  if ((lpUNCServerName && *lpUNCServerName) || !lpSourceName || !*lpSourceName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<EventSource>();
  s->name = lpSourceName;
  uint32_t h = source_table().add(s);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return qv::make_handle<HANDLE>(h);
}

BOOL DeregisterEventSource(HANDLE hEventLog) {
  if (reinterpret_cast<uintptr_t>(hEventLog) > 0xFFFFFFFFu || !source_table().remove(qv::handle_value(hEventLog))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID, WORD wNumStrings,
                  DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData) {
  auto source = reinterpret_cast<uintptr_t>(hEventLog) > 0xFFFFFFFFu
                    ? nullptr
                    : source_table().get_as<EventSource>(qv::handle_value(hEventLog));
  if (!source) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((wNumStrings && !lpStrings) || (dwDataSize && !lpRawData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SYSTEMTIME t;
  GetSystemTime(&t);
  char head[160];
  std::snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u\t", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  std::string line = head;
  line += escape(source->name);
  std::snprintf(head, sizeof head, "\t%u\t%u\t%u\t%u", wType, wCategory, dwEventID, wNumStrings);
  line += head;
  for (WORD i = 0; i < wNumStrings; ++i) {
    line += '\t';
    line += escape(lpStrings[i] ? lpStrings[i] : "");
  }
  line += '\t';
  static const char kHex[] = "0123456789abcdef";
  auto* data = static_cast<const uint8_t*>(lpRawData);
  for (DWORD i = 0; i < dwDataSize; ++i) {
    line += kHex[data[i] >> 4];
    line += kHex[data[i] & 15];
  }
  line += '\n';

  fs::path file = qv::eventlog::file();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  ::flock(fd, LOCK_EX);
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  int e = errno;
  ::close(fd);
  if (!ok) {
    SetLastError(error_from_errno(e));
    return FALSE;
  }
  return TRUE;
}

namespace qv::eventlog {

std::filesystem::path file() { return prefix::root() / "eventlog.txt"; }

std::vector<Entry> read_all() {
  std::vector<Entry> entries;
  std::ifstream in(file(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto parts = split_tabs(line);
    if (parts.size() < 7) continue;
    unsigned long type, category, id, count;
    if (!parse_number(parts[2], type) || !parse_number(parts[3], category) || !parse_number(parts[4], id) ||
        !parse_number(parts[5], count) || parts.size() != 7 + count || type > 0xFFFF || category > 0xFFFF)
      continue;
    Entry e;
    e.time = std::string(parts[0]);
    e.source = unescape(parts[1]);
    e.type = static_cast<WORD>(type);
    e.category = static_cast<WORD>(category);
    e.event_id = static_cast<DWORD>(id);
    for (unsigned long i = 0; i < count; ++i) e.strings.push_back(unescape(parts[6 + i]));
    std::string_view hex = parts[6 + count];
    bool good = hex.size() % 2 == 0;
    for (size_t i = 0; good && i < hex.size(); i += 2) {
      auto nib = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
      int hi = nib(hex[i]), lo = nib(hex[i + 1]);
      if (hi < 0 || lo < 0) good = false;
      else e.data.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    if (good) entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace qv::eventlog
