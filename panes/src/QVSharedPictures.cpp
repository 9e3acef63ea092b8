// The media strip's kept pictures: a small table of the last pictures
// decoded, with the bytes they were decoded from.
#include "QVSharedPictures.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/CImage.h"
#include "kernel/file_identity.h"
#include "kernel/prefix.h"
#include "user/usergdi.h"

namespace qv::panes {

namespace {

// A few strips' worth: each is a thumbnail of some kilobytes.
constexpr size_t kKept = 64;
// Larger files are decoded without being kept.
constexpr std::uintmax_t kMaxKeptBytes = 1 << 20;

struct KeptPicture {
  int type = 0;
  std::string bytes;
  std::shared_ptr<CImage> picture;
  uint64_t used = 0;
};

struct KeptBitmap {
  std::string file;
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

// The file's bytes; false when it cannot be read or is too large to keep.
bool ReadSmallFile(const CString& path, std::string& out) {
  std::filesystem::path host;
  if (!qv::prefix::to_host(static_cast<LPCSTR>(path), host)) return false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(host, error);
  if (error || size > kMaxKeptBytes) return false;
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  return static_cast<std::uintmax_t>(in.gcount()) == size;
}

}  // namespace

std::shared_ptr<CImage> SharedPicture(const CString& path, int type) {
  std::string bytes;
  if (!ReadSmallFile(path, bytes)) return std::make_shared<CImage>(path, type);
  Tables& t = Held();
  {
    std::lock_guard hold(t.lock);
    auto it = std::find_if(t.pictures.begin(), t.pictures.end(),
                           [&](const KeptPicture& k) { return k.type == type && k.bytes == bytes; });
    if (it != t.pictures.end()) {
      it->used = ++t.clock;
      return it->picture;
    }
  }
  auto picture = std::make_shared<CImage>(path, type);
  if (!picture->IsValid() || picture->GetWidth() == 0) return picture;
  std::lock_guard hold(t.lock);
  Keep(t.pictures, KeptPicture{type, std::move(bytes), picture, ++t.clock});
  return picture;
}

SharedBitmapPtr SharedBitmap(const CString& file) {
  qv::prefix::file_identity identity;
  if (file.IsEmpty() || !qv::prefix::identity_of(static_cast<LPCSTR>(file), identity)) return nullptr;
  const std::string key(static_cast<LPCSTR>(file));
  Tables& t = Held();
  std::lock_guard hold(t.lock);
  auto it = std::find_if(t.bitmaps.begin(), t.bitmaps.end(), [&](const KeptBitmap& k) { return k.file == key; });
  if (it != t.bitmaps.end() && it->identity == identity) {
    it->used = ++t.clock;
    return it->bitmap;
  }
  auto* handle =
      static_cast<HBITMAP>(::LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!handle) return nullptr;
  SharedBitmapPtr bitmap(handle, [](HBITMAP h) { ::DeleteObject(h); });
  if (it != t.bitmaps.end())
    *it = KeptBitmap{key, identity, bitmap, ++t.clock};
  else
    Keep(t.bitmaps, KeptBitmap{key, identity, bitmap, ++t.clock});
  return bitmap;
}

}  // namespace qv::panes
