// Windows across processes: the directory of top-level windows, the slot
// sockets and the thread that reads ours. See xproc.h.

#include "xproc.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "base/winerror.h"
#include "internal.h"
#include "kernel/prefix.h"
#include "kernel/synchapi.h"

namespace fs = std::filesystem;

namespace qv::user::xproc {

namespace {

constexpr int kSlots = 31;  // the window handles' five tag bits, 0 meaning none
constexpr uint32_t kMagic = 0x50585651;  // "QVXP"
constexpr size_t kMaxTable = 1 << 20;
constexpr int kActionTimeoutMs = 1000;

// The process slot a window handle carries (the window table's tag bits,
// just above the 18 bits of its table slot).
uint32_t slot_of(uint32_t hwnd) { return (hwnd >> 18) & 31; }

enum class Kind : uint32_t { Post = 1, Send = 2, Act = 3, Reply = 4 };
enum class Status : uint32_t { Done = 0, BadWindow = 1, Hung = 2, Refused = 3 };

struct Packet {
  uint32_t magic = kMagic;
  Kind kind{};
  uint32_t from_slot = 0;
  uint32_t seq = 0;
  uint32_t hwnd = 0;
  uint32_t msg = 0;  // the message, or the action
  uint64_t wp = 0;
  int64_t lp = 0;
  uint32_t flags = 0;
  Status status = Status::Done;
  int64_t result = 0;
};

std::atomic<int> g_hung_ms{5000};

uint64_t steady_ms() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The start time of a process (clock ticks after boot), 0 when it is gone.
uint64_t start_time_of(uint32_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%u/stat", pid);
  FILE* f = fopen(path, "re");
  if (!f) return 0;
  char buf[1024];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char* p = strrchr(buf, ')');  // the name may hold blanks and parentheses
  if (!p) return 0;
  // Fields after the name: state is field 3; the start time is field 22.
  int field = 2;
  for (++p; *p && field < 22; ++p)
    if (*p == ' ') ++field;
  unsigned long long v = 0;
  if (sscanf(p, "%llu", &v) != 1) return 0;
  // A zombie has ended: its windows are gone.
  const char* st = strrchr(buf, ')');
  if (st[1] == ' ' && (st[2] == 'Z' || st[2] == 'X')) return 0;
  return v;
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

bool unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out.push_back('\\'); break;
      case 't': out.push_back('\t'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      default: return false;
    }
  }
  return true;
}

// FNV-1a: catches a table read while torn, which the sequence numbers alone
// might miss when a number's bytes are read half old, half new.
uint32_t table_sum(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

struct Pending {
  bool done = false;
  Packet answer;
  std::shared_ptr<ThreadQueue> waiter;
};

// One joined directory: the slot this process holds in it.
struct Dir {
  fs::path root;  // the prefix root it belongs to
  fs::path dir;
  int dirfd = -1;
  int lockfd = -1;
  int sock = -1;
  int tabfd = -1;     // our table, rewritten in place
  uint32_t seq = 0;  // its sequence number, under g_m
  uint32_t slot = 0;
  uint32_t pid = 0;
  uint64_t start = 0;
  std::atomic<bool> stop{false};
};

// Never destroyed: the reader thread may still answer while the process exits.
std::mutex& g_m = *new std::mutex;  // g_dir, the published entries, the pending answers
std::shared_ptr<Dir>& g_dir = *new std::shared_ptr<Dir>;
std::map<DWORD, std::vector<Entry>>& g_published = *new std::map<DWORD, std::vector<Entry>>;  // by thread
std::map<uint32_t, Pending>& g_pending = *new std::map<uint32_t, Pending>;
uint32_t g_next_seq = 1;
std::atomic<uint64_t> g_changes{1};
std::atomic<uint32_t> g_my_slot{0};
thread_local uint64_t t_seen = 0;

std::string sock_path(const Dir& d, uint32_t slot) {
  char buf[96];
  // Through the directory's descriptor: a prefix may be longer than a
  // socket address can hold.
  snprintf(buf, sizeof buf, "/proc/self/fd/%d/slot-%02u.sock", d.dirfd, slot);
  return buf;
}

std::string slot_name(uint32_t slot, const char* ext) {
  char buf[32];
  snprintf(buf, sizeof buf, "slot-%02u.%s", slot, ext);
  return buf;
}

bool address(const Dir& d, uint32_t slot, sockaddr_un& sa, socklen_t& len) {
  std::string p = sock_path(d, slot);
  if (p.size() >= sizeof sa.sun_path) return false;
  memset(&sa, 0, sizeof sa);
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, p.c_str(), p.size() + 1);
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + p.size() + 1);
  return true;
}

bool send_packet(const Dir& d, uint32_t slot, const Packet& p) {
  sockaddr_un sa;
  socklen_t len;
  if (!address(d, slot, sa, len)) return false;
  for (;;) {
    ssize_t n = sendto(d.sock, &p, sizeof p, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), len);
    if (n == static_cast<ssize_t>(sizeof p)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool allowed_message(UINT msg) {
  return msg == WM_NULL || msg == WM_CLOSE || msg == WM_COMMAND || (msg >= WM_USER && msg <= 0xFFFF);
}

// Posts also carry WM_QUIT: installers end a product that ignores WM_CLOSE
// by posting it to the product's window.
bool allowed_post(UINT msg) { return msg == WM_QUIT || allowed_message(msg); }

// Whether the thread that owns a window has left its queue unread too long.
bool thread_hung(DWORD tid) {
  auto q = queue_of_thread(tid);
  if (!q || q->waiting.load()) return false;
  return steady_ms() - q->last_read_ms.load() >= static_cast<uint64_t>(g_hung_ms.load());
}

// The window of ours a packet names: live and top-level.
std::shared_ptr<Window> target_of(uint32_t value) {
  auto w = get_window(qv::make_handle<HWND>(value));
  if (!w || w->desktop || !is_top_level(*w)) return nullptr;
  return w;
}

}  // namespace

void refresh_if_changed();

namespace {

LRESULT run_action(HWND hwnd, Action a, int arg) {
  switch (a) {
    case Action::Show: {
      LRESULT r = ShowWindow(hwnd, arg);
      refresh_if_changed();  // the asker reads the new state from the directory
      return r;
    }
    case Action::Foreground:
      raise_presenter();
      return SetForegroundWindow(hwnd);
    case Action::BringToTop:
      raise_presenter();
      return BringWindowToTop(hwnd);
  }
  return 0;
}

void answer(const std::shared_ptr<Dir>& d, const Packet& req, Status status, LRESULT result) {
  Packet r;
  r.kind = Kind::Reply;
  r.from_slot = d->slot;
  r.seq = req.seq;
  r.hwnd = req.hwnd;
  r.status = status;
  r.result = result;
  send_packet(*d, req.from_slot, r);
}

void handle(const std::shared_ptr<Dir>& d, const Packet& p) {
  if (p.magic != kMagic || p.from_slot == 0 || p.from_slot > kSlots) return;
  if (p.kind == Kind::Reply) {
    std::shared_ptr<ThreadQueue> q;
    {
      std::lock_guard lock(g_m);
      auto it = g_pending.find(p.seq);
      if (it == g_pending.end()) return;  // the asker gave up
      it->second.done = true;
      it->second.answer = p;
      q = it->second.waiter;
    }
    // Under the waiter's queue lock: it checks for the answer under it too.
    if (q) {
      std::lock_guard ql(q->m);
      q->cv.notify_all();
    }
    return;
  }
  auto w = target_of(p.hwnd);
  if (!w) {
    if (p.kind != Kind::Post) answer(d, p, Status::BadWindow, 0);
    return;
  }
  if (p.kind == Kind::Post) {
    if (allowed_post(p.msg))
      PostMessageA(w->hwnd, p.msg, static_cast<WPARAM>(p.wp), static_cast<LPARAM>(p.lp));
    return;
  }
  if (p.kind == Kind::Send && !allowed_message(p.msg)) {
    answer(d, p, Status::Refused, 0);
    return;
  }
  if ((p.flags & SMTO_ABORTIFHUNG) && thread_hung(w->thread)) {
    answer(d, p, Status::Hung, 0);
    return;
  }
  auto q = queue_of_thread(w->thread);
  if (!q) {
    answer(d, p, Status::BadWindow, 0);
    return;
  }
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->hwnd;
  sm->msg = p.msg;
  sm->wp = static_cast<WPARAM>(p.wp);
  sm->lp = static_cast<LPARAM>(p.lp);
  Packet req = p;
  sm->on_reply = [d, req](LRESULT r) { answer(d, req, Status::Done, r); };
  if (p.kind == Kind::Act) {
    HWND h = w->hwnd;
    Action a = static_cast<Action>(p.msg);
    int arg = static_cast<int>(p.wp);
    sm->run = [h, a, arg] { return run_action(h, a, arg); };
  }
  {
    std::lock_guard lock(q->m);
    q->sent.push_back(sm);
  }
  q->cv.notify_all();
  qv::sync::wake_waiters();
}

void reader(std::shared_ptr<Dir> d) {
  while (!d->stop.load()) {
    pollfd pfd{d->sock, POLLIN, 0};
    int r = poll(&pfd, 1, 500);
    if (r <= 0) continue;
    Packet p;
    ssize_t n = recv(d->sock, &p, sizeof p, MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof p)) handle(d, p);
  }
  close(d->sock);
  close(d->dirfd);
}

void retire(const std::shared_ptr<Dir>& d) {
  if (!d) return;
  unlinkat(d->dirfd, slot_name(d->slot, "tab").c_str(), 0);
  close(d->tabfd);
  close(d->lockfd);  // frees the slot
  d->stop = true;    // the reader closes the socket and the directory
}

std::shared_ptr<Dir> join_locked(const fs::path& root) {
  auto d = std::make_shared<Dir>();
  d->root = root;
  d->dir = root / "windows";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return nullptr;  // never makes a prefix of its own
  fs::create_directory(d->dir, ec);
  d->dirfd = open(d->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d->dirfd < 0) return nullptr;
  for (uint32_t s = 1; s <= kSlots; ++s) {
    int fd = openat(d->dirfd, slot_name(s, "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      d->lockfd = fd;
      d->slot = s;
      break;
    }
    close(fd);
  }
  if (!d->slot) {
    close(d->dirfd);
    return nullptr;
  }
  // A table left by an earlier holder of the slot goes; ours stays for our
  // life and is rewritten in place.
  unlinkat(d->dirfd, slot_name(d->slot, "tab").c_str(), 0);
  d->tabfd = openat(d->dirfd, slot_name(d->slot, "tab").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  d->pid = static_cast<uint32_t>(getpid());
  d->start = start_time_of(d->pid);
  d->sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa;
  socklen_t len;
  unlinkat(d->dirfd, slot_name(d->slot, "sock").c_str(), 0);
  if (d->tabfd < 0 || d->sock < 0 || !address(*d, d->slot, sa, len) ||
      bind(d->sock, reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    if (d->sock >= 0) close(d->sock);
    if (d->tabfd >= 0) close(d->tabfd);
    unlinkat(d->dirfd, slot_name(d->slot, "tab").c_str(), 0);
    close(d->lockfd);
    close(d->dirfd);
    return nullptr;
  }
  std::thread(reader, d).detach();
  return d;
}

// The directory of the current prefix, joined on first use. Null when it
// cannot be joined.
std::shared_ptr<Dir> current_dir() {
  fs::path root = qv::prefix::root();
  std::lock_guard lock(g_m);
  if (g_dir && g_dir->root == root) {
    struct stat a, b;
    // The prefix may have been deleted and made again at the same place.
    if (fstat(g_dir->dirfd, &a) == 0 && a.st_nlink > 0 && stat(g_dir->dir.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
        a.st_dev == b.st_dev)
      return g_dir;
  }
  retire(g_dir);
  g_dir = nullptr;
  g_published.clear();
  g_dir = join_locked(root);
  g_my_slot = g_dir ? g_dir->slot : 0;
  g_changes++;
  return g_dir;
}

bool put(int fd, const void* p, size_t n, off_t at) {
  return pwrite(fd, p, n, at) == static_cast<ssize_t>(n);
}

// Rewrites our table in place, framed by a sequence number that is odd
// while the frame is being written: a reader that sees the same even number
// before and after reading the text has a whole table. Replacing the file
// by rename instead costs a data flush and a block discard on some file
// systems at every change of our windows.
void write_table_locked(Dir& d) {
  std::string text;
  char head[96];
  snprintf(head, sizeof head, "QVWINDOWS\t%u\t%llu\n", d.pid, static_cast<unsigned long long>(d.start));
  text = head;
  for (auto& [tid, entries] : g_published)
    for (auto& e : entries) {
      char line[96];
      snprintf(line, sizeof line, "%u\t%u\t%u\t%d\t%d\t", e.hwnd, e.tid, e.popup, e.visible ? 1 : 0, e.iconic ? 1 : 0);
      text += line;
      text += escape(e.cls);
      text += '\t';
      text += escape(e.title);
      text += '\n';
    }
  if (text.size() > kMaxTable) text = head;  // never a table nobody can read
  TableHead h{kTableMagic, d.seq + 1, 0, 0};
  if (!put(d.tabfd, &h, sizeof h, 0)) return;
  d.seq += 2;
  h.seq = d.seq;
  if (put(d.tabfd, text.data(), text.size(), sizeof h)) {
    h.length = static_cast<uint32_t>(text.size());
    h.sum = table_sum(text);
  } else {
    h.sum = table_sum({});  // an empty table rather than one readers wait on
  }
  put(d.tabfd, &h, sizeof h, 0);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t b = 0;
  for (;;) {
    size_t e = s.find(sep, b);
    out.push_back(s.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) return out;
    b = e + 1;
  }
}

bool to_u32(std::string_view s, uint32_t& v) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + static_cast<uint64_t>(c - '0');
  }
  if (x > 0xFFFFFFFFu) return false;
  v = static_cast<uint32_t>(x);
  return true;
}

// The live table of a slot (not ours).
}  // namespace

std::vector<Entry> parse_table(std::string_view text, uint32_t slot);

namespace {

// The text of a slot's table, read between two equal even sequence numbers;
// empty when there is no whole table. A writer is inside its frame for a few
// microseconds: the reader looks again until it is out, 200 ms at most (a
// writer stopped inside it).
std::string read_table(int fd) {
  for (int attempt = 0; attempt < 220; ++attempt) {
    if (attempt >= 20) usleep(1000);
    else if (attempt > 0) sched_yield();
    TableHead a, b;
    if (pread(fd, &a, sizeof a, 0) != static_cast<ssize_t>(sizeof a)) return {};  // none yet
    if (a.magic != kTableMagic || a.length > kMaxTable) return {};
    if (a.seq & 1) continue;
    std::string file(sizeof a + a.length, '\0');
    memcpy(file.data(), &a, sizeof a);
    if (pread(fd, file.data() + sizeof a, a.length, sizeof a) != static_cast<ssize_t>(a.length)) continue;
    if (pread(fd, &b, sizeof b, 0) != static_cast<ssize_t>(sizeof b) || b.seq != a.seq) continue;
    auto text = table_text(file);
    if (!text) continue;
    return std::string(*text);
  }
  return {};
}

std::vector<Entry> read_slot(int dirfd, uint32_t slot) {
  std::vector<Entry> out;
  int lfd = openat(dirfd, slot_name(slot, "lock").c_str(), O_RDWR | O_CLOEXEC);
  if (lfd < 0) return out;
  bool free_slot = flock(lfd, LOCK_EX | LOCK_NB) == 0;  // nobody holds it
  close(lfd);
  if (free_slot) return out;
  int fd = openat(dirfd, slot_name(slot, "tab").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  std::string text = read_table(fd);
  close(fd);
  out = parse_table(text, slot);
  if (out.empty()) return out;
  unsigned long long start = 0;
  if (sscanf(text.c_str(), "QVWINDOWS\t%*u\t%llu", &start) != 1 || start_time_of(out.front().pid) != start) out.clear();
  return out;
}

}  // namespace

std::vector<Entry> parse_table(std::string_view text, uint32_t slot) {
  std::vector<Entry> out;
  auto lines = split(text, '\n');
  if (lines.empty()) return out;
  auto head = split(lines[0], '\t');
  uint32_t pid = 0;
  if (head.size() != 3 || head[0] != "QVWINDOWS" || !to_u32(head[1], pid) || pid == 0) return out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    auto f = split(lines[i], '\t');
    Entry e;
    uint32_t vis = 0, ico = 0;
    if (f.size() != 7 || !to_u32(f[0], e.hwnd) || !to_u32(f[1], e.tid) || !to_u32(f[2], e.popup) ||
        !to_u32(f[3], vis) || !to_u32(f[4], ico) || !unescape(f[5], e.cls) || !unescape(f[6], e.title))
      return {};
    // A window's handle carries the slot that made it.
    if (slot_of(e.hwnd) != slot) return {};
    e.pid = pid;
    e.visible = vis != 0;
    e.iconic = ico != 0;
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::string_view> table_text(std::string_view file) {
  TableHead h;
  if (file.size() < sizeof h) return std::nullopt;
  memcpy(&h, file.data(), sizeof h);
  std::string_view text = file.substr(sizeof h);
  if (h.magic != kTableMagic || (h.seq & 1) || h.length != text.size() || h.sum != table_sum(text)) return std::nullopt;
  return text;
}

uint32_t tag_for_new_window() {
  auto d = current_dir();
  return d ? d->slot : 0;
}

std::vector<Entry> remote_windows() {
  std::vector<Entry> out;
  auto d = current_dir();
  if (!d) return out;
  for (uint32_t s = 1; s <= kSlots; ++s) {
    if (s == d->slot) continue;
    auto v = read_slot(d->dirfd, s);
    for (auto& e : v) out.push_back(std::move(e));
  }
  return out;
}

std::optional<Entry> find(HWND hwnd) {
  uint32_t v = qv::handle_value(hwnd);
  if (!v || qv::handle_kind(v) != qv::HandleKind::Window) return std::nullopt;
  uint32_t slot = slot_of(v);
  if (slot == 0 || slot == g_my_slot.load()) return std::nullopt;  // ours, or made before joining
  auto d = current_dir();
  if (!d || slot == 0 || slot == d->slot) return std::nullopt;
  for (auto& e : read_slot(d->dirfd, slot))
    if (e.hwnd == v) return e;
  return std::nullopt;
}

namespace {

// Sends a request and waits for its answer (timeout_ms < 0: no limit).
bool request(Packet p, const Entry& e, int timeout_ms, bool handle_sends, LRESULT* result) {
  auto d = current_dir();
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto me = queue_of_thread(current_thread_id());
  p.from_slot = d->slot;
  {
    std::lock_guard lock(g_m);
    p.seq = g_next_seq++;
    g_pending[p.seq].waiter = me;
  }
  auto forget = [&] {
    std::lock_guard lock(g_m);
    g_pending.erase(p.seq);
  };
  if (!send_packet(*d, slot_of(e.hwnd), p)) {
    forget();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  auto answered = [&](Packet& answer) {
    std::lock_guard lock(g_m);
    auto it = g_pending.find(p.seq);
    if (it == g_pending.end() || !it->second.done) return false;
    answer = it->second.answer;
    g_pending.erase(it);
    return true;
  };
  auto last_check = std::chrono::steady_clock::now();
  for (;;) {
    if (handle_sends) process_sent_messages();
    Packet answer;
    bool got;
    {
      std::unique_lock lock(me->m);
      got = answered(answer);
      // Woken by the answer, by a send to this thread, or to look again
      // whether the other process still lives.
      if (!got) me->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (got || answered(answer)) {
      if (answer.status != Status::Done) {
        SetLastError(answer.status == Status::Hung      ? ERROR_TIMEOUT
                     : answer.status == Status::Refused ? ERROR_ACCESS_DENIED
                                                        : ERROR_INVALID_WINDOW_HANDLE);
        return false;
      }
      if (result) *result = static_cast<LRESULT>(answer.result);
      return true;
    }
    auto now = std::chrono::steady_clock::now();
    if (timeout_ms >= 0 && now >= deadline) {
      forget();
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // The process that holds the window may have died.
    if (now - last_check >= std::chrono::milliseconds(200)) {
      last_check = now;
      if (!find(qv::make_handle<HWND>(e.hwnd))) {
        forget();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
      }
    }
  }
}

}  // namespace

bool post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!allowed_post(msg)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  auto e = find(hwnd);
  auto d = current_dir();
  if (!e || !d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  Packet p;
  p.kind = Kind::Post;
  p.from_slot = d->slot;
  p.hwnd = e->hwnd;
  p.msg = msg;
  p.wp = static_cast<uint64_t>(wp);
  p.lp = static_cast<int64_t>(lp);
  if (!send_packet(*d, slot_of(e->hwnd), p)) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  return true;
}

bool send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, int timeout_ms, LRESULT* result) {
  if (!allowed_message(msg)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  auto e = find(hwnd);
  if (!e) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  Packet p;
  p.kind = Kind::Send;
  p.hwnd = e->hwnd;
  p.msg = msg;
  p.wp = static_cast<uint64_t>(wp);
  p.lp = static_cast<int64_t>(lp);
  p.flags = flags;
  return request(p, *e, timeout_ms, !(flags & SMTO_BLOCK), result);
}

bool act(HWND hwnd, Action action, int arg, LRESULT* result) {
  auto e = find(hwnd);
  if (!e) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  Packet p;
  p.kind = Kind::Act;
  p.hwnd = e->hwnd;
  p.msg = static_cast<uint32_t>(action);
  p.wp = static_cast<uint64_t>(static_cast<int64_t>(arg));
  p.flags = SMTO_ABORTIFHUNG;
  return request(p, *e, kActionTimeoutMs, true, result);
}

void note_change() { g_changes.fetch_add(1, std::memory_order_relaxed); }

namespace {

// The calling thread's top-level windows that carry the given slot.
std::vector<Entry> thread_entries(uint32_t slot) {
  DWORD me = current_thread_id();
  std::vector<Entry> mine;
  for (HWND h : top_level_windows()) {
    auto w = get_window(h);
    if (!w || w->thread != me || w->desktop) continue;
    Entry e;
    e.hwnd = qv::handle_value(h);
    // Made before this process joined this directory: nobody can reach it.
    if (slot_of(e.hwnd) != slot) continue;
    e.tid = me;
    auto popup = get_window(w->last_active_popup);
    e.popup = popup ? qv::handle_value(popup->hwnd) : 0;
    e.visible = w->style & WS_VISIBLE;
    e.iconic = w->style & WS_MINIMIZE;
    e.cls = w->cls->name;
    e.title = w->text;
    mine.push_back(std::move(e));
  }
  return mine;
}

bool same_as_published_locked(DWORD tid, const std::vector<Entry>& mine) {
  auto it = g_published.find(tid);
  const size_t n = it == g_published.end() ? 0 : it->second.size();
  if (n != mine.size()) return false;
  if (n == 0) return true;
  auto same = [](const Entry& a, const Entry& b) {
    return a.hwnd == b.hwnd && a.popup == b.popup && a.visible == b.visible && a.iconic == b.iconic &&
           a.cls == b.cls && a.title == b.title;
  };
  return std::equal(it->second.begin(), it->second.end(), mine.begin(), same);
}

}  // namespace

void refresh_if_changed() {
  uint64_t now = g_changes.load(std::memory_order_relaxed);
  if (t_seen == now) return;
  t_seen = now;
  DWORD me = current_thread_id();
  // Most changes (child windows, moves, activation) leave what other
  // processes see as it is: those need not look at the directory at all.
  const uint32_t joined = g_my_slot.load();
  if (joined) {
    auto mine = thread_entries(joined);
    const fs::path root = qv::prefix::root();
    std::lock_guard lock(g_m);
    if (g_dir && g_dir->slot == joined && g_dir->root == root && same_as_published_locked(me, mine)) return;
  }
  auto d = current_dir();
  if (!d) return;
  auto mine = thread_entries(d->slot);
  std::lock_guard lock(g_m);
  if (d != g_dir || same_as_published_locked(me, mine)) return;
  if (mine.empty()) g_published.erase(me);
  else g_published[me] = std::move(mine);
  write_table_locked(*d);
}

}  // namespace qv::user::xproc

void qv::user::set_hung_threshold_ms(int ms) { qv::user::xproc::g_hung_ms = ms; }
