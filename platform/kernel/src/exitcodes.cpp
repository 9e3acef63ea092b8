// Exit codes of the prefix's processes, kept in the prefix's bookkeeping
// (see kernel/installation.h), and the hook that records this process's own
// code when it calls exit() or returns from main.
//
// The code runs in exit handlers too, so it keeps to system calls and
// plain strings: no stream, no lazily built static.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/installation.h"
#include "sync_internal.h"

namespace fs = std::filesystem;

namespace qv::installation {

namespace {

constexpr const char* kFolder = "exit-codes";

std::string boot_id() {
  char buf[64] = {};
  int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf - 1) : -1;
  if (fd >= 0) ::close(fd);
  std::string id;
  for (ssize_t i = 0; i < n; ++i)
    if ((buf[i] >= '0' && buf[i] <= '9') || (buf[i] >= 'a' && buf[i] <= 'f') || buf[i] == '-') id += buf[i];
  return id.empty() ? std::string("unknown") : id;
}

std::string record_name(DWORD pid, unsigned long long start) {
  return std::to_string(pid) + "-" + std::to_string(start);
}

// "<pid>-<start>" of a record's name (a temporary's name has more after it).
bool parse_name(const char* name, DWORD& pid, unsigned long long& start) {
  char* end = nullptr;
  errno = 0;
  unsigned long p = std::strtoul(name, &end, 10);
  if (end == name || *end != '-' || errno) return false;
  const char* s = end + 1;
  unsigned long long t = std::strtoull(s, &end, 10);
  if (end == s || *end || errno || p > 0xFFFFFFFFul) return false;
  pid = static_cast<DWORD>(p);
  start = t;
  return true;
}

void remove_folder(const std::string& folder) {
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        ::unlinkat(::dirfd(d), e->d_name, 0);
    ::closedir(d);
  }
  ::rmdir(folder.c_str());
}

// Earlier boots' folders; in this boot's, earlier processes with the same
// pid and whatever is older than the records' life.
void prune(const std::string& top, const std::string& boot, DWORD pid, unsigned long long start) {
  if (DIR* d = ::opendir(top.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' && boot != e->d_name) remove_folder(top + "/" + e->d_name);
    ::closedir(d);
  }
  DIR* d = ::opendir((top + "/" + boot).c_str());
  if (!d) return;
  const time_t oldest = std::time(nullptr) - static_cast<time_t>(exit_record_life);
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    DWORD other_pid = 0;
    unsigned long long other_start = 0;
    if (parse_name(e->d_name, other_pid, other_start) && other_pid == pid && other_start < start) {
      ::unlinkat(::dirfd(d), e->d_name, 0);
      continue;
    }
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_mtime < oldest)
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

std::atomic<unsigned> g_temporaries{0};

}  // namespace

fs::path exit_record_folder(const fs::path& root) { return root / kFolder / boot_id(); }

ExitRecord record_exit(const fs::path& root, DWORD pid, unsigned long long start, DWORD code) {
  if (root.empty()) return ExitRecord::Failed;
  const std::string top = (root / kFolder).string();
  const std::string boot = boot_id();
  const std::string folder = top + "/" + boot;
  ::mkdir(top.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  const std::string final_name = folder + "/" + record_name(pid, start);
  // Written whole under a name of its own, then linked into place: a reader
  // never sees half a record, and the first link wins.
  const std::string temporary = final_name + ".tmp" + std::to_string(::getpid()) + "-" +
                                std::to_string(g_temporaries.fetch_add(1, std::memory_order_relaxed));
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return ExitRecord::Failed;
  const std::string text = std::to_string(code) + "\n";
  const bool wrote = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  ExitRecord result = ExitRecord::Failed;
  if (wrote) {
    if (::link(temporary.c_str(), final_name.c_str()) == 0)
      result = ExitRecord::Written;
    else if (errno == EEXIST)
      result = ExitRecord::Exists;
  }
  ::unlink(temporary.c_str());
  prune(top, boot, pid, start);
  return result;
}

bool recorded_exit(const fs::path& root, DWORD pid, unsigned long long start, DWORD& code) {
  if (root.empty()) return false;
  const std::string file = (exit_record_folder(root) / record_name(pid, start)).string();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buf[16] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  unsigned long long value = 0;
  ssize_t i = 0;
  for (; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) value = value * 10 + static_cast<unsigned>(buf[i] - '0');
  if (i == 0 || i > 10 || value > 0xFFFFFFFFull || (i < n && !(buf[i] == '\n' && i + 1 == n))) return false;
  code = static_cast<DWORD>(value);
  return true;
}

void forget_exit(const fs::path& root, DWORD pid, unsigned long long start) {
  if (root.empty()) return;
  ::unlink((exit_record_folder(root) / record_name(pid, start)).c_str());
}

}  // namespace qv::installation

namespace qv::process {

namespace {

// QV_PREFIX as this process started with it: the prefix it belongs to.
char g_own_root[PATH_MAX];

void record_on_exit(int status, void*) { record_own_exit(static_cast<DWORD>(status)); }

// Registered when the library loads, before the program's own exit
// handlers: it runs after them, with the status exit() was given.
__attribute__((constructor)) void register_own_exit() {
  const char* env = ::getenv("QV_PREFIX");
  if (!env || !*env) return;
  std::string root = env;
  // A relative prefix is taken from the folder the program started in.
  if (root.front() != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return;
    root = std::string(cwd) + "/" + root;
  }
  if (root.size() >= sizeof g_own_root) return;
  std::memcpy(g_own_root, root.c_str(), root.size() + 1);
  ::on_exit(record_on_exit, nullptr);
}

}  // namespace

void record_own_exit(DWORD code) {
  unsigned long long start = 0;
  const DWORD pid = static_cast<DWORD>(::getpid());
  if (g_own_root[0] && qv::installation::start_time(pid, start))
    qv::installation::record_exit(g_own_root, pid, start, code);
}

}  // namespace qv::process
