// Processes: finding the program of a Windows command line, the launcher
// (posix_spawn, or a recorder in tests), process handles and exit codes.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "base/codepage.h"
#include "kernel/installation.h"
#include "kernel/prefix.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"
#include "sync_internal.h"

extern char** environ;

namespace fs = std::filesystem;

namespace qv::process {

HandleTable& process_table() {
  static HandleTable t(HandleKind::Process);
  return t;
}

namespace {

std::mutex g_launcher_m;
Launcher g_launcher;

std::mutex g_children_m;
std::map<DWORD, std::weak_ptr<ProcessObject>>& g_children = *new std::map<DWORD, std::weak_ptr<ProcessObject>>;
std::atomic<DWORD> g_next_recorded_pid{0x40000000};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool ends_with_exe(std::string_view s) {
  return s.size() >= 4 && qv::cp1252_iequals(s.substr(s.size() - 4), ".exe");
}

bool is_program(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Linux program of a Windows file name, when one exists: for "x.exe"
// the file "x" beside it, else the file itself. `error` tells why not.
bool program_of(const std::string& windows_name, fs::path& program, DWORD& error) {
  fs::path host;
  if (!qv::prefix::to_host(windows_name, host)) {
    error = GetLastError();
    return false;
  }
  if (ends_with_exe(windows_name)) {
    fs::path bare;
    if (qv::prefix::to_host(windows_name.substr(0, windows_name.size() - 4), bare) && is_program(bare)) {
      program = bare;
      return true;
    }
    // A Windows program with no Linux one beside it cannot run.
    error = is_program(host) ? ERROR_BAD_EXE_FORMAT : ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (!is_program(host)) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (::access(host.c_str(), X_OK) != 0) {
    error = ERROR_BAD_EXE_FORMAT;
    return false;
  }
  program = host;
  return true;
}

// Resolves a program name as CreateProcess does (".exe" added to a name
// without extension; a name without folder searched in the usual folders,
// never on the host's PATH). Fills windows_program and program or error.
bool resolve(std::string name, bool search, LaunchRequest& r) {
  size_t cut = name.find_last_of("\\/");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (search && last.find('.') == std::string::npos) name += ".exe";
  bool has_dir = cut != std::string::npos || (name.size() >= 2 && name[1] == ':');
  std::vector<std::string> candidates;
  if (has_dir || !search) {
    std::string full;
    if (!qv::prefix::full_path(name, full)) {
      r.windows_program = name;
      r.error = GetLastError();
      return false;
    }
    candidates.push_back(full);
  } else {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::vector<std::string> dirs;
    if (!ec) dirs.push_back(qv::prefix::to_windows(self.parent_path()));
    dirs.push_back(qv::prefix::current_directory());
    dirs.push_back("C:\\WINDOWS\\system32");
    dirs.push_back("C:\\WINDOWS");
    for (auto& d : dirs) {
      if (!d.empty() && d.back() != '\\' && d.back() != '/') d += d.front() == '/' ? '/' : '\\';
      candidates.push_back(d + name);
    }
  }
  DWORD first_error = 0;
  for (auto& c : candidates) {
    DWORD err = 0;
    fs::path program;
    if (program_of(c, program, err)) {
      r.windows_program = c;
      r.program = program;
      r.error = 0;
      return true;
    }
    // A file that exists but cannot run says more than a missing one.
    if (!first_error || (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)) first_error = err;
  }
  r.windows_program = has_dir || !search ? candidates.front() : name;
  r.error = first_error ? first_error : ERROR_FILE_NOT_FOUND;
  return false;
}

// Argument parsing of the C runtime, from `pos` on.
std::vector<std::string> split_args(std::string_view s, size_t pos) {
  std::vector<std::string> out;
  size_t n = s.size();
  while (pos < n) {
    while (pos < n && is_blank(s[pos])) ++pos;
    if (pos >= n) break;
    std::string arg;
    bool quoted = false;
    while (pos < n && (quoted || !is_blank(s[pos]))) {
      if (s[pos] == '\\') {
        size_t count = 0;
        while (pos < n && s[pos] == '\\') ++count, ++pos;
        if (pos < n && s[pos] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg += '"';
            ++pos;
          }
        } else {
          arg.append(count, '\\');
        }
        continue;
      }
      if (s[pos] == '"') {
        if (quoted && pos + 1 < n && s[pos + 1] == '"') {
          arg += '"';  // "" inside quotes is one quote
          pos += 2;
          continue;
        }
        quoted = !quoted;
        ++pos;
        continue;
      }
      arg += s[pos++];
    }
    out.push_back(std::move(arg));
  }
  return out;
}

// The program token of a command line: quoted up to the closing quote, else
// up to the first blank. `end` receives where the arguments start.
std::string first_token(std::string_view s, size_t& end) {
  size_t pos = 0;
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  if (pos < s.size() && s[pos] == '"') {
    size_t close = s.find('"', pos + 1);
    if (close == std::string_view::npos) close = s.size();
    end = std::min(close + 1, s.size());
    return std::string(s.substr(pos + 1, close - pos - 1));
  }
  size_t stop = pos;
  while (stop < s.size() && !is_blank(s[stop])) ++stop;
  end = stop;
  return std::string(s.substr(pos, stop - pos));
}

// Programs run only from inside the prefix, so that what an installation
// starts is part of it; the setting LaunchOutsidePrefix lets a test run its
// own helper programs, and the desktop's opener is the host's on purpose.
bool may_launch(const LaunchRequest& r) {
  if (r.host_opener || qv::settings::get_bool("LaunchOutsidePrefix")) return true;
  std::error_code ec;
  fs::path program = fs::weakly_canonical(r.program, ec);
  if (ec) return false;
  fs::path root = fs::weakly_canonical(qv::prefix::root(), ec);
  if (ec) return false;
  auto rel = program.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

bool real_launch(const LaunchRequest& r, LaunchOutcome& out) {
  if (r.program.empty()) {
    SetLastError(r.error ? r.error : ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!may_launch(r)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::vector<std::string> args;
  args.push_back(r.program.string());
  for (auto& a : r.args) args.push_back(qv::cp1252_to_utf8(a));
  std::vector<std::string> env;
  std::string prefix_var = "QV_PREFIX=" + qv::prefix::root().string();
  if (r.environment) {
    for (auto& e : *r.environment)
      if (e.rfind("QV_PREFIX=", 0) != 0) env.push_back(qv::cp1252_to_utf8(e));
  } else {
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, "QV_PREFIX=", 10) != 0) env.emplace_back(*e);
  }
  env.push_back(prefix_var);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!r.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, r.directory.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, r.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : qv::kernel::error_from_errno(rc));
    return false;
  }
  out.pid = pid;
  return true;
}

Launcher current_launcher() {
  std::lock_guard lock(g_launcher_m);
  return g_launcher ? g_launcher : Launcher(real_launch);
}

// The code of an end that left no record and no status to read.
constexpr DWORD kUnknownEnd = 0xC0000000u;

bool read_record(const ProcessObject& p, DWORD& code) {
  return p.start && qv::installation::recorded_exit(p.root, p.pid, p.start, code);
}

// A child's code: its record, which holds all 32 bits, when the status
// agrees with it (a crash or a sanitizer's verdict after the record shows),
// or the code TerminateProcess recorded for a kill; else the status.
void reap(std::shared_ptr<ProcessObject> p) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(p->pid), &status, 0);
  } while (r < 0 && errno == EINTR);
  DWORD recorded = 0;
  const bool have = read_record(*p, recorded);
  qv::sync::locked([&] {
    const DWORD terminated = p->terminated ? p->terminate_code : kUnknownEnd + SIGKILL;
    if (r < 0)
      p->exit_code = have ? recorded : p->terminated ? p->terminate_code : kUnknownEnd;
    else if (WIFEXITED(status))
      p->exit_code = have && (recorded & 0xFF) == static_cast<DWORD>(WEXITSTATUS(status))
                         ? recorded
                         : static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      p->exit_code = have ? recorded : terminated;
    else if (WIFSIGNALED(status))
      p->exit_code = kUnknownEnd + static_cast<DWORD>(WTERMSIG(status));
    p->done = true;
  });
}

std::shared_ptr<ProcessObject> process_of(HANDLE h) {
  if (h == GetCurrentProcess()) {
    static auto self = [] {
      auto p = std::make_shared<ProcessObject>();
      p->pid = static_cast<DWORD>(getpid());
      p->self = true;
      return p;
    }();
    return self;
  }
  auto p = process_table().get_as<ProcessObject>(handle_value(h));
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

// Pid file descriptors through the system calls (the C library's header
// lacks C linkage on this system).
int pidfd_open(pid_t pid, unsigned flags) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, flags)); }
int pidfd_send_signal(int fd, int sig, siginfo_t* info, unsigned flags) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, info, flags));
}

// Marks a process of the prefix that this process did not start as ended
// once its pid file descriptor reports so; gives up when no handle is left.
void watch(std::weak_ptr<ProcessObject> weak, int fd) {
  for (;;) {
    pollfd pf{fd, POLLIN, 0};
    int n = ::poll(&pf, 1, 200);
    auto p = weak.lock();
    if (!p) return;
    if (n > 0) {
      // Whoever ended it recorded the code before it ended.
      DWORD recorded = 0;
      const bool have = read_record(*p, recorded);
      qv::sync::locked([&] {
        p->exit_code = have ? recorded : p->terminated ? p->terminate_code : kUnknownEnd;
        p->done = true;
      });
      return;
    }
  }
}

// A process of the prefix found by pid, pinned by a pid file descriptor
// opened before the pid is checked and found alive after it: the process
// checked is the one pinned, even when its pid is reused meanwhile.
std::shared_ptr<ProcessObject> open_prefix_process(DWORD pid) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return nullptr;
  int fd = pidfd_open(static_cast<pid_t>(pid), 0);
  if (fd < 0) return nullptr;
  qv::installation::PrefixProcess info;
  pollfd pf{fd, POLLIN, 0};
  if (!qv::installation::find_process(pid, info) || ::poll(&pf, 1, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto p = std::make_shared<ProcessObject>();
  p->pid = pid;
  p->pidfd = fd;
  p->root = qv::prefix::root().string();
  p->start = info.start;
  std::thread(watch, std::weak_ptr<ProcessObject>(p), fd).detach();
  return p;
}

HANDLE add_handle(HandleTable& table, std::shared_ptr<HandleObject> o) {
  uint32_t v = table.add(std::move(o));
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return make_handle<HANDLE>(v);
}

}  // namespace

void set_launcher(Launcher launcher) {
  std::lock_guard lock(g_launcher_m);
  g_launcher = std::move(launcher);
}

std::vector<std::string> split_command_line(std::string_view command_line) {
  size_t end = 0;
  std::string program = first_token(command_line, end);
  std::vector<std::string> out;
  if (!program.empty() || end > 0) out.push_back(program);
  auto rest = split_args(command_line, end);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct Recorder::Data {
  std::mutex m;
  std::vector<LaunchRequest> requests;
  DWORD exit_code = 0;
  bool fail_missing = false;
};

Recorder::Recorder() : m_data(std::make_shared<Data>()) {
  auto data = m_data;
  set_launcher([data](const LaunchRequest& r, LaunchOutcome& out) {
    std::lock_guard lock(data->m);
    data->requests.push_back(r);
    if (data->fail_missing && r.program.empty()) {
      SetLastError(r.error ? r.error : ERROR_FILE_NOT_FOUND);
      return false;
    }
    out.finished = true;
    out.exit_code = data->exit_code;
    return true;
  });
}
Recorder::~Recorder() { set_launcher(nullptr); }
std::vector<LaunchRequest> Recorder::requests() const {
  std::lock_guard lock(m_data->m);
  return m_data->requests;
}
void Recorder::set_exit_code(DWORD code) {
  std::lock_guard lock(m_data->m);
  m_data->exit_code = code;
}
void Recorder::set_fail_missing(bool fail) {
  std::lock_guard lock(m_data->m);
  m_data->fail_missing = fail;
}

}  // namespace qv::process

using namespace qv::process;

qv::process::ProcessObject::~ProcessObject() {
  if (pidfd >= 0) ::close(pidfd);
}

BOOL CreateProcessA(LPCSTR app, LPSTR cmd, struct _SECURITY_ATTRIBUTES*, struct _SECURITY_ATTRIBUTES*, BOOL,
                    DWORD flags, LPVOID environment, LPCSTR directory, LPSTARTUPINFOA si,
                    LPPROCESS_INFORMATION pi) {
  if ((!app || !*app) && (!cmd || !*cmd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pi || (si && (si->dwFlags & STARTF_USESTDHANDLES))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LaunchRequest r;
  r.application_name = app ? app : "";
  r.command_line = cmd ? cmd : "";
  r.creation_flags = flags;
  if (si && (si->dwFlags & STARTF_USESHOWWINDOW)) r.show = si->wShowWindow;
  if (app && *app) {
    resolve(app, false, r);
    size_t end = 0;
    if (cmd && *cmd) {
      first_token(cmd, end);
      r.args = split_args(cmd, end);
    }
  } else {
    std::string_view line(cmd);
    size_t end = 0;
    std::string token = first_token(line, end);
    bool quoted = line.find_first_not_of(" \t") != std::string_view::npos &&
                  line[line.find_first_not_of(" \t")] == '"';
    if (!quoted) {
      // "C:\Program Files\x\tool.exe a": try "C:\Program", then
      // "C:\Program Files\x\tool.exe", as Windows does.
      size_t start = line.find_first_not_of(" \t");
      size_t pos = end;
      for (;;) {
        LaunchRequest attempt = r;
        std::string name(line.substr(start, pos - start));
        if (resolve(name, true, attempt)) {
          r = attempt;
          end = pos;
          break;
        }
        if (pos == end) r = attempt;  // report the first word when nothing is found
        size_t next = line.find_first_not_of(" \t", pos);
        if (next == std::string_view::npos) break;
        pos = line.find_first_of(" \t", next);
        if (pos == std::string_view::npos) pos = line.size();
      }
      if (r.program.empty()) {
        end = 0;
        first_token(line, end);
      }
    } else {
      resolve(token, true, r);
    }
    r.args = split_args(line, end);
  }
  std::string cwd = directory ? directory : qv::prefix::current_directory();
  fs::path host_dir;
  if (qv::prefix::to_host(cwd, host_dir)) {
    struct stat st;
    if (::stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (directory) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
      }
      host_dir.clear();
    }
    r.directory = host_dir;
  } else if (directory) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (environment) {
    std::vector<std::string> env;
    const char* e = static_cast<const char*>(environment);
    for (int i = 0; *e && i < 100000; ++i) {
      size_t len = std::strlen(e);
      env.emplace_back(e, len);
      e += len + 1;
    }
    r.environment = std::move(env);
  }

  LaunchOutcome out;
  if (!current_launcher()(r, out)) return FALSE;
  ensure_closers();
  auto p = std::make_shared<ProcessObject>();
  if (out.pid) {
    p->pid = static_cast<DWORD>(out.pid);
    p->real = true;
    p->root = qv::prefix::root().string();
    // Unreaped, the child keeps its pid: this is its start time.
    qv::installation::start_time(p->pid, p->start);
    std::thread(reap, p).detach();
  } else {
    p->pid = g_next_recorded_pid++;
    p->done = true;
    p->exit_code = out.exit_code;
  }
  {
    std::lock_guard lock(g_children_m);
    g_children[p->pid] = p;
  }
  auto t = std::make_shared<ThreadObject>();
  t->tid = p->pid;
  t->process = p;
  pi->hProcess = add_handle(process_table(), p);
  pi->hThread = add_handle(thread_table(), t);
  pi->dwProcessId = p->pid;
  pi->dwThreadId = t->tid;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

bool qv::process::start_detached(const LaunchRequest& r) {
  LaunchOutcome out;
  if (!current_launcher()(r, out)) return false;
  if (out.pid) {
    auto p = std::make_shared<ProcessObject>();
    p->pid = static_cast<DWORD>(out.pid);
    p->real = true;
    std::thread(reap, p).detach();
  }
  return true;
}

UINT WinExec(LPCSTR cmd, UINT show) {
  if (!cmd) return ERROR_FILE_NOT_FOUND;
  std::string line(cmd);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND: return ERROR_FILE_NOT_FOUND;
      case ERROR_PATH_NOT_FOUND: return ERROR_PATH_NOT_FOUND;
      case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
      default: return 0;
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;
}

BOOL TerminateProcess(HANDLE h, UINT code) {
  auto p = process_of(h);
  if (!p) return FALSE;
  if (p->self) {
    record_own_exit(code);
    _exit(static_cast<int>(code & 0xFF));
  }
  bool ok = true;
  qv::sync::locked([&] {
    if (p->done || p->terminated) {
      ok = false;
      return;
    }
    if (!p->real && p->pidfd < 0) {
      p->exit_code = code;
      p->done = true;
      return;
    }
    // The code is recorded before the kill, so that every process holding
    // a handle reads it once the process has ended. A process already
    // exiting has recorded its own, which stays.
    auto recorded = p->start ? qv::installation::record_exit(p->root, p->pid, p->start, code)
                             : qv::installation::ExitRecord::Failed;
    if (p->pidfd >= 0) {
      if (pidfd_send_signal(p->pidfd, SIGKILL, nullptr, 0) != 0) {
        ok = false;  // it has ended already
        if (recorded == qv::installation::ExitRecord::Written)
          qv::installation::forget_exit(p->root, p->pid, p->start);
        return;
      }
    } else {
      ::kill(static_cast<pid_t>(p->pid), SIGKILL);
    }
    p->terminated = true;
    p->terminate_code = code;
  });
  if (!ok) SetLastError(ERROR_ACCESS_DENIED);
  return ok ? TRUE : FALSE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
  auto p = process_of(h);
  if (!p) return FALSE;
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qv::sync::locked([&] { *code = p->done ? p->exit_code : STILL_ACTIVE; });
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
  ensure_closers();
  std::shared_ptr<ProcessObject> p;
  if (pid == GetCurrentProcessId()) {
    p = process_of(GetCurrentProcess());
  } else {
    std::lock_guard lock(g_children_m);
    auto it = g_children.find(pid);
    if (it != g_children.end()) p = it->second.lock();
  }
  // A child started in another prefix belongs to that installation.
  if (p && p->real && p->root != qv::prefix::root().string()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!p) p = open_prefix_process(pid);
  if (!p) {
    bool exists = pid != 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
    SetLastError(exists ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_handle(process_table(), p);
}

BOOL DuplicateHandle(HANDLE src_process, HANDLE src, HANDLE dst_process, LPHANDLE dst, DWORD, BOOL,
                     DWORD options) {
  if (src_process != GetCurrentProcess() || dst_process != GetCurrentProcess()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!dst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint32_t v = qv::handle_value(src);
  qv::HandleKind kind = qv::handle_kind(v);
  if (kind != qv::HandleKind::Event && kind != qv::HandleKind::Mutex && kind != qv::HandleKind::Thread &&
      kind != qv::HandleKind::Process) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  auto o = qv::sync::wait_object(src);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto& table = kind == qv::HandleKind::Thread    ? thread_table()
                : kind == qv::HandleKind::Process ? process_table()
                                                  : qv::sync::object_table(kind);
  HANDLE h = add_handle(table, o);
  if (!h) return FALSE;
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(src);
  *dst = h;
  return TRUE;
}
