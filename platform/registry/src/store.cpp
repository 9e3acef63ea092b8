#include "store.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/prefix_generation.h"

namespace qv::reg {

namespace fs = std::filesystem;

namespace {

// Holds an flock on <dir>/registry.lock for its lifetime. The lock file is
// opened anew for every operation: a descriptor shared with a forked child
// would share its lock too.
class FileLock {
 public:
  FileLock(const std::string& path, bool exclusive) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0 && !exclusive) m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return;
    int rc;
    do rc = ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

int64_t mtime_ns(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}


// Set in a forked child: the inotify descriptor it inherited shares its event
// queue with the parent, so the child must never drain it.
std::atomic<bool> g_forked{false};

// Tells whether anything may have changed <dir>/registry.reg since it last
// said nothing had, for one non-blocking read instead of a stat walking the
// file's whole path. The kernel queues an event before the change's system
// call returns, so a write committed by another process before this read is
// always seen. Watched: the directory for the name being replaced, created or
// removed and for the directory itself going, and the file read last for
// changes made in place (through any of its names). Where events may be
// missed (a remote file system, a file reached through a symbolic link, a
// full queue) it answers "maybe", and the caller stats the file as before.
class ChangeWatch {
 public:
  ChangeWatch() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { g_forked = true; }); });
  }
  ~ChangeWatch() { close_all(); }

  // Starts watching dir; false leaves every check to the caller's stat.
  void watch_dir(const std::string& dir) {
    leave_parent();
    close_all();
    m_dir = dir;
    m_dirty = true;
    m_usable = true;
    m_fs_known = false;
  }

  // Watches the file open as fd, about to be read, in place of the one before.
  void watch_file(int fd, bool plain) {
    leave_parent();
    m_dirty = true;
    m_rewritten = false;  // events may have been missed before the new watch
    if (m_fd >= 0 && m_file_wd >= 0) ::inotify_rm_watch(m_fd, m_file_wd);
    m_file_wd = -1;
    if (!plain) {  // a link: its target may change where nobody watches
      m_usable = false;
      return;
    }
    if (!ensure()) return;
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    m_file_wd = ::inotify_add_watch(m_fd, proc, IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE);
    if (m_file_wd < 0) m_usable = false;
  }

  enum Seen { kNothing, kMaybe, kRewritten };
  // What happened since the last call to settled(): kRewritten when the
  // file read last was written to (a stat may not tell: its size and time
  // can be kept), kMaybe when the caller must stat it.
  Seen check() {
    if (!ensure()) return kMaybe;
    drain();
    if (m_rewritten) {
      m_rewritten = false;
      return kRewritten;
    }
    return m_dirty ? kMaybe : kNothing;
  }
  // The caller found the file in place to be the one read last, after a
  // call to unchanged(): later events will be queued.
  void settled() {
    if (m_fd >= 0 && m_dir_wd >= 0 && m_file_wd >= 0 && m_usable) m_dirty = false;
  }

 private:
  // Whether every change to files in dir is made through this kernel.
  static bool local_fs(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case EXT4_SUPER_MAGIC:  // also ext2 and ext3
      case TMPFS_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case XFS_SUPER_MAGIC:
      case OVERLAYFS_SUPER_MAGIC:
        return true;
      default:
        return false;
    }
  }

  // In a forked child, lets go of the parent's instance without touching it:
  // its queue and its watches are shared with the parent.
  void leave_parent() {
    if (!g_forked.exchange(false)) return;
    if (m_fd >= 0) ::close(m_fd);  // only this process's reference goes
    m_fd = m_dir_wd = m_file_wd = -1;
    m_dirty = true;
  }

  bool ensure() {
    leave_parent();
    if (!m_usable) return false;
    if (m_fd < 0) {
      m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (m_fd < 0) {
        m_usable = false;
        return false;
      }
      m_dirty = true;
    }
    if (m_dir_wd < 0) {
      if (!m_fs_known) {
        struct statfs fs;
        if (::statfs(m_dir.c_str(), &fs) != 0) return false;  // no directory yet
        m_fs_known = true;
        m_usable = local_fs(fs);
        if (!m_usable) return false;
      }
      m_dir_wd = ::inotify_add_watch(m_fd, m_dir.c_str(),
                                     IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_ONLYDIR);
      m_dirty = true;
      if (m_dir_wd < 0) return false;  // no directory yet: try again next time
    }
    return true;
  }

  void drain() {
    alignas(struct inotify_event) char buf[4096];
    for (;;) {
      ssize_t n = ::read(m_fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) m_dirty = true;
        return;
      }
      if (n == 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof *ev + ev->len);
        if (ev->mask & IN_Q_OVERFLOW) {
          m_dirty = true;
        } else if (ev->wd == m_dir_wd) {
          if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            m_dirty = true;
            if (ev->mask & IN_IGNORED) m_dir_wd = -1;  // watch again when it is back
          } else if (ev->len && std::strcmp(ev->name, "registry.reg") == 0) {
            m_dirty = true;
          }
        } else if (ev->wd == m_file_wd) {
          m_dirty = true;
          if (ev->mask & IN_MODIFY) m_rewritten = true;
          if (ev->mask & IN_IGNORED) m_file_wd = -1;
        }
      }
    }
  }

  void close_all() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = m_dir_wd = m_file_wd = -1;
  }

  std::string m_dir;
  int m_fd = -1;
  int m_dir_wd = -1;
  int m_file_wd = -1;
  bool m_usable = false;
  bool m_fs_known = false;
  bool m_dirty = true;
  bool m_rewritten = false;
};

}  // namespace

struct Store::State {
  std::mutex mutex;
  fs::path dir;
  uint64_t root_generation = 0;  // of the root dir was taken from
  std::string file;  // dir/registry.reg
  std::string lock;  // dir/registry.lock
  Tree tree;
  bool loaded = false;   // tree holds the file identified below
  bool exists = false;   // registry.reg exists (else the tree is empty)
  bool damaged = false;  // the file did not read cleanly
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime = 0;
  int pin = -1;  // the cached file, kept open
  ChangeWatch watch;
  std::function<void()> hook;

  void unpin() {
    if (pin >= 0) ::close(pin);
    pin = -1;
  }

  void follow_prefix() {
    // A root set by set_root is known by its generation, without copying and
    // comparing its path on every read.
    const uint64_t generation = qv::prefix::root_generation();
    if (generation != 0 && generation == root_generation && !file.empty()) return;
    fs::path root = qv::prefix::root();
    root_generation = generation;
    if (root != dir || file.empty()) {
      dir = root;
      file = (dir / "registry.reg").string();
      lock = (dir / "registry.lock").string();
      loaded = false;
      unpin();
      watch.watch_dir(dir.string());
    }
  }

  void remember(int fd, const struct stat& st) {
    unpin();
    pin = fd;
    dev = st.st_dev;
    ino = st.st_ino;
    size = st.st_size;
    mtime = mtime_ns(st);
    exists = true;
    loaded = true;
  }

  // The tree holds the file now in place. Most reads find the file they
  // read last: a stat tells that without opening it (the pinned descriptor
  // keeps its inode from being reused).
  bool current() {
    struct stat st;
    return loaded && exists && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev &&
           st.st_ino == ino && st.st_size == size && mtime_ns(st) == mtime;
  }

  // current(), mostly without the stat: while the watch has seen nothing,
  // the file is the one the last stat found current.
  bool fresh() {
    if (!loaded || !exists) return false;
    switch (watch.check()) {
      case ChangeWatch::kNothing:
        return true;
      case ChangeWatch::kRewritten:
        loaded = false;  // read it again, whatever a stat says
        return false;
      case ChangeWatch::kMaybe:
        break;
    }
    if (!current()) return false;
    watch.settled();
    return true;
  }

  // Brings the tree up to the committed file. Caller holds a lock.
  LONG load() {
    if (current()) return ERROR_SUCCESS;
    struct stat st;
    // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        unpin();
        tree.clear();
        exists = damaged = false;
        loaded = true;
        return ERROR_SUCCESS;
      }
      loaded = false;
      return ERROR_CANTREAD;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      loaded = false;
      return ERROR_CANTREAD;
    }
    if (loaded && exists && st.st_dev == dev && st.st_ino == ino && st.st_size == size && mtime_ns(st) == mtime) {
      ::close(fd);
      return ERROR_SUCCESS;
    }
    // Watched before it is read: a change made while reading is not missed.
    struct stat link;
    watch.watch_file(fd, ::lstat(file.c_str(), &link) == 0 && S_ISREG(link.st_mode));

    std::string text;
    text.reserve(static_cast<size_t>(std::min<off_t>(st.st_size, static_cast<off_t>(kMaxFileSize))));
    bool truncated = false;
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        loaded = false;
        return ERROR_CANTREAD;
      }
      if (n == 0) break;
      size_t room = kMaxFileSize - text.size();
      if (static_cast<size_t>(n) > room) {
        text.append(buf, room);
        truncated = true;
        break;
      }
      text.append(buf, static_cast<size_t>(n));
    }

    tree.clear();
    ReadResult r = read_regfile(text, tree);
    damaged = truncated || !r.clean();
    remember(fd, st);
    return ERROR_SUCCESS;
  }

  LONG commit() {
    fs::path tmp = dir / "registry.reg.tmp";
    std::string text = write_regfile(tree);
    if (exists && damaged) {
      std::error_code ec;
      fs::copy_file(file, dir / "registry.reg.damaged", fs::copy_options::overwrite_existing, ec);
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct stat st;
    bool ok = fd >= 0 && write_all(fd, text) && ::fsync(fd) == 0;
    if (ok && hook) hook();
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0 && ::fstat(fd, &st) == 0;
    if (!ok) {
      if (fd >= 0) ::close(fd);
      ::unlink(tmp.c_str());
      loaded = false;  // the tree holds the change that did not reach the file
      return ERROR_CANTWRITE;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    watch.watch_file(fd, true);
    remember(fd, st);
    damaged = false;
    return ERROR_SUCCESS;
  }
};

Store& Store::instance() {
  static Store store;
  return store;
}

Store::State& Store::state() {
  static State s;
  return s;
}

LONG Store::read(const std::function<LONG(const Tree&)>& fn) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.follow_prefix();
  // The file is only ever replaced whole, by a rename: the one in place now
  // is a committed state, and a writer's lock only holds back its next one.
  // So the file read last, still in place, is read without the lock (which
  // costs opening, locking and closing its file for every value read).
  if (!s.fresh()) {
    // Without a lock file (a read-only prefix) reading is still safe.
    FileLock lock(s.lock, false);
    if (LONG rc = s.load(); rc != ERROR_SUCCESS) return rc;
  }
  return fn(s.tree);
}

LONG Store::write(const std::function<LONG(Tree&, bool&)>& fn) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.follow_prefix();
  std::error_code ec;
  fs::create_directories(s.dir, ec);
  FileLock lock(s.lock, true);
  if (!lock.held()) return ERROR_CANTWRITE;
  if (LONG rc = s.load(); rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  LONG rc = fn(s.tree, changed);
  if (rc != ERROR_SUCCESS) {
    if (changed) s.loaded = false;  // drop the half-made change at the next call
    return rc;
  }
  if (!changed) return rc;
  return s.commit();
}

FILETIME Store::last_write_time() {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.follow_prefix();
  {
    FileLock lock(s.lock, false);
    s.load();
  }
  FILETIME ft{0, 0};
  if (s.loaded && s.exists && s.mtime > 0) {
    // 100 ns units since 1601-01-01.
    uint64_t t = static_cast<uint64_t>(s.mtime / 100) + 116444736000000000ull;
    ft.dwLowDateTime = static_cast<DWORD>(t);
    ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  }
  return ft;
}

void Store::set_before_replace_hook(std::function<void()> hook) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.hook = std::move(hook);
}

}  // namespace qv::reg
