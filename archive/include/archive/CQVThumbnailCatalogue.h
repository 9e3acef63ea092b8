#pragma once
// CQVThumbnailCatalogue: the thumbnails of a data folder's "vignette.cat".
// Each entry is the JPEG (a 32-bit length, then its bytes), two 16-bit
// sizes, the title and the media path (CArchive strings). Lookup writes the
// JPEG to "<data>Cache\~vignette<id>.jpg" unless it is there and answers
// "title|first|second|media path".
//
// The container stays open between look-ups (the strip asks for a picture at
// a time, and opening reads the whole directory); it is opened again when
// the folder changes or the file on disk is replaced. The places where the
// container and the cache folder were found are remembered, so a look-up
// checks them without mapping their paths again. Both are followed through
// watches (inotify): the container's file and each folder on its way up to
// the prefix root, and the cache folder's entries; one read of the events
// per look-up serves, so an unchanged container and a picture already there
// cost no file status, and a missing picture no search of the folder. The
// open container's answers are kept: a picture asked for again whose cache
// file is there costs no read of its entry. Where
// a watch cannot be made, a file status checks the container.
// Thread-safe.

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/CQVArchiveFile.h"
#include "kernel/file_identity.h"
#include "mfc/CString.h"

class CQVThumbnailCatalogue {
 public:
  // Entries larger than this are refused.
  static constexpr int kMaxEntry = 16 << 20;
  // At most this many answers are kept.
  static constexpr size_t kMaxKeptAnswers = 1 << 16;

  CQVThumbnailCatalogue() = default;
  ~CQVThumbnailCatalogue();
  CQVThumbnailCatalogue(const CQVThumbnailCatalogue&) = delete;
  CQVThumbnailCatalogue& operator=(const CQVThumbnailCatalogue&) = delete;

  // FALSE for a missing catalogue or picture, an entry that does not hold
  // what it announces, or a cache file that cannot be written. Throws
  // nothing the container or the archive reader throws.
  BOOL Lookup(const CString& dataFolder, LONG pictureId, CString& answer);
  // Closes the container (the next look-up opens it again).
  void Close();

 private:
  BOOL EnsureOpen(const CString& path);
  // TRUE when the folder found before for data's cache is known to hold the
  // picture's file under key (its lower-case name); reads the folder again
  // when its entries no longer hold.
  BOOL CacheHolds(const CString& data, const std::string& key);
  // Writes the picture to the cache unless its file is there.
  void CachePicture(const CString& data, LONG pictureId, const BYTE* picture, DWORD size);
  // Reads m_cacheHost's entries and watches it from now on (a folder just
  // made here is only watched); FALSE when it cannot be read or watched.
  BOOL ListCacheFolder(BOOL bMadeNow = FALSE);
  // Watches the open container and each folder on its way up to the prefix
  // root; m_bContainerWatched tells whether that holds.
  void WatchContainer();
  BOOL WatchesContainer(int wd) const;
  // Applies the watches' events: the cache folder's entries brought up to
  // date (m_bCacheListed cleared when they no longer hold: the folder gone
  // or moved, an entry removed, events lost), m_bContainerWatched cleared on
  // any change on the container's way.
  void DrainEvents();

  std::mutex m_mutex;
  CQVArchiveFile m_file;
  CString m_strPath;  // the open container's path; empty when closed
  // The open file's identity, to see it replaced.
  qv::prefix::file_identity m_identity;
  std::filesystem::path m_host;  // where the open container was found
  std::filesystem::path m_root;  // the prefix root m_host was found under
  // The host folder the cache files of m_strCacheData were found in.
  CString m_strCacheData;
  std::filesystem::path m_cacheHost;
  std::filesystem::path m_cacheRoot;
  // m_cacheHost's entries with ASCII names, by lower-case name, kept up to
  // date through a watch of the folder: a picture is known there or missing
  // without a file status, and a missing one is written without a search of
  // the folder for its name under another case.
  BOOL m_bCacheListed = FALSE;
  std::unordered_set<std::string> m_cacheNames;
  int m_notify = -1;  // the watching instance, made on first use
  int m_watch = -1;
  // The open container's watches (the file's, with no name) and those of the
  // folders on its way (with the name of the entry that leads on), and
  // whether nothing changed there since they were made: then the container
  // needs no file status.
  std::vector<std::pair<int, std::string>> m_containerWatches;
  BOOL m_bContainerWatched = FALSE;
  // The answers the open container gave, by picture id: a picture whose
  // cache file is there is answered again without reading its entry. Emptied
  // whenever the container is opened or closed.
  std::unordered_map<LONG, CString> m_answers;
};
