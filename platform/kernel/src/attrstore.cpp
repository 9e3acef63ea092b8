// The attribute store: the Windows attributes that have no Linux permission
// bit (hidden, system, archive, temporary; read-only for folders) and
// creation times set with SetFileTime. One text file in the prefix, a line
// per file: "<attributes hex> <creation hex or -> <path>", the path relative
// to the prefix root (or absolute outside it) with '\' and newlines escaped.
// Every change is read-modify-write under a lock and replaces the file
// atomically, so several processes can share it.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "kernel/prefix.h"
#include "kernel_internal.h"

namespace qv::kernel {

namespace {

std::mutex g_mutex;

struct Cache {
  fs::path file;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime {};
  std::map<std::string, StoredAttributes> records;
} g_cache;

fs::path store_file() { return prefix::root() / "file-attributes.txt"; }

std::string key_of(const fs::path& host) {
  fs::path h = fs::absolute(host).lexically_normal();
  std::string s = h.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::string r = prefix::root().lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/') return s.substr(r.size() + 1);
  return s;
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::map<std::string, StoredAttributes> parse(const std::string& text) {
  std::map<std::string, StoredAttributes> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find(' ');
    if (a == std::string::npos) continue;
    size_t b = line.find(' ', a + 1);
    if (b == std::string::npos) continue;
    StoredAttributes rec;
    char* end = nullptr;
    std::string attrs = line.substr(0, a);
    rec.attributes = static_cast<DWORD>(std::strtoul(attrs.c_str(), &end, 16)) & kStoredBits;
    if (!end || *end) continue;
    std::string creation = line.substr(a + 1, b - a - 1);
    if (creation != "-") {
      uint64_t v = std::strtoull(creation.c_str(), &end, 16);
      if (!end || *end) continue;
      rec.creation = v;
    }
    records[unescape(std::string_view(line).substr(b + 1))] = rec;
  }
  return records;
}

// Brings the cache up to date with the file (g_mutex held).
void refresh() {
  fs::path file = store_file();
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    g_cache = Cache{};
    g_cache.file = file;
    return;
  }
  if (file == g_cache.file && st.st_dev == g_cache.dev && st.st_ino == g_cache.ino &&
      st.st_size == g_cache.size && st.st_mtim.tv_sec == g_cache.mtime.tv_sec &&
      st.st_mtim.tv_nsec == g_cache.mtime.tv_nsec)
    return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  g_cache.records = parse(buf.str());
  g_cache.file = file;
  g_cache.dev = st.st_dev;
  g_cache.ino = st.st_ino;
  g_cache.size = st.st_size;
  g_cache.mtime = st.st_mtim;
}

// Holds the cross-process lock of the store.
class StoreLock {
 public:
  StoreLock() {
    fs::path lock = prefix::root() / "file-attributes.lock";
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~StoreLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

bool write_store(const std::map<std::string, StoredAttributes>& records) {
  fs::path file = store_file();
  std::string text;
  for (const auto& [key, rec] : records) {
    char head[48];
    if (rec.creation)
      std::snprintf(head, sizeof head, "%x %llx ", rec.attributes, static_cast<unsigned long long>(*rec.creation));
    else
      std::snprintf(head, sizeof head, "%x - ", rec.attributes);
    text += head;
    text += escape(key);
    text += '\n';
  }
  fs::path tmp = file;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Applies `change` to the records and writes them back.
template <class F>
bool modify(F change) {
  std::lock_guard guard(g_mutex);
  StoreLock lock;
  if (!lock.ok()) return false;
  g_cache.size = -1;  // re-read under the lock
  refresh();
  auto records = g_cache.records;
  if (!change(records)) return true;
  if (!write_store(records)) return false;
  g_cache.size = -1;
  refresh();
  return true;
}

}  // namespace

std::optional<StoredAttributes> stored_attributes(const fs::path& host) {
  std::string key = key_of(host);
  std::lock_guard guard(g_mutex);
  refresh();
  auto it = g_cache.records.find(key);
  if (it == g_cache.records.end()) return std::nullopt;
  return it->second;
}

bool store_attributes(const fs::path& host, const StoredAttributes& a) {
  std::string key = key_of(host);
  return modify([&](auto& records) {
    records[key] = a;
    return true;
  });
}

void forget_attributes(const fs::path& host) {
  std::string key = key_of(host);
  modify([&](auto& records) { return records.erase(key) > 0; });
}

void move_attributes(const fs::path& from, const fs::path& to) {
  std::string f = key_of(from), t = key_of(to);
  modify([&](auto& records) {
    std::map<std::string, StoredAttributes> moved;
    for (auto it = records.begin(); it != records.end();) {
      const std::string& k = it->first;
      if (k == f || (k.size() > f.size() && k.compare(0, f.size(), f) == 0 && k[f.size()] == '/')) {
        moved[t + k.substr(f.size())] = it->second;
        it = records.erase(it);
      } else {
        ++it;
      }
    }
    if (moved.empty()) return false;
    for (auto& [k, v] : moved) records[k] = v;
    return true;
  });
}

DWORD attributes_of(const fs::path& host, const struct stat& st) {
  auto rec = stored_attributes(host);
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) {
    a = 0x0010;
    if (rec) a |= rec->attributes;
  } else {
    a = rec ? (rec->attributes & ~DWORD{0x0001}) : DWORD{0x0020};
    if (!(st.st_mode & S_IWUSR)) a |= 0x0001;
  }
  return a ? a : 0x0080;
}

uint64_t creation_time_of(const fs::path& host, int fd, const struct stat& st) {
  if (auto rec = stored_attributes(host); rec && rec->creation) return *rec->creation;
  struct statx sx {};
  int r = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                  : ::statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx);
  if (r == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec ts {};
    ts.tv_sec = sx.stx_btime.tv_sec;
    ts.tv_nsec = sx.stx_btime.tv_nsec;
    return filetime_from_timespec(ts);
  }
  return filetime_from_timespec(st.st_mtim);
}

}  // namespace qv::kernel
