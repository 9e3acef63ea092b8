#include "archive/CQVThumbnailCatalogue.h"

#include <algorithm>

#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/prefix.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"

void CQVThumbnailCatalogue::Close() {
  std::lock_guard lock(m_mutex);
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
  m_answers.clear();
}

BOOL CQVThumbnailCatalogue::EnsureOpen(const CString& path) {
  qv::prefix::file_identity identity;
  // Still the same file where it was found (under the same root): the open
  // container serves. Watched, no event since says so; else a file status.
  const std::filesystem::path root = qv::prefix::root();
  if (!m_strPath.IsEmpty() && m_strPath == path && root == m_root &&
      (m_bContainerWatched || (qv::prefix::identity_of_host(m_host, identity) && identity == m_identity)))
    return TRUE;
  // Past here the container is checked or opened afresh: its answers go.
  m_answers.clear();
  std::filesystem::path host;
  if (!qv::prefix::to_host(static_cast<LPCSTR>(path), host) || !qv::prefix::identity_of_host(host, identity)) {
    if (!m_strPath.IsEmpty()) m_file.CloseArchive();
    m_strPath.Empty();
    return FALSE;
  }
  m_root = root;
  if (!m_strPath.IsEmpty() && m_strPath == path && identity == m_identity) {
    m_host = std::move(host);
    WatchContainer();
    return TRUE;
  }
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
  if (m_file.Open(path, QV_ARCHIVE_READ) != 1) {
    m_file.CloseArchive();
    return FALSE;
  }
  m_strPath = path;
  m_identity = identity;
  m_host = std::move(host);
  WatchContainer();
  return TRUE;
}

namespace {

// The picture files' names are ASCII, and no other cp1252 letter folds to an
// ASCII one: an ASCII lower case is their case-insensitive key.
bool AsciiLower(std::string_view name, std::string& out) {
  out.assign(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return true;
}

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// The container written, its attributes or links changed, moved or gone.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_MASK_ADD;
// A folder on the container's way: its next entry made, removed or renamed,
// or the folder itself moved or gone.
constexpr uint32_t kWayEvents = kFolderEvents;

}  // namespace

CQVThumbnailCatalogue::~CQVThumbnailCatalogue() {
  if (m_notify >= 0) ::close(m_notify);
}

BOOL CQVThumbnailCatalogue::ListCacheFolder(BOOL bMadeNow) {
  m_bCacheListed = FALSE;
  m_cacheNames.clear();
  if (m_notify < 0) m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_notify < 0) return FALSE;
  if (m_watch >= 0 && !WatchesContainer(m_watch)) ::inotify_rm_watch(m_notify, m_watch);
  // Watched before it is read: a change made meanwhile comes as an event too.
  m_watch = ::inotify_add_watch(m_notify, m_cacheHost.c_str(), kFolderEvents);
  if (m_watch < 0) return FALSE;
  // A folder this object has just made is empty: nothing to read. A name
  // another writer put there before the watch is then met as a file that
  // exists when it is made (O_EXCL); only a name in another case would be
  // written a second time.
  if (bMadeNow) {
    m_bCacheListed = TRUE;
    return TRUE;
  }
  std::error_code ec;
  std::string key;
  for (std::filesystem::directory_iterator it(m_cacheHost, ec), end; !ec && it != end; it.increment(ec))
    if (AsciiLower(it->path().filename().string(), key)) m_cacheNames.insert(key);
  m_bCacheListed = !ec;
  return m_bCacheListed;
}

BOOL CQVThumbnailCatalogue::WatchesContainer(int wd) const {
  for (const auto& watch : m_containerWatches)
    if (watch.first == wd) return TRUE;
  return FALSE;
}

void CQVThumbnailCatalogue::WatchContainer() {
  m_bContainerWatched = FALSE;
  if (m_notify >= 0)
    for (const auto& watch : m_containerWatches)
      if (watch.first != m_watch) ::inotify_rm_watch(m_notify, watch.first);
  m_containerWatches.clear();
  if (m_notify < 0) m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_notify < 0) return;
  int wd = ::inotify_add_watch(m_notify, m_host.c_str(), kFileEvents);
  if (wd < 0) return;
  m_containerWatches.emplace_back(wd, std::string());
  // Each folder on the way up to the prefix root, for the entry that leads
  // on (the root's own place is taken as fixed).
  for (std::filesystem::path p = m_host; p.has_relative_path(); p = p.parent_path()) {
    const std::filesystem::path folder = p.parent_path();
    wd = ::inotify_add_watch(m_notify, folder.c_str(), kWayEvents);
    if (wd < 0) return;
    m_containerWatches.emplace_back(wd, p.filename().string());
    if (folder == m_root) break;
  }
  // Watched after it was found: it must still be the file found.
  qv::prefix::file_identity now;
  m_bContainerWatched = qv::prefix::identity_of_host(m_host, now) && now == m_identity;
}

void CQVThumbnailCatalogue::DrainEvents() {
  if (m_notify < 0 || (!m_bCacheListed && !m_bContainerWatched)) return;
  alignas(inotify_event) char buffer[4096];
  std::string key;
  for (;;) {
    const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      m_bCacheListed = FALSE;
      m_bContainerWatched = FALSE;
      break;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      const uint32_t gone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
      // Lost events: nothing watched holds.
      if (e->mask & IN_Q_OVERFLOW) {
        m_bCacheListed = FALSE;
        m_bContainerWatched = FALSE;
      }
      for (const auto& [wd, name] : m_containerWatches)
        if (wd == e->wd && (name.empty() || (e->mask & gone) || (e->len > 0 && name == e->name)))
          m_bContainerWatched = FALSE;
      // Events of the cache folder; a folder watched before is ignored.
      if (e->wd != m_watch) continue;
      if (e->mask & gone) m_bCacheListed = FALSE;
      // An entry gone may leave another of its name under another case: the
      // folder is read again (the cache is rarely emptied).
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) m_bCacheListed = FALSE;
      if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len > 0 && AsciiLower(e->name, key)) m_cacheNames.insert(key);
    }
    // Room left for the longest event: the queue was empty then.
    if (n <= static_cast<ssize_t>(sizeof buffer - sizeof(inotify_event) - NAME_MAX - 1)) break;
  }
}

BOOL CQVThumbnailCatalogue::CacheHolds(const CString& data, const std::string& key) {
  return m_strCacheData == data && !m_cacheHost.empty() && m_cacheRoot == qv::prefix::root() &&
         (m_bCacheListed || ListCacheFolder()) && m_cacheNames.count(key) > 0;
}

void CQVThumbnailCatalogue::CachePicture(const CString& data, LONG pictureId, const BYTE* picture, DWORD size) {
  CString leaf;
  leaf.Format("~vignette%ld.jpg", static_cast<long>(pictureId));
  std::error_code ec;
  std::filesystem::path host;
  std::string key;
  AsciiLower(static_cast<LPCSTR>(leaf), key);
  // In the folder found before, whose entries are followed as they change:
  // an entry of the picture's name in any case is the picture. Anything else
  // (no folder there, another data folder or root) takes the mapped path.
  if (m_strCacheData == data && !m_cacheHost.empty() && m_cacheRoot == qv::prefix::root()) {
    if (m_bCacheListed || ListCacheFolder()) {
      if (m_cacheNames.count(key)) return;
      host = m_cacheHost / static_cast<LPCSTR>(leaf);
    } else if (std::filesystem::is_regular_file(m_cacheHost / static_cast<LPCSTR>(leaf), ec)) {
      return;
    }
  }
  if (host.empty()) {
    const CString cached = data + "Cache\\" + leaf;
    if (!qv::prefix::to_host(static_cast<LPCSTR>(cached), host)) return;
    if (m_cacheHost != host.parent_path()) m_bCacheListed = FALSE;
    m_strCacheData = data;
    m_cacheRoot = qv::prefix::root();
    m_cacheHost = host.parent_path();
  }
  // Made only when nothing is there (a link included), the folder with it.
  auto create = [&] { return ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); };
  int fd = create();
  if (fd < 0 && errno == ENOENT) {
    // Mostly the cache folder alone is missing: one mkdir makes it, and
    // what it holds is followed from then on.
    if (::mkdir(m_cacheHost.c_str(), 0777) == 0)
      ListCacheFolder(TRUE);
    else if (errno != EEXIST)
      std::filesystem::create_directories(m_cacheHost, ec);
    fd = create();
  }
  if (fd < 0) return;
  if (m_bCacheListed) m_cacheNames.insert(key);
  DWORD done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, picture + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<DWORD>(n);
  }
  ::close(fd);
  // A picture cut short must not pass for the whole one next time.
  if (done != size) std::filesystem::remove(host, ec);
}

BOOL CQVThumbnailCatalogue::Lookup(const CString& data, LONG pictureId, CString& answer) {
  std::lock_guard lock(m_mutex);
  try {
    // One read of the watches' events serves the container and the cache.
    DrainEvents();
    if (!EnsureOpen(data + "vignette.cat")) return FALSE;
    // Answered before by this container, its picture still in the cache.
    const auto kept = m_answers.find(pictureId);
    if (kept != m_answers.end()) {
      std::string key = "~vignette" + std::to_string(pictureId) + ".jpg";
      if (CacheHolds(data, key)) {
        answer = kept->second;
        return TRUE;
      }
    }
    CString name;
    name.Format("%ld", static_cast<long>(pictureId));
    // The container is the file found (a watch or a status just said so):
    // its length is known.
    const int size = m_file.OpenStream(name, static_cast<uint64_t>(std::max<int64_t>(m_identity.size, 0)));
    if (size < 4 || size > kMaxEntry) return FALSE;
    // The entry is read whole and parsed inside its own bytes.
    std::vector<BYTE> entry(static_cast<size_t>(size));
    // The stream is not closed: closing records the bytes read as its size
    // in the directory kept in memory.
    if (m_file.Read(entry.data(), static_cast<UINT>(size)) != static_cast<UINT>(size)) return FALSE;

    const DWORD pictureSize = static_cast<DWORD>(entry[0]) | static_cast<DWORD>(entry[1]) << 8 |
                              static_cast<DWORD>(entry[2]) << 16 | static_cast<DWORD>(entry[3]) << 24;
    // The picture, two 16-bit values and two strings of at least their
    // length byte each must fit in the entry.
    if (pictureSize > static_cast<DWORD>(size) - 4 || static_cast<DWORD>(size) - 4 - pictureSize < 6)
      return FALSE;
    const BYTE* picture = entry.data() + 4;
    CMemFile tail(entry.data() + 4 + pictureSize, static_cast<UINT>(size) - 4 - pictureSize);
    CArchive ar(&tail, CArchive::load, 4096);
    WORD first = 0, second = 0;
    CString title, path;
    ar >> first >> second >> title >> path;
    ar.Close();

    CachePicture(data, pictureId, picture, pictureSize);
    answer.Format("%s|%d|%d|%s", static_cast<LPCSTR>(title), first, second, static_cast<LPCSTR>(path));
    // Bounded by the container's entries; a container this large is rare.
    if (m_answers.size() >= kMaxKeptAnswers) m_answers.clear();
    m_answers[pictureId] = answer;
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // A container that threw is opened afresh next time.
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
  m_answers.clear();
  return FALSE;
}
