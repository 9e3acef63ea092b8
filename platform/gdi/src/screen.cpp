#include <mutex>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "objects.h"
#include "screen_internal.h"

namespace qv::gdi {

namespace {
std::mutex g_mutex;
std::shared_ptr<Bitmap> g_screen;

std::shared_ptr<Bitmap> make_screen(int w, int h) {
  auto b = make_ddb(w, h, 32);
  if (b) b->stock = true;
  return b;
}
}  // namespace

std::shared_ptr<Bitmap> screen_bitmap() {
  std::lock_guard lock(g_mutex);
  if (!g_screen) g_screen = make_screen(1024, 768);
  return g_screen;
}

bool set_screen_size(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  auto b = make_screen(width, height);
  if (!b) return false;
  std::lock_guard lock(g_mutex);
  g_screen = std::move(b);
  return true;
}

SIZE screen_size() {
  auto b = screen_bitmap();
  return SIZE{b->surf.width, b->surf.height};
}

FrameBuffer screen_framebuffer() {
  auto b = screen_bitmap();
  return FrameBuffer{b->surf.bits, b->surf.width, b->surf.height, b->surf.stride};
}

}  // namespace qv::gdi
