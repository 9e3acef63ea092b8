#include "archive/CQVThumbnailCatalogue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "kernel/prefix.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"

void CQVThumbnailCatalogue::Close() {
  std::lock_guard lock(m_mutex);
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
}

BOOL CQVThumbnailCatalogue::EnsureOpen(const CString& path) {
  qv::prefix::file_identity identity;
  // Still the same file where it was found (under the same root): the open
  // container serves.
  const std::filesystem::path root = qv::prefix::root();
  if (!m_strPath.IsEmpty() && m_strPath == path && root == m_root && qv::prefix::identity_of_host(m_host, identity) &&
      identity == m_identity)
    return TRUE;
  std::filesystem::path host;
  if (!qv::prefix::to_host(static_cast<LPCSTR>(path), host) || !qv::prefix::identity_of_host(host, identity)) {
    if (!m_strPath.IsEmpty()) m_file.CloseArchive();
    m_strPath.Empty();
    return FALSE;
  }
  m_root = root;
  if (!m_strPath.IsEmpty() && m_strPath == path && identity == m_identity) {
    m_host = std::move(host);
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
  return TRUE;
}

void CQVThumbnailCatalogue::CachePicture(const CString& data, LONG pictureId, const BYTE* picture, DWORD size) {
  CString leaf;
  leaf.Format("~vignette%ld.jpg", static_cast<long>(pictureId));
  std::error_code ec;
  // A file at the place the cache folder was found is the picture; anything
  // else (no file there, another folder) takes the mapped path.
  if (m_strCacheData == data && !m_cacheHost.empty() && m_cacheRoot == qv::prefix::root() &&
      std::filesystem::is_regular_file(m_cacheHost / static_cast<LPCSTR>(leaf), ec))
    return;
  const CString cached = data + "Cache\\" + leaf;
  std::filesystem::path host;
  if (!qv::prefix::to_host(static_cast<LPCSTR>(cached), host)) return;
  m_strCacheData = data;
  m_cacheRoot = qv::prefix::root();
  m_cacheHost = host.parent_path();
  // Made only when nothing is there (a link included), the folder with it.
  auto create = [&] { return ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); };
  int fd = create();
  if (fd < 0 && errno == ENOENT) {
    std::filesystem::create_directories(m_cacheHost, ec);
    fd = create();
  }
  if (fd < 0) return;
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
    if (!EnsureOpen(data + "vignette.cat")) return FALSE;
    CString name;
    name.Format("%ld", static_cast<long>(pictureId));
    const int size = m_file.OpenStream(name);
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
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // A container that threw is opened afresh next time.
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
  return FALSE;
}
