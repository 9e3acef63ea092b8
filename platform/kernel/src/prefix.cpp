#include "kernel/prefix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/codepage.h"
#include "base/winerror.h"
#include "kernel/file_identity.h"
#include "kernel/prefix_generation.h"

namespace fs = std::filesystem;

namespace qv::prefix {

namespace {

std::mutex g_mutex;
fs::path g_root;            // empty: not set, use QV_PREFIX
std::string g_current;      // the layer's current directory
bool g_current_ready = false;
std::atomic<uint64_t> g_root_generation{0};  // see root_generation()

fs::path default_root() {
  if (const char* env = std::getenv("QV_PREFIX"); env && *env)
    return fs::absolute(fs::path(env)).lexically_normal();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : "/tmp") / ".qvprefix").lexically_normal();
}

fs::path root_locked() { return g_root.empty() ? default_root() : g_root; }

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// Names Windows reserves for devices, with or without an extension.
bool is_device_name(std::string_view comp) {
  std::string_view stem = comp.substr(0, comp.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* n : kNames)
    if (cp1252_iequals(stem, n)) return true;
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9' &&
      (cp1252_iequals(stem.substr(0, 3), "COM") || cp1252_iequals(stem.substr(0, 3), "LPT")))
    return true;
  return false;
}

// A parsed absolute path: either a Linux path or a drive and components.
struct Parsed {
  bool linux = false;
  std::string linux_path;
  char drive = 'C';
  std::vector<std::string> comps;
  bool trailing_sep = false;
};

// Splits `text` into components onto `comps`, resolving "." and "..". A
// ".." above the root is refused rather than clamped as Windows would: only
// damaged or hostile data climbs out of a drive. `windows` checks names and
// takes both separators.
bool push_components(std::string_view text, std::vector<std::string>& comps, bool windows) {
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && !(windows ? is_sep(text[j]) : text[j] == '/')) ++j;
    std::string_view comp = text.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (comps.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      comps.pop_back();
      continue;
    }
    if (windows) {
      for (char ch : comp) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || ch == '<' || ch == '>' || ch == ':' || ch == '"' || ch == '|' || ch == '?' ||
            ch == '*') {
          SetLastError(ERROR_INVALID_NAME);
          return false;
        }
      }
      // Windows drops trailing dots and blanks of each name.
      while (!comp.empty() && (comp.back() == '.' || comp.back() == ' ')) comp.remove_suffix(1);
      if (comp.empty()) continue;
      if (is_device_name(comp)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
      }
    }
    comps.emplace_back(comp);
  }
  return true;
}

bool parse_windows_absolute(std::string_view text, Parsed& out) {
  // text is "X:" followed by separators and names.
  out.drive = upper_ascii(text[0]);
  return push_components(text.substr(2), out.comps, true);
}

bool parse(std::string_view path, Parsed& out, const std::string& current) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1]) && path[0] == '\\') {
    SetLastError(ERROR_BAD_PATHNAME);  // UNC and device namespaces
    return false;
  }
  out.trailing_sep = is_sep(path.back());
  if (path[0] == '/') {
    out.linux = true;
    std::vector<std::string> comps;
    if (!push_components(path, comps, false)) return false;
    std::string joined;
    for (const auto& c : comps) joined += "/" + c;
    out.linux_path = joined.empty() ? "/" : joined;
    return true;
  }
  bool has_drive = path.size() >= 2 && path[1] == ':' && is_drive_letter(path[0]);
  if (has_drive && path.size() >= 3 && is_sep(path[2])) return parse_windows_absolute(path, out);

  // Relative forms are taken against the current directory.
  bool current_is_linux = !current.empty() && current[0] == '/';
  char current_drive = current_is_linux ? 'C' : upper_ascii(current[0]);
  if (has_drive && upper_ascii(path[0]) != current_drive) {
    // "D:file": the drive's own current folder is its root here.
    std::string full = std::string(1, path[0]) + ":\\" + std::string(path.substr(2));
    return parse_windows_absolute(full, out);
  }
  std::string_view rest = has_drive ? path.substr(2) : path;
  if (!rest.empty() && rest[0] == '\\') {
    out.drive = current_drive;
    return push_components(rest, out.comps, true);
  }
  if (current_is_linux) {
    out.linux = true;
    std::vector<std::string> comps;
    if (!push_components(current, comps, false)) return false;
    if (!push_components(rest, comps, true)) return false;
    std::string joined;
    for (const auto& c : comps) joined += "/" + c;
    out.linux_path = joined.empty() ? "/" : joined;
    return true;
  }
  if (!parse_windows_absolute(current, out)) return false;
  return push_components(rest, out.comps, true);
}

std::string format_windows(const Parsed& p) {
  if (p.linux) {
    std::string s = p.linux_path;
    if (p.trailing_sep && s != "/") s += '/';
    return s;
  }
  std::string s(1, p.drive);
  s += ":\\";
  for (size_t k = 0; k < p.comps.size(); ++k) {
    if (k) s += '\\';
    s += p.comps[k];
  }
  if (p.trailing_sep && !p.comps.empty()) s += '\\';
  return s;
}

bool parse_checked(std::string_view path, Parsed& out) {
  std::string current = current_directory();
  if (!parse(path, out, current)) return false;
  if (!out.linux && format_windows(out).size() >= 260) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

// Whether p exists, not following a final link; `link` is set when it is one.
bool exists_no_follow(const fs::path& p, bool& link) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) link = true;
  return true;
}

// The case-insensitive index of a folder's entries: upper-cased cp1252 name
// to the name on disk, the first in the folder's own order when several
// fold alike (as a walk finds them). Held while the folder keeps its
// identity and change times: adding, removing or renaming an entry sets the
// folder's modification time (the change time is compared too, which setting
// that time back by hand moves). An index read while the modification time was still recent is
// not kept, since a change in the same clock tick would leave it as it was.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};
  struct timespec changed {};
  std::unordered_map<std::string, std::string> names;
};
std::mutex g_index_mutex;
std::unordered_map<std::string, std::shared_ptr<const FolderIndex>> g_indexes;
constexpr size_t kMaxIndexes = 256;
constexpr size_t kMaxIndexedEntries = 1 << 16;

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string fold_name(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
  return key;
}

// Whether a folder modified at `modified` may still change without its time
// moving, seen at `now`. Timestamps on disk are taken from a clock with
// ticks of a few milliseconds; whole seconds tell a file system keeping
// coarser ones.
bool too_recent(const struct timespec& modified, const struct timespec& now) {
  const int64_t margin = modified.tv_nsec == 0 ? 2000000000LL : 100000000LL;
  const int64_t at = static_cast<int64_t>(modified.tv_sec) * 1000000000LL + modified.tv_nsec;
  const int64_t seen = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  return seen - at < margin;
}

// The entry of `dir` whose cp1252 name equals `name` ignoring case.
bool find_case_insensitive(const fs::path& dir, std::string_view name, std::string& found) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string& dir_key = dir.native();
  std::shared_ptr<const FolderIndex> index;
  {
    std::lock_guard lock(g_index_mutex);
    auto it = g_indexes.find(dir_key);
    if (it != g_indexes.end()) {
      const FolderIndex& held = *it->second;
      if (held.device == st.st_dev && held.inode == st.st_ino && same_time(held.modified, st.st_mtim) &&
          same_time(held.changed, st.st_ctim))
        index = it->second;
      else
        g_indexes.erase(it);
    }
  }
  if (index) {
    auto hit = index->names.find(fold_name(name));
    if (hit == index->names.end()) return false;
    found = hit->second;
    return true;
  }
  // The time before the walk: any change after it moves the folder's time
  // past the one kept, unless the folder was changed just before.
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  auto fresh = std::make_shared<FolderIndex>();
  fresh->device = st.st_dev;
  fresh->inode = st.st_ino;
  fresh->modified = st.st_mtim;
  fresh->changed = st.st_ctim;
  bool complete = true;
  std::string late;  // a match past the entries an index holds
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) {
      complete = false;
      break;
    }
    std::string disk = it->path().filename().string();
    bool lossy = false;
    std::string cp = utf8_to_cp1252(disk, '?', &lossy);
    if (lossy) continue;
    if (fresh->names.size() < kMaxIndexedEntries) {
      fresh->names.emplace(fold_name(cp), std::move(disk));
      continue;
    }
    complete = false;
    if (late.empty() && cp1252_iequals(cp, name)) late = std::move(disk);
  }
  if (auto hit = fresh->names.find(fold_name(name)); hit != fresh->names.end()) found = hit->second;
  else if (!late.empty()) found = std::move(late);
  else found.clear();
  if (complete && !too_recent(st.st_mtim, now)) {
    std::lock_guard lock(g_index_mutex);
    if (g_indexes.size() >= kMaxIndexes) g_indexes.clear();
    g_indexes[dir_key] = std::move(fresh);
  }
  return !found.empty();
}

bool starts_with_path(const fs::path& p, const fs::path& base) {
  auto pi = p.begin();
  for (auto bi = base.begin(); bi != base.end(); ++bi, ++pi) {
    if (bi->empty() && std::next(bi) == base.end()) break;  // trailing separator
    if (pi == p.end() || *pi != *bi) return false;
  }
  return true;
}

// Folders already mapped, reached without a symbolic link. An entry holds
// while a lookup without following a final link still finds a folder with
// the same device and inode: that is the folder checked when it was
// remembered (folders have no hard links), so no link can have been put on
// its way out of the prefix since.
struct FolderEntry {
  fs::path host;
  dev_t device;
  ino_t inode;
};
std::mutex g_folders_mutex;
std::unordered_map<std::string, FolderEntry> g_folders;
constexpr size_t kMaxFolders = 512;

bool cached_folder(const std::string& key, fs::path& host) {
  FolderEntry entry;
  {
    std::lock_guard lock(g_folders_mutex);
    auto it = g_folders.find(key);
    if (it == g_folders.end()) return false;
    entry = it->second;
  }
  struct stat st;
  if (::lstat(entry.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == entry.device &&
      st.st_ino == entry.inode) {
    host = std::move(entry.host);
    return true;
  }
  std::lock_guard lock(g_folders_mutex);
  g_folders.erase(key);
  return false;
}

void remember_folder(const std::string& key, const fs::path& host) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::lock_guard lock(g_folders_mutex);
  if (g_folders.size() >= kMaxFolders) g_folders.clear();
  g_folders[key] = FolderEntry{host, st.st_dev, st.st_ino};
}

// Whether host, below root, leads out of it through symbolic links. The
// canonical form stops at the first missing component: when that one is a
// dangling link, its target is what a file created there would become, so
// it is followed too (a bounded number of times, as the kernel does).
bool leads_outside(const fs::path& host, const fs::path& root) {
  std::error_code ec;
  const fs::path real_root = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path p = host;
  for (int hops = 0; hops < 40; ++hops) {
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return false;
    if (!starts_with_path(real, real_root)) return true;
    fs::path walked, rest;
    bool dangling = false;
    for (const fs::path& part : real) {
      if (dangling) {
        rest /= part;
        continue;
      }
      walked /= part;
      struct stat st;
      if (::lstat(walked.c_str(), &st) != 0) return false;  // missing: nothing to follow
      if (S_ISLNK(st.st_mode)) dangling = true;
    }
    if (!dangling) return false;
    fs::path target = fs::read_symlink(walked, ec);
    if (ec) return false;
    if (target.is_relative()) target = walked.parent_path() / target;
    p = rest.empty() ? target : target / rest;
  }
  return true;
}

}  // namespace

fs::path explicit_root() {
  std::lock_guard lock(g_mutex);
  return g_root;
}

void set_current_unchecked(const std::string& windows_path) {
  std::lock_guard lock(g_mutex);
  g_current = windows_path;
  g_current_ready = true;
}

fs::path root() {
  std::lock_guard lock(g_mutex);
  return root_locked();
}

uint64_t root_generation() { return g_root_generation.load(std::memory_order_acquire); }

void set_root(const fs::path& r) {
  std::lock_guard lock(g_mutex);
  g_root = r.empty() ? fs::path() : fs::absolute(r).lexically_normal();
  static uint64_t sets = 0;
  g_root_generation.store(g_root.empty() ? 0 : ++sets, std::memory_order_release);
  g_current = "C:\\";
  g_current_ready = true;
}

bool full_path(std::string_view path, std::string& out) {
  Parsed p;
  if (!parse_checked(path, p)) return false;
  out = format_windows(p);
  return true;
}

bool to_host(std::string_view path, fs::path& out) {
  Parsed p;
  if (!parse_checked(path, p)) return false;
  if (p.linux) {
    out = fs::path(cp1252_to_utf8(p.linux_path));
    return true;
  }
  fs::path r = root();
  std::string drive_dir = "drive_";
  drive_dir += static_cast<char>(p.drive - 'A' + 'a');
  fs::path host = r / drive_dir;
  // Only a symbolic link below the root can lead out of it ("..": refused
  // when parsed): a path met without one needs no canonical form, which costs
  // a readlink per component.
  bool linked = false;
  bool resolving = true;
  // The folder part, or the longest part of it met before, is taken from the
  // cache when it still names the same folder; the components after it are
  // looked up, and each folder found on the way is remembered.
  const size_t folders = p.comps.empty() ? 0 : p.comps.size() - 1;
  std::vector<std::string> keys(folders);
  size_t first = 0;
  if (folders > 0) {
    std::string key = r.native();
    key += '\n';
    key += drive_dir;
    for (size_t k = 0; k < folders; ++k) {
      key += '\\';
      key += p.comps[k];
      keys[k] = key;
    }
    for (size_t k = folders; k > 0; --k)
      if (cached_folder(keys[k - 1], host)) {
        first = k;
        break;
      }
  }
  if (first == 0) resolving = exists_no_follow(host, linked);
  for (size_t k = first; k < p.comps.size(); ++k) {
    const std::string& comp = p.comps[k];
    std::string utf8 = cp1252_to_utf8(comp);
    if (resolving) {
      fs::path exact = host / utf8;
      if (exists_no_follow(exact, linked)) {
        host = std::move(exact);
      } else if (std::string found; find_case_insensitive(host, comp, found)) {
        host /= found;
        exists_no_follow(host, linked);
      } else {
        resolving = false;
        host /= utf8;
      }
    } else {
      host /= utf8;
    }
    if (k < folders && resolving && !linked) remember_folder(keys[k], host);
  }
  // A symbolic link inside the prefix must not lead out of it.
  if (linked && leads_outside(host, r)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  out = std::move(host);
  return true;
}

bool is_inside(const fs::path& host) {
  fs::path r = root();
  return starts_with_path(fs::absolute(host).lexically_normal(), r);
}

std::string to_windows(const fs::path& host) {
  fs::path r = root();
  fs::path h = fs::absolute(host).lexically_normal();
  auto windows_of = [&](const fs::path& base) -> std::string {
    if (!starts_with_path(h, base)) return {};
    fs::path rel = h.lexically_relative(base);
    auto it = rel.begin();
    if (it == rel.end()) return {};
    std::string first = it->string();
    if (first.size() != 7 || first.compare(0, 6, "drive_") != 0 || !is_drive_letter(first[6])) return {};
    std::string s(1, upper_ascii(first[6]));
    s += ":\\";
    bool any = false;
    for (++it; it != rel.end(); ++it) {
      std::string part = it->string();
      if (part.empty() || part == ".") continue;
      if (any) s += '\\';
      s += utf8_to_cp1252(part);
      any = true;
    }
    return s;
  };
  std::string s = windows_of(r);
  if (s.empty()) {
    std::error_code ec;
    fs::path real_root = fs::weakly_canonical(r, ec);
    if (!ec && real_root != r) s = windows_of(real_root);
  }
  if (!s.empty()) return s;
  return utf8_to_cp1252(h.string());
}

std::string current_directory() {
  {
    std::lock_guard lock(g_mutex);
    if (g_current_ready) return g_current;
  }
  std::error_code ec;
  fs::path host = fs::current_path(ec);
  std::string initial = ec ? std::string("C:\\") : to_windows(host);
  std::lock_guard lock(g_mutex);
  if (!g_current_ready) {
    g_current = initial;
    g_current_ready = true;
  }
  return g_current;
}

bool set_current_directory(std::string_view path) {
  Parsed p;
  if (!parse_checked(path, p)) return false;
  p.trailing_sep = false;
  std::string full = format_windows(p);
  fs::path host;
  if (!to_host(full, host)) return false;
  std::error_code ec;
  auto st = fs::status(host, ec);
  if (ec || st.type() == fs::file_type::not_found) {
    SetLastError(fs::exists(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (st.type() != fs::file_type::directory) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  std::lock_guard lock(g_mutex);
  g_current = full;
  g_current_ready = true;
  return true;
}

bool identity_of(std::string_view path, file_identity& out) {
  fs::path host;
  return to_host(path, host) && identity_of_host(host, out);
}

namespace {

file_identity identity_from(const struct stat& st) {
  return file_identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       static_cast<int64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace

bool identity_of_host(const fs::path& host, file_identity& out) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  out = identity_from(st);
  return true;
}

bool read_host_file(const fs::path& host, std::string& out, file_identity* identity, uintmax_t max_bytes) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) <= max_bytes;
  if (ok) {
    if (identity) *identity = identity_from(st);
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out.resize(done);
  }
  ::close(fd);
  return ok;
}

}  // namespace qv::prefix
