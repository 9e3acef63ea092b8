// FindFirstFile / FindNextFile / FindClose.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

struct FindObject : qv::HandleObject {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

qv::HandleTable& find_table() {
  static qv::HandleTable t(qv::HandleKind::Find);
  return t;
}

unsigned char up(char c) { return qv::cp1252_upper(static_cast<unsigned char>(c)); }

// Windows' wildcard rules, case-insensitive: '*' any run; '?' one character,
// or none before a '.' or the end of the name; a '.' followed by a wildcard
// or ending the pattern also matches the end of the name; a '*' followed by
// '.' cannot swallow the name's last '.'.
bool wildcard_match(std::string_view pat, std::string_view name) {
  size_t m = pat.size(), n = name.size();
  size_t last_dot = name.rfind('.');
  // ok[i][j]: pat[i..] matches name[j..]; filled from the end.
  std::vector<char> ok((m + 1) * (n + 1), 0);
  auto at = [&](size_t i, size_t j) -> char& { return ok[i * (n + 1) + j]; };
  at(m, n) = 1;
  for (size_t i = m; i-- > 0;) {
    char p = pat[i];
    for (size_t j = n + 1; j-- > 0;) {
      bool r = false;
      if (p == '*') {
        bool dos_star = i + 1 < m && pat[i + 1] == '.';
        r = at(i + 1, j) || (j < n && !(dos_star && j == last_dot) && at(i, j + 1));
      } else if (p == '?') {
        r = (j < n && at(i + 1, j + 1)) || ((j == n || name[j] == '.') && at(i + 1, j));
      } else if (p == '.') {
        bool dos_dot = i + 1 == m || pat[i + 1] == '*' || pat[i + 1] == '?';
        r = (j < n && name[j] == '.' && at(i + 1, j + 1)) || (dos_dot && j == n && at(i + 1, j));
      } else {
        r = j < n && up(p) == up(name[j]) && at(i + 1, j + 1);
      }
      at(i, j) = r;
    }
  }
  return at(0, 0);
}

bool fill(const fs::path& host, const std::string& name, WIN32_FIND_DATAA& d) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 && ::lstat(host.c_str(), &st) != 0) return false;
  std::memset(&d, 0, sizeof d);
  d.dwFileAttributes = attributes_of(host, st);
  d.ftCreationTime = make_filetime(creation_time_of(host, -1, st));
  d.ftLastAccessTime = make_filetime(filetime_from_timespec(st.st_atim));
  d.ftLastWriteTime = make_filetime(filetime_from_timespec(st.st_mtim));
  if (!S_ISDIR(st.st_mode)) {
    auto size = static_cast<uint64_t>(st.st_size);
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::strncpy(d.cFileName, name.c_str(), MAX_PATH - 1);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view spec(lpFileName);
  size_t cut = spec.find_last_of("\\/");
  if (cut == std::string_view::npos && spec.size() >= 2 && spec[1] == ':') cut = 1;
  std::string dir = cut == std::string_view::npos ? std::string(".") : std::string(spec.substr(0, cut + 1));
  std::string_view pattern = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  for (char c : pattern) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '|' || c == '<' || c == '>' || c == '"') {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
  }
  std::string full_dir;
  fs::path host_dir;
  if (!qv::prefix::full_path(dir, full_dir) || !qv::prefix::to_host(dir, host_dir)) return INVALID_HANDLE_VALUE;
  bool drive_root = full_dir.size() == 3 && full_dir[1] == ':';
  bool host_root = full_dir == "/";

  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  std::vector<std::pair<std::string, fs::path>> names;  // cp1252 name, host path
  std::error_code ec;
  for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = qv::utf8_to_cp1252(it->path().filename().string());
    if (wildcard_match(pattern, name)) names.emplace_back(std::move(name), it->path());
  }
  if (ec) {
    SetLastError(error_from_errno(ec.value()));
    return INVALID_HANDLE_VALUE;
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    int c = qv::cp1252_icompare(a.first, b.first);
    return c ? c < 0 : a.first < b.first;
  });

  auto find = std::make_shared<FindObject>();
  WIN32_FIND_DATAA d;
  if (!drive_root && !host_root) {
    if (wildcard_match(pattern, ".") && fill(host_dir, ".", d)) find->entries.push_back(d);
    if (wildcard_match(pattern, "..") && fill(host_dir.parent_path(), "..", d)) find->entries.push_back(d);
  }
  for (const auto& [name, path] : names)
    if (fill(path, name, d)) find->entries.push_back(d);
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = find->entries[0];
  find->next = 1;
  uint32_t h = find_table().add(find);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return qv::make_handle<HANDLE>(h);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto find = find_table().get_as<FindObject>(qv::handle_value(hFindFile));
  if (!find || reinterpret_cast<uintptr_t>(hFindFile) > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  if (reinterpret_cast<uintptr_t>(hFindFile) > 0xFFFFFFFFu || !find_table().remove(qv::handle_value(hFindFile))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
