// The processes of the prefix (read from /proc) and the guard of the
// installation tools' destructive steps.

#include "kernel/installation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/codepage.h"
#include "base/winerror.h"
#include "kernel/prefix.h"

namespace qv::installation {

namespace fs = std::filesystem;

namespace {

bool read_whole(const std::string& file, std::string& out) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

// QV_PREFIX of a process's environment, or nothing.
bool prefix_of(pid_t pid, std::string& out) {
  std::string env;
  if (!read_whole("/proc/" + std::to_string(pid) + "/environ", env)) return false;
  size_t pos = 0;
  while (pos < env.size()) {
    size_t end = env.find('\0', pos);
    if (end == std::string::npos) end = env.size();
    if (env.compare(pos, 10, "QV_PREFIX=") == 0) {
      out = env.substr(pos + 10, end - pos - 10);
      return true;
    }
    pos = end + 1;
  }
  return false;
}

// State, parent and start time from /proc/<pid>/stat (the fields after
// the command, which may itself hold blanks and parentheses).
bool read_stat(pid_t pid, std::string& state, DWORD& parent, unsigned long long& start) {
  std::string text;
  if (!read_whole("/proc/" + std::to_string(pid) + "/stat", text)) return false;
  size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::vector<std::string> fields;
  for (size_t pos = close + 1; pos < text.size();) {
    size_t begin = text.find_first_not_of(" \n", pos);
    if (begin == std::string::npos) break;
    size_t end = text.find_first_of(" \n", begin);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(begin, end - begin));
    pos = end;
  }
  // state is fields[0], ppid fields[1], starttime fields[19].
  if (fields.size() < 20) return false;
  state = fields[0];
  parent = static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10));
  start = std::strtoull(fields[19].c_str(), nullptr, 10);
  return true;
}

// A process that has ended but is not reaped yet no longer runs.
bool stat_of(pid_t pid, DWORD& parent, unsigned long long& start) {
  std::string state;
  return read_stat(pid, state, parent, start) && state != "Z" && state != "X";
}

std::string image_name(const fs::path& program) {
  std::string windows = qv::prefix::to_windows(program);
  size_t cut = windows.find_last_of("\\/");
  std::string name = cut == std::string::npos ? windows : windows.substr(cut + 1);
  if (name.find('.') == std::string::npos) name += ".exe";
  return name;
}

bool same_prefix(const std::string& value) {
  return !value.empty() && fs::path(value).lexically_normal() == qv::prefix::root().lexically_normal();
}

// Fills `out` for pid when it belongs to the prefix (or is this process).
bool describe(pid_t pid, PrefixProcess& out) {
  if (pid != ::getpid()) {
    std::string value;
    if (!prefix_of(pid, value) || !same_prefix(value)) return false;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return false;  // ended, or a zombie
  out.pid = static_cast<DWORD>(pid);
  if (!stat_of(pid, out.parent, out.start)) return false;
  out.program = exe;
  out.image = image_name(exe);
  return true;
}

// True when a process's program or one of its mapped files is dev/ino.
bool uses(pid_t pid, dev_t dev, ino_t ino) {
  std::string base = "/proc/" + std::to_string(pid);
  struct stat st;
  if (::stat((base + "/exe").c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) return true;
  std::string maps;
  if (!read_whole(base + "/maps", maps)) return false;
  // "start-end perms offset major:minor inode path"
  std::istringstream in(maps);
  std::string line;
  while (std::getline(in, line)) {
    unsigned maj = 0, min = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %llu", &maj, &min, &inode) != 3) continue;
    if (inode == static_cast<unsigned long long>(ino) && maj == major(dev) && min == minor(dev)) return true;
  }
  return false;
}

bool may_be_image(const fs::path& host, const struct stat& st) {
  if (st.st_mode & 0111) return true;
  std::string ext = host.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".so" || ext == ".dll" || ext == ".ocx" || ext == ".exe";
}

bool deny(DWORD error) {
  SetLastError(error);
  return false;
}

// Folders that hold the system or every program: never emptied or removed.
constexpr const char* kProtected[] = {"drive_c/windows", "drive_c/windows/system32", "drive_c/program files",
                                      "drive_c/program files/common files"};

}  // namespace

std::vector<PrefixProcess> processes() {
  std::vector<PrefixProcess> out;
  PrefixProcess self;
  if (describe(::getpid(), self)) out.push_back(self);
  DIR* d = ::opendir("/proc");
  if (!d) return out;
  std::vector<pid_t> pids;
  while (dirent* e = ::readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (*end || pid <= 0 || pid == ::getpid()) continue;
    pids.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(d);
  std::sort(pids.begin(), pids.end());
  for (pid_t pid : pids) {
    PrefixProcess p;
    if (describe(pid, p)) out.push_back(std::move(p));
  }
  return out;
}

bool find_process(DWORD pid, PrefixProcess& out) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return false;
  return describe(static_cast<pid_t>(pid), out);
}

bool start_time(DWORD pid, unsigned long long& start) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return false;
  std::string state;
  DWORD parent = 0;
  return read_stat(static_cast<pid_t>(pid), state, parent, start);
}

bool image_in_use(const fs::path& host) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !may_be_image(host, st)) return false;
  for (auto& p : processes())
    if (uses(static_cast<pid_t>(p.pid), st.st_dev, st.st_ino)) return true;
  return false;
}

bool may_destroy(std::string_view windows_path, Step step) {
  fs::path host;
  if (!qv::prefix::to_host(windows_path, host)) return false;
  host = host.lexically_normal();
  fs::path root = qv::prefix::root().lexically_normal();
  if (!qv::prefix::is_inside(host)) return deny(ERROR_ACCESS_DENIED);
  std::vector<std::string> parts;
  for (auto& part : host.lexically_relative(root))
    if (!part.empty() && part != ".") parts.push_back(part.string());
  // Only what lies below a drive: the prefix's own files sit beside the
  // drives, and a drive root is never a target.
  if (parts.size() < 2 || parts.front().rfind("drive_", 0) != 0) return deny(ERROR_ACCESS_DENIED);
  std::string key;
  for (auto& part : parts) key += (key.empty() ? "" : "/") + part;
  for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* p : kProtected)
    if (key == p) return deny(ERROR_ACCESS_DENIED);
  // No link on the way, nor as the target: a step never acts through one.
  fs::path walk = root / parts.front();
  for (size_t i = 1; i < parts.size(); ++i) {
    walk /= parts[i];
    struct stat st;
    if (::lstat(walk.c_str(), &st) != 0) break;  // the rest does not exist
    if (S_ISLNK(st.st_mode)) return deny(ERROR_ACCESS_DENIED);
  }
  if ((step == Step::RemoveFile || step == Step::ClearReadOnly) && image_in_use(host))
    return deny(ERROR_SHARING_VIOLATION);
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace qv::installation
