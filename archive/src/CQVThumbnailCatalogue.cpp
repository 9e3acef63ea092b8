#include "archive/CQVThumbnailCatalogue.h"

#include <filesystem>
#include <vector>

#include "kernel/prefix.h"
#include "mfc/CArchive.h"
#include "mfc/CFile.h"
#include "mfc/CMemFile.h"

void CQVThumbnailCatalogue::Close() {
  std::lock_guard lock(m_mutex);
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
}

BOOL CQVThumbnailCatalogue::EnsureOpen(const CString& path) {
  qv::prefix::file_identity identity;
  if (!qv::prefix::identity_of(static_cast<LPCSTR>(path), identity)) {
    if (!m_strPath.IsEmpty()) m_file.CloseArchive();
    m_strPath.Empty();
    return FALSE;
  }
  if (!m_strPath.IsEmpty() && m_strPath == path && identity == m_identity) return TRUE;
  if (!m_strPath.IsEmpty()) m_file.CloseArchive();
  m_strPath.Empty();
  if (m_file.Open(path, QV_ARCHIVE_READ) != 1) {
    m_file.CloseArchive();
    return FALSE;
  }
  m_strPath = path;
  m_identity = identity;
  return TRUE;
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

    CString cached;
    cached.Format("%sCache\\~vignette%ld.jpg", static_cast<LPCSTR>(data), static_cast<long>(pictureId));
    std::filesystem::path host;
    std::error_code ec;
    if (!qv::prefix::to_host(static_cast<LPCSTR>(cached), host)) return FALSE;
    if (!std::filesystem::exists(host, ec)) {
      std::filesystem::create_directories(host.parent_path(), ec);
      CFile out;
      if (out.Open(cached, CFile::modeCreate | CFile::modeWrite)) {
        out.Write(picture, pictureSize);
        out.Close();
      }
    }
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
