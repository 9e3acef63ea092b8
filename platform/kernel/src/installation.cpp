// The processes of the prefix (read from /proc) and the guard of the
// installation tools' destructive steps.

#include "kernel/installation.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
#include "kernel/process_ending.h"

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

// QV_PREFIX of a process's environment, or nothing. Every process of the
// machine is asked when the prefix's are listed: one read into a reused
// buffer and one search each.
// The bytes of a process's environment block, in a reused buffer.
size_t read_environment(const char* path, std::vector<char>& env) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t size = 0;
  for (ssize_t n; (n = ::read(fd, env.data() + size, env.size() - size)) > 0;) {
    size += static_cast<size_t>(n);
    if (size == env.size()) env.resize(env.size() * 2);
  }
  ::close(fd);
  return size;
}

bool prefix_of(pid_t pid, std::string& out) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
  thread_local std::vector<char> env(1 << 16);
  size_t size = read_environment(path, env);
  if (size == 0) {
    // A program whose start has just returned may still be setting up its
    // stack, environment included (its image is already in place): asked
    // again for up to 20 ms. Kernel threads, which have no image, have no
    // environment either and are not waited for.
    char exe[32];
    std::snprintf(exe, sizeof exe, "/proc/%d/exe", static_cast<int>(pid));
    char target[8];
    for (int tries = 0; size == 0 && tries < 200 && ::readlink(exe, target, sizeof target) > 0; ++tries) {
      ::usleep(100);
      size = read_environment(path, env);
    }
    if (size == 0) return false;
  }
  // Each variable follows a terminator (or opens the block).
  static constexpr char kName[] = "\0QV_PREFIX=";
  const char* at = nullptr;
  if (size >= sizeof kName - 2 && std::memcmp(env.data(), kName + 1, sizeof kName - 2) == 0) {
    at = env.data();
  } else if (const void* hit = ::memmem(env.data(), size, kName, sizeof kName - 1)) {
    at = static_cast<const char*>(hit) + 1;
  }
  if (!at) return false;
  const char* value = at + sizeof kName - 2;
  const char* end = static_cast<const char*>(std::memchr(value, '\0', size - static_cast<size_t>(value - env.data())));
  out.assign(value, end ? end : env.data() + size);
  return true;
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

bool same_prefix(const std::string& value, const fs::path& root) {
  return !value.empty() && fs::path(value).lexically_normal() == root.lexically_normal();
}

// Fills `out` for pid when it belongs to the prefix at `root` (or is this
// process).
bool describe(pid_t pid, PrefixProcess& out, const fs::path& root = qv::prefix::root()) {
  if (pid != ::getpid()) {
    std::string value;
    if (!prefix_of(pid, value) || !same_prefix(value, root)) return false;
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

// The processes of the prefix at `root`, this one first when asked for.
std::vector<PrefixProcess> processes_of(const fs::path& root, bool with_self) {
  std::vector<PrefixProcess> out;
  PrefixProcess self;
  if (with_self && describe(::getpid(), self, root)) out.push_back(self);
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
    if (describe(pid, p, root)) out.push_back(std::move(p));
  }
  return out;
}

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Pid file descriptors of the other processes of the prefix at `root`, each
// opened before its process is checked, so that a pid reused meanwhile is
// never taken for it.
std::vector<int> open_others(const fs::path& root) {
  std::vector<int> fds;
  for (const auto& p : processes_of(root, false)) {
    const int fd = pidfd_open(static_cast<pid_t>(p.pid));
    if (fd < 0) continue;  // ended meanwhile
    PrefixProcess again;
    pollfd pf{fd, POLLIN, 0};
    if (describe(static_cast<pid_t>(p.pid), again, root) && again.start == p.start && ::poll(&pf, 1, 0) == 0)
      fds.push_back(fd);
    else
      ::close(fd);
  }
  return fds;
}

void close_all(std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
  fds.clear();
}

// Waits until every process of the prefix but this one has ended, or the
// deadline passed; what still runs then is in `left`.
bool wait_for_others(const fs::path& root, std::chrono::steady_clock::time_point deadline, std::vector<int>& left) {
  for (;;) {
    close_all(left);
    left = open_others(root);
    if (left.empty()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::vector<pollfd> pfs;
    for (int fd : left) pfs.push_back(pollfd{fd, POLLIN, 0});
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // Woken when one of them ends; the list is read again, since an ending
    // process may have started another.
    ::poll(pfs.data(), pfs.size(), static_cast<int>(std::min<long long>(ms, 60'000)));
  }
}

}  // namespace

std::vector<PrefixProcess> processes() { return processes_of(qv::prefix::root(), true); }

bool end_processes(const fs::path& root, std::chrono::milliseconds bound) {
  std::vector<int> left;
  if (wait_for_others(root, std::chrono::steady_clock::now() + bound, left)) return true;
  for (int fd : left) ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
  wait_for_others(root, std::chrono::steady_clock::now() + bound, left);
  close_all(left);
  return false;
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
