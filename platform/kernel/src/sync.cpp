// Events, mutexes and the waits. See kernel/synchapi.h for the design of
// named objects (a shared file per name, a futex on a shared page to wake
// the waiters of every process).

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"
#include "sync_internal.h"

namespace fs = std::filesystem;

namespace qv::sync {

namespace {

constexpr uint32_t kMagic = 0x4A425651;  // "QVBJ"
constexpr uint32_t kKindEvent = 1;
constexpr uint32_t kKindMutex = 2;
constexpr size_t kPage = 4096;

// The state of an event or a mutex, in process memory or in a shared page.
struct State {
  uint32_t magic;
  uint32_t kind;
  uint32_t manual;
  uint32_t signaled;
  uint32_t pulse_gen;
  uint32_t pulse_tokens;
  uint32_t waiters;
  uint32_t owner_pid;
  uint32_t owner_tid;
  uint32_t recursion;
  uint32_t abandoned;
};
static_assert(sizeof(State) <= kPage);

std::mutex g_m;  // the process lock: every state change and check
std::atomic<uint32_t> g_local_wake{0};

long futex(std::atomic<uint32_t>* word, int op, uint32_t val, const struct timespec* ts) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, val, ts, nullptr, 0);
}
void bump(std::atomic<uint32_t>* word) {
  word->fetch_add(1);
  futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

DWORD self_pid() { return static_cast<DWORD>(getpid()); }
DWORD self_tid() {
  static thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}

}  // namespace

// One per installation folder that this process used for named objects:
// the lock file and its shared wake counter. Kept for the process's life.
struct Installation {
  fs::path dir;
  int fd = -1;
  std::atomic<uint32_t>* wake = nullptr;
};

namespace {

std::mutex g_inst_m;
// Never destroyed: detached threads may still use them while the process exits.
std::map<fs::path, Installation*>& g_installations = *new std::map<fs::path, Installation*>;

// Every installation record made, current or not (for wakes).
std::vector<Installation*>& g_every_installation = *new std::vector<Installation*>;

std::vector<Installation*> all_installations() {
  std::lock_guard lock(g_inst_m);
  return g_every_installation;
}

// The installation of the current prefix, made on first use. Null with the
// last error set when its folder cannot be made.
Installation* current_installation() {
  fs::path dir = qv::prefix::root() / "objects";
  std::lock_guard lock(g_inst_m);
  auto it = g_installations.find(dir);
  if (it != g_installations.end()) {
    // Still the same file? A prefix deleted and made again at the same
    // place has a new one, which the other processes use.
    struct stat a, b;
    if (::stat((dir / ".wake").c_str(), &a) == 0 && fstat(it->second->fd, &b) == 0 && a.st_ino == b.st_ino &&
        a.st_dev == b.st_dev)
      return it->second;
    g_installations.erase(it);  // the old record stays alive for objects that use it
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  int fd = ::open((dir / ".wake").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(qv::kernel::error_from_errno(errno));
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(kPage) && ftruncate(fd, kPage) != 0)) {
    SetLastError(qv::kernel::error_from_errno(errno));
    ::close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    SetLastError(qv::kernel::error_from_errno(errno));
    ::close(fd);
    return nullptr;
  }
  auto* inst = new Installation{dir, fd, static_cast<std::atomic<uint32_t>*>(p)};
  g_installations.emplace(dir, inst);
  g_every_installation.push_back(inst);
  return inst;
}

// The process lock plus the installation locks of the given objects.
class Lock {
 public:
  explicit Lock(std::vector<Installation*> insts = {}) : m_insts(std::move(insts)) {
    std::sort(m_insts.begin(), m_insts.end());
    m_insts.erase(std::unique(m_insts.begin(), m_insts.end()), m_insts.end());
    g_m.lock();
    for (auto* i : m_insts)
      while (flock(i->fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~Lock() {
    for (auto* i : m_insts) flock(i->fd, LOCK_UN);
    g_m.unlock();
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  std::vector<Installation*> m_insts;
};

// Called with the lock held after a state change.
void wake_after_change(Installation* inst) {
  bump(&g_local_wake);
  for (auto* i : all_installations())
    if (i != inst) bump(i->wake);
  if (inst) bump(inst->wake);
}

std::set<DWORD>& g_ended_tids = *new std::set<DWORD>;  // threads made here that have ended

bool thread_alive(DWORD pid, DWORD tid) {
  if (pid == self_pid() && g_ended_tids.count(tid)) return false;
  if (pid != self_pid()) return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  return syscall(SYS_tgkill, static_cast<pid_t>(pid), static_cast<pid_t>(tid), 0) == 0 || errno != ESRCH;
}

// An event or a mutex; its state is in process memory or in the mapped file
// of its name.
struct KernelObject : WaitObject {
  State local{};
  State* s = &local;
  Installation* inst = nullptr;
  int fd = -1;
  void* map = nullptr;

  ~KernelObject() override {
    if (map) munmap(map, kPage);
    if (fd >= 0) ::close(fd);  // drops the shared lock: the name dies with its last holder
  }
  Installation* installation() override { return inst; }
  bool external() const override { return inst != nullptr; }

  uint32_t enter() override {
    if (s->kind != kKindEvent) return 0;
    ++s->waiters;
    return s->pulse_gen;
  }
  void leave() override {
    if (s->kind == kKindEvent && s->waiters > 0) --s->waiters;
  }

  int check(const Waiter& w, uint32_t snapshot) override {
    if (s->kind == kKindEvent) {
      if (s->signaled) return 1;
      if (s->pulse_gen != snapshot && (s->manual || s->pulse_tokens > 0)) return 1;
      return 0;
    }
    if (s->owner_tid == 0) return s->abandoned ? 2 : 1;
    if (s->owner_pid == w.pid && s->owner_tid == w.tid) return 1;
    if (!thread_alive(s->owner_pid, s->owner_tid)) return 2;
    return 0;
  }

  void acquire(const Waiter& w, uint32_t snapshot) override {
    if (s->kind == kKindEvent) {
      if (s->signaled) {
        if (!s->manual) s->signaled = 0;
      } else if (s->pulse_gen != snapshot && !s->manual && s->pulse_tokens > 0) {
        --s->pulse_tokens;
      }
      return;
    }
    if (s->owner_tid != 0 && s->owner_pid == w.pid && s->owner_tid == w.tid) {
      ++s->recursion;
      return;
    }
    s->owner_pid = w.pid;
    s->owner_tid = w.tid;
    s->recursion = 1;
    s->abandoned = 0;
  }
};

HandleTable& event_table() {
  static HandleTable t(HandleKind::Event);
  return t;
}
HandleTable& mutex_table() {
  static HandleTable t(HandleKind::Mutex);
  return t;
}

std::shared_ptr<KernelObject> object_of(HANDLE h, uint32_t kind) {
  auto& table = kind == kKindEvent ? event_table() : mutex_table();
  auto o = table.get_as<KernelObject>(handle_value(h));
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

// The file name of an object name: bytes outside [A-Za-z0-9_-] are written
// as %XX, so any name is one safe file name.
std::string file_name_of(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + ".obj";
}

std::string_view strip_namespace(std::string_view name) {
  for (std::string_view ns : {"Global\\", "Local\\"})
    if (name.size() >= ns.size() && name.substr(0, ns.size()) == ns) return name.substr(ns.size());
  return name;
}

enum class Open { CreateOrOpen, OpenOnly };

// Creates or opens the named object. `init` fills a fresh state. Sets the
// last error (ERROR_ALREADY_EXISTS when an existing object was opened).
std::shared_ptr<KernelObject> open_named(std::string_view full_name, uint32_t kind, Open mode, const State& init) {
  if (full_name.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  std::string_view name = strip_namespace(full_name);
  Installation* inst = current_installation();
  if (!inst) return nullptr;
  fs::path file = inst->dir / file_name_of(name);
  Lock lock({inst});
  int flags = O_RDWR | O_CLOEXEC | (mode == Open::CreateOrOpen ? O_CREAT : 0);
  int fd = ::open(file.c_str(), flags, 0600);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : qv::kernel::error_from_errno(errno));
    return nullptr;
  }
  // Nobody else holding the name means the object does not exist (any more).
  bool alive = flock(fd, LOCK_EX | LOCK_NB) != 0;
  auto o = std::make_shared<KernelObject>();
  o->fd = fd;
  o->inst = inst;
  if (!alive && mode == Open::OpenOnly) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;  // o's destructor closes fd and drops the lock
  }
  if (!alive && ftruncate(fd, kPage) != 0) {
    SetLastError(qv::kernel::error_from_errno(errno));
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kPage)) {
    SetLastError(ERROR_INVALID_HANDLE);  // a damaged file of a live name
    return nullptr;
  }
  void* p = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    SetLastError(qv::kernel::error_from_errno(errno));
    return nullptr;
  }
  o->map = p;
  o->s = static_cast<State*>(p);
  if (!alive) {
    *o->s = init;
    o->s->magic = kMagic;
    o->s->kind = kind;
  } else if (o->s->magic != kMagic || o->s->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);  // another kind of object has the name
    return nullptr;
  }
  // Hold the name while the object is open (a conversion from the
  // exclusive lock, or a shared lock beside the other holders').
  if (flock(fd, LOCK_SH) != 0) {
    SetLastError(qv::kernel::error_from_errno(errno));
    return nullptr;
  }
  SetLastError(alive ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return o;
}

HANDLE add_object(std::shared_ptr<KernelObject> o, uint32_t kind) {
  qv::process::ensure_closers();
  DWORD err = GetLastError();
  uint32_t v = (kind == kKindEvent ? event_table() : mutex_table()).add(std::move(o));
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(err);
  return make_handle<HANDLE>(v);
}

HANDLE create(uint32_t kind, LPCSTR name, const State& init) {
  if (name && *name) {
    auto o = open_named(name, kind, Open::CreateOrOpen, init);
    return o ? add_object(std::move(o), kind) : nullptr;
  }
  auto o = std::make_shared<KernelObject>();
  o->local = init;
  o->local.magic = kMagic;
  o->local.kind = kind;
  SetLastError(ERROR_SUCCESS);
  return add_object(std::move(o), kind);
}

HANDLE open_existing(uint32_t kind, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = open_named(name, kind, Open::OpenOnly, State{});
  if (!o) return nullptr;
  HANDLE h = add_object(std::move(o), kind);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

template <class F>
BOOL change(HANDLE h, uint32_t kind, F&& f) {
  auto o = object_of(h, kind);
  if (!o) return FALSE;
  Lock lock(o->inst ? std::vector<Installation*>{o->inst} : std::vector<Installation*>{});
  if (!f(*o->s)) return FALSE;
  wake_after_change(o->inst);
  return TRUE;
}

// ---- the virtual clock's bookkeeping of blocked waiters

std::mutex g_blocked_m;
int g_blocked = 0;
int g_blocked_external = 0;
std::multiset<uint64_t> g_deadlines;  // finite deadlines of blocked waiters
std::mutex g_advance_m;
std::once_flag g_listener_once;

int thread_count() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

struct Blocked {
  bool external;
  std::optional<uint64_t> deadline;
  std::multiset<uint64_t>::iterator it;
  Blocked(bool ext, std::optional<uint64_t> dl) : external(ext), deadline(dl) {
    std::lock_guard lock(g_blocked_m);
    ++g_blocked;
    if (external) ++g_blocked_external;
    if (deadline) it = g_deadlines.insert(*deadline);
  }
  ~Blocked() {
    std::lock_guard lock(g_blocked_m);
    --g_blocked;
    if (external) --g_blocked_external;
    if (deadline) g_deadlines.erase(it);
  }
};

// Under the virtual clock: when every thread of the process waits here on
// objects only this process can signal, let time pass to the earliest
// deadline, or report the wait that can never end. word and seen are the
// waiter's wake word and the value it read with its last look at its
// objects: a change since (say a thread that set its handle and has ended
// since) means the waiter must look again before anything is decided.
void settle_idle_process(const std::atomic<uint32_t>* word, uint32_t seen) {
  std::optional<uint64_t> earliest;
  {
    std::lock_guard lock(g_blocked_m);
    if (g_blocked_external > 0 || g_blocked != thread_count()) return;
    if (word->load() != seen) return;
    if (!g_deadlines.empty()) earliest = *g_deadlines.begin();
  }
  if (!earliest) {
    fprintf(stderr,
            "qv_kernel: every thread waits without a time-out under the virtual clock on objects nothing can "
            "signal any more; it would wait forever\n");
    abort();
  }
  std::unique_lock adv(g_advance_m, std::try_to_lock);
  if (!adv) return;
  uint64_t now = qv::clock::now_ms();
  if (*earliest > now) qv::clock::advance(*earliest - now);
}

}  // namespace

HandleTable& object_table(HandleKind kind) { return kind == HandleKind::Mutex ? mutex_table() : event_table(); }

void note_thread_end(DWORD tid) { g_ended_tids.insert(tid); }
void note_thread_start(DWORD tid) { g_ended_tids.erase(tid); }

void lock_process() { g_m.lock(); }
void unlock_process() {
  bump(&g_local_wake);
  for (auto* i : all_installations()) bump(i->wake);
  g_m.unlock();
}

void wake_waiters() {
  bump(&g_local_wake);
  for (auto* i : all_installations()) bump(i->wake);
}

int waiting_threads(HANDLE h) {
  auto o = object_of(h, kKindEvent);
  if (!o) return -1;
  Lock lock(o->inst ? std::vector<Installation*>{o->inst} : std::vector<Installation*>{});
  return static_cast<int>(o->s->waiters);
}

std::shared_ptr<WaitObject> wait_object(HANDLE h) {
  uint32_t v = handle_value(h);
  switch (handle_kind(v)) {
    case HandleKind::Event: return event_table().get_as<WaitObject>(v);
    case HandleKind::Mutex: return mutex_table().get_as<WaitObject>(v);
    case HandleKind::Thread: return qv::process::thread_table().get_as<WaitObject>(v);
    case HandleKind::Process: return qv::process::process_table().get_as<WaitObject>(v);
    default: return nullptr;
  }
}

DWORD wait(DWORD n, const HANDLE* handles, BOOL all, DWORD ms, bool (*extra)(void*), void* extra_arg,
           bool extra_may_fire) {
  if ((n == 0 && !extra) || n > MAXIMUM_WAIT_OBJECTS || (n && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitObject>> objs;
  std::vector<Installation*> insts;
  bool external = extra && extra_may_fire;
  for (DWORD i = 0; i < n; ++i) {
    auto o = wait_object(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (all && std::find(objs.begin(), objs.end(), o) != objs.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    if (auto* in = o->installation()) insts.push_back(in);
    external = external || o->external();
    objs.push_back(std::move(o));
  }
  std::sort(insts.begin(), insts.end());
  insts.erase(std::unique(insts.begin(), insts.end()), insts.end());
  std::call_once(g_listener_once, [] {
    qv::clock::add_listener({nullptr, [](uint64_t) { wake_waiters(); }});
  });

  const Waiter me{self_pid(), self_tid()};
  const bool virt = qv::clock::is_virtual();
  const uint64_t start = qv::clock::now_ms();
  std::optional<uint64_t> deadline;
  if (ms != INFINITE) deadline = start + ms;
  // On the real clock the deadline is kept to the nanosecond: a whole-millisecond one could end a wait
  // up to a millisecond before the time asked for.
  const auto real_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::vector<uint32_t> snaps(n, 0);
  std::atomic<uint32_t>* word = insts.empty() ? &g_local_wake : insts.front()->wake;
  // Waits on objects of several installations poll the others.
  const int slice_cap_ms = insts.size() > 1 || extra ? 10 : (virt ? 50 : 1000);

  std::optional<Blocked> blocked;
  auto last_progress = std::chrono::steady_clock::now();
  uint64_t last_virtual = start;
  bool entered = false;
  for (;;) {
    uint32_t seen;
    {
      Lock lock(insts);
      if (!entered) {
        for (DWORD i = 0; i < n; ++i) snaps[i] = objs[i]->enter();
        entered = true;
      }
      auto finish = [&](DWORD r) {
        for (DWORD i = 0; i < n; ++i) objs[i]->leave();
        if (r != WAIT_TIMEOUT) wake_after_change(insts.empty() ? nullptr : insts.front());
        return r;
      };
      if (all && n) {
        bool ready = true, abandoned = false;
        for (DWORD i = 0; i < n && ready; ++i) {
          int c = objs[i]->check(me, snaps[i]);
          ready = c != 0;
          abandoned = abandoned || c == 2;
        }
        if (ready) {
          for (DWORD i = 0; i < n; ++i) objs[i]->acquire(me, snaps[i]);
          return finish(abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0);
        }
      } else {
        for (DWORD i = 0; i < n; ++i) {
          int c = objs[i]->check(me, snaps[i]);
          if (c) {
            objs[i]->acquire(me, snaps[i]);
            return finish((c == 2 ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
          }
        }
      }
      if (extra && extra(extra_arg)) return finish(WAIT_OBJECT_0 + n);
      const bool expired = deadline && (virt ? qv::clock::now_ms() >= *deadline
                                             : std::chrono::steady_clock::now() >= real_deadline);
      if (expired) {
        for (DWORD i = 0; i < n; ++i) objs[i]->leave();
        return WAIT_TIMEOUT;
      }
      seen = word->load();
    }
    uint64_t now = qv::clock::now_ms();
    int slice_ms = slice_cap_ms;
    if (virt) {
      if (!blocked) blocked.emplace(external, deadline);
      settle_idle_process(word, seen);
      if (now != last_virtual) {
        last_virtual = now;
        last_progress = std::chrono::steady_clock::now();
      } else if (!external && std::chrono::steady_clock::now() - last_progress > std::chrono::seconds(30)) {
        fprintf(stderr,
                "qv_kernel: a wait under the virtual clock has seen neither a signal nor a move of the clock for "
                "30 seconds; it would wait forever\n");
        abort();
      }
    }
    int64_t slice_ns = int64_t{slice_ms} * 1'000'000;
    if (!virt && deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(real_deadline -
                                                                              std::chrono::steady_clock::now());
      slice_ns = std::clamp<int64_t>(left.count(), 0, slice_ns);
    }
    struct timespec ts {
      static_cast<time_t>(slice_ns / 1'000'000'000), static_cast<long>(slice_ns % 1'000'000'000)
    };
    if (futex(word, FUTEX_WAIT, seen, &ts) == 0 || errno == EAGAIN) last_progress = std::chrono::steady_clock::now();
  }
}

}  // namespace qv::sync

using namespace qv::sync;

HANDLE CreateEventA(struct _SECURITY_ATTRIBUTES*, BOOL manual, BOOL initial, LPCSTR name) {
  State init{};
  init.manual = manual ? 1 : 0;
  init.signaled = initial ? 1 : 0;
  return create(kKindEvent, name, init);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return open_existing(kKindEvent, name); }

BOOL SetEvent(HANDLE h) {
  return change(h, kKindEvent, [](State& s) {
    s.signaled = 1;
    return true;
  });
}

BOOL ResetEvent(HANDLE h) {
  return change(h, kKindEvent, [](State& s) {
    s.signaled = 0;
    return true;
  });
}

BOOL PulseEvent(HANDLE h) {
  return change(h, kKindEvent, [](State& s) {
    if (s.waiters > 0) {
      ++s.pulse_gen;
      s.pulse_tokens = s.manual ? 0 : 1;
    }
    s.signaled = 0;
    return true;
  });
}

HANDLE CreateMutexA(struct _SECURITY_ATTRIBUTES*, BOOL owner, LPCSTR name) {
  State init{};
  if (owner) {
    init.owner_pid = self_pid();
    init.owner_tid = self_tid();
    init.recursion = 1;
  }
  // An existing mutex is opened without taking it, as on Windows.
  return create(kKindMutex, name, init);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) { return open_existing(kKindMutex, name); }

BOOL ReleaseMutex(HANDLE h) {
  return change(h, kKindMutex, [](State& s) {
    if (s.owner_tid == 0 || s.owner_pid != self_pid() || s.owner_tid != self_tid()) {
      SetLastError(ERROR_NOT_OWNER);
      return false;
    }
    if (--s.recursion == 0) {
      s.owner_pid = 0;
      s.owner_tid = 0;
    }
    return true;
  });
}

DWORD WaitForMultipleObjects(DWORD n, const HANDLE* h, BOOL all, DWORD ms) {
  return qv::sync::wait(n, h, all, ms, nullptr, nullptr, false);
}
DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL) { return WaitForSingleObject(h, ms); }
DWORD WaitForMultipleObjectsEx(DWORD n, const HANDLE* h, BOOL all, DWORD ms, BOOL) {
  return WaitForMultipleObjects(n, h, all, ms);
}

namespace qv::process {
namespace {
BOOL close_in(HandleTable& table, HANDLE h) {
  if (!table.remove(handle_value(h))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void ensure_closers() {
  static std::once_flag once;
  std::call_once(once, [] {
    qv::register_handle_closer(HandleKind::Event, [](HANDLE h) { return close_in(qv::sync::event_table(), h); });
    qv::register_handle_closer(HandleKind::Mutex, [](HANDLE h) { return close_in(qv::sync::mutex_table(), h); });
    qv::register_handle_closer(HandleKind::Thread, [](HANDLE h) { return close_in(thread_table(), h); });
    qv::register_handle_closer(HandleKind::Process, [](HANDLE h) { return close_in(process_table(), h); });
  });
}
}  // namespace qv::process
