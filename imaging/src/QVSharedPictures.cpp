// The process's kept pictures: a small table of the last pictures decoded,
// with the bytes they were decoded from, and one of the skin bitmaps read,
// with the identity of their file.
#include "imaging/QVSharedPictures.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/CImage.h"
#include "kernel/file_identity.h"
#include "kernel/prefix.h"
#include "user/usergdi.h"

namespace qv::imaging {

namespace {

// A few strips' worth of thumbnails of some kilobytes, and of skin bitmaps.
constexpr size_t kKept = 64;
// Larger files are decoded without being kept.
constexpr std::uintmax_t kMaxKeptBytes = 1 << 20;

struct KeptPicture {
  int type = 0;
  std::string bytes;
  std::shared_ptr<CImage> picture;
  uint64_t used = 0;
  // The file it was last read from: its path, the prefix root and host
  // place it was found at, and its identity then. Settled: it had not been
  // changed for a while when it was read, so any later change moves its
  // modification time (file times advance by clock ticks: a change within
  // the tick of the read would keep it).
  std::string file;
  std::filesystem::path root;
  std::filesystem::path host;
  qv::prefix::file_identity identity;
  bool settled = false;
};

// Longer than any clock tick of file times.
constexpr int64_t kSettledNs = 100'000'000;

bool Settled(const qv::prefix::file_identity& identity) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return identity.modified_ns + kSettledNs < static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct KeptBitmap {
  std::string file;
  std::filesystem::path root;  // the prefix root it was found under
  std::filesystem::path host;  // where the file was found
  qv::prefix::file_identity identity;
  SharedBitmapPtr bitmap;
  uint64_t used = 0;
};

struct Tables {
  std::mutex lock;
  std::vector<KeptPicture> pictures;
  std::vector<KeptBitmap> bitmaps;
  uint64_t clock = 0;
};

// Never destroyed: what it holds are objects of the drawing layer, whose
// own tables may be gone when the process's destructors run.
Tables& Held() {
  static Tables* const tables = new Tables;
  return *tables;
}

// Puts an entry in a table of at most kKept, in the place of the least
// recently used one when it is full.
template <class Entry>
void Keep(std::vector<Entry>& table, Entry entry) {
  if (table.size() < kKept) {
    table.push_back(std::move(entry));
    return;
  }
  auto oldest =
      std::min_element(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  *oldest = std::move(entry);
}

// The file's bytes, where it was found and its identity; false when it
// cannot be read or is too large to keep.
bool ReadSmallFile(const CString& path, std::string& out, std::filesystem::path& host,
                   qv::prefix::file_identity& identity) {
  if (!qv::prefix::to_host(static_cast<LPCSTR>(path), host)) return false;
  return qv::prefix::read_host_file(host, out, &identity, kMaxKeptBytes) &&
         static_cast<int64_t>(out.size()) == identity.size;
}

// The picture of a DIB section as a bitmap of the screen's format, which
// later copies take without converting each row; the section itself when
// that cannot be made.
HBITMAP ToScreenFormat(HBITMAP dib) {
  BITMAP bm{};
  if (!::GetObject(dib, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return dib;
  HDC screen = ::GetDC(nullptr);
  if (!screen) return dib;
  HBITMAP ddb = ::CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  HDC from = ::CreateCompatibleDC(screen);
  HDC to = ::CreateCompatibleDC(screen);
  bool copied = false;
  if (ddb && from && to) {
    HGDIOBJ oldFrom = ::SelectObject(from, dib);
    HGDIOBJ oldTo = ::SelectObject(to, ddb);
    copied = ::BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
  }
  if (from) ::DeleteDC(from);
  if (to) ::DeleteDC(to);
  ::ReleaseDC(nullptr, screen);
  if (!copied) {
    if (ddb) ::DeleteObject(ddb);
    return dib;
  }
  ::DeleteObject(dib);
  return ddb;
}

}  // namespace

std::shared_ptr<CImage> SharedPicture(const CString& path, int type) {
  Tables& t = Held();
  const std::string key(static_cast<LPCSTR>(path));
  {
    // Read last from the same path, and still the same file where it was
    // found: neither the path mapped nor the file read again.
    std::lock_guard hold(t.lock);
    auto it = std::find_if(t.pictures.begin(), t.pictures.end(),
                           [&](const KeptPicture& k) { return k.type == type && k.file == key; });
    if (it != t.pictures.end() && it->settled && it->root == qv::prefix::root()) {
      qv::prefix::file_identity now;
      if (qv::prefix::identity_of_host(it->host, now) && now == it->identity) {
        it->used = ++t.clock;
        return it->picture;
      }
    }
  }
  std::string bytes;
  std::filesystem::path host;
  qv::prefix::file_identity identity;
  if (!ReadSmallFile(path, bytes, host, identity)) return std::make_shared<CImage>(path, type);
  const bool settled = Settled(identity);
  {
    std::lock_guard hold(t.lock);
    auto it = std::find_if(t.pictures.begin(), t.pictures.end(),
                           [&](const KeptPicture& k) { return k.type == type && k.bytes == bytes; });
    if (it != t.pictures.end()) {
      it->used = ++t.clock;
      it->file = key;
      it->root = qv::prefix::root();
      it->host = std::move(host);
      it->identity = identity;
      it->settled = settled;
      return it->picture;
    }
  }
  auto picture = std::make_shared<CImage>(path, type);
  if (!picture->IsValid() || picture->GetWidth() == 0) return picture;
  std::lock_guard hold(t.lock);
  Keep(t.pictures,
       KeptPicture{type, std::move(bytes), picture, ++t.clock, key, qv::prefix::root(), std::move(host), identity,
                   settled});
  return picture;
}

SharedBitmapPtr SharedBitmap(const CString& file) {
  if (file.IsEmpty()) return nullptr;
  const std::string key(static_cast<LPCSTR>(file));
  Tables& t = Held();
  std::filesystem::path host;
  {
    // Still the same file where it was found: no need to map the path again.
    std::lock_guard hold(t.lock);
    auto it = std::find_if(t.bitmaps.begin(), t.bitmaps.end(), [&](const KeptBitmap& k) { return k.file == key; });
    if (it != t.bitmaps.end() && it->root == qv::prefix::root()) {
      qv::prefix::file_identity now;
      if (qv::prefix::identity_of_host(it->host, now) && now == it->identity) {
        it->used = ++t.clock;
        return it->bitmap;
      }
    }
  }
  qv::prefix::file_identity identity;
  if (!qv::prefix::to_host(key, host) || !qv::prefix::identity_of_host(host, identity)) return nullptr;
  std::lock_guard hold(t.lock);
  auto it = std::find_if(t.bitmaps.begin(), t.bitmaps.end(), [&](const KeptBitmap& k) { return k.file == key; });
  if (it != t.bitmaps.end() && it->identity == identity) {
    it->root = qv::prefix::root();
    it->host = std::move(host);
    it->used = ++t.clock;
    return it->bitmap;
  }
  auto* handle =
      static_cast<HBITMAP>(::LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!handle) return nullptr;
  handle = ToScreenFormat(handle);
  SharedBitmapPtr bitmap(handle, [](HBITMAP h) { ::DeleteObject(h); });
  if (it != t.bitmaps.end())
    *it = KeptBitmap{key, qv::prefix::root(), std::move(host), identity, bitmap, ++t.clock};
  else
    Keep(t.bitmaps, KeptBitmap{key, qv::prefix::root(), std::move(host), identity, bitmap, ++t.clock});
  return bitmap;
}

}  // namespace qv::imaging
