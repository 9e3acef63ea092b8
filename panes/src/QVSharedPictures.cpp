// The media strip's kept pictures: a small table of the last files drawn.
#include "QVSharedPictures.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/CImage.h"
#include "kernel/file_identity.h"

namespace qv::panes {

namespace {

// A few strips' worth: each picture is a thumbnail of some kilobytes.
constexpr size_t kKept = 64;

struct Kept {
  std::string path;
  int type = 0;
  qv::prefix::file_identity identity;
  std::shared_ptr<CImage> picture;
  uint64_t used = 0;
};

std::mutex g_lock;
std::vector<Kept> g_kept;
uint64_t g_clock = 0;

}  // namespace

std::shared_ptr<CImage> SharedPicture(const CString& path, int type) {
  qv::prefix::file_identity identity;
  if (!qv::prefix::identity_of(static_cast<LPCSTR>(path), identity))
    return std::make_shared<CImage>(path, type);
  const std::string key(static_cast<LPCSTR>(path));
  std::lock_guard hold(g_lock);
  auto it = std::find_if(g_kept.begin(), g_kept.end(),
                         [&](const Kept& k) { return k.type == type && k.path == key; });
  if (it != g_kept.end() && it->identity == identity) {
    it->used = ++g_clock;
    return it->picture;
  }
  auto picture = std::make_shared<CImage>(path, type);
  if (!picture->IsValid() || picture->GetWidth() == 0) return picture;
  if (it == g_kept.end()) {
    if (g_kept.size() >= kKept)
      it = std::min_element(g_kept.begin(), g_kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    else
      it = g_kept.emplace(g_kept.end());
  }
  *it = Kept{key, type, identity, picture, ++g_clock};
  return picture;
}

void ForgetSharedPictures() {
  std::lock_guard hold(g_lock);
  g_kept.clear();
}

}  // namespace qv::panes
