// Choosing the presenter, the headless presenter and screenshots.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "internal.h"
#include "kernel/settings.h"

namespace qv::user {

namespace {

// Memory only: the framebuffer is the picture; input comes from the test
// kit's scripts.
class HeadlessPresenter final : public Presenter {
 public:
  const char* name() const override { return "headless"; }
  void invalidate(const RECT&) override {}
  void flush() override {}
};

std::mutex g_presenter_m;
std::unique_ptr<Presenter> g_presenter;

std::unique_ptr<Presenter> make_from_setting(std::string* error) {
  std::string which = qv::settings::get_string("Presenter", "headless");
  for (auto& c : which) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (which == "headless" || which.empty()) return make_headless_presenter();
  if (which == "x11") return make_x11_presenter(error);
  if (error) *error = "unknown presenter \"" + which + "\" (setting Presenter: headless or x11)";
  return nullptr;
}

}  // namespace

std::unique_ptr<Presenter> make_headless_presenter() { return std::make_unique<HeadlessPresenter>(); }

bool init_presenter(std::string* error) {
  std::lock_guard lock(g_presenter_m);
  if (g_presenter) return true;
  std::string why;
  g_presenter = make_from_setting(&why);
  if (!g_presenter) {
    if (error) *error = why;
    return false;
  }
  return true;
}

Presenter* presenter() {
  {
    std::lock_guard lock(g_presenter_m);
    if (g_presenter) return g_presenter.get();
  }
  std::string why;
  if (!init_presenter(&why)) {
    fprintf(stderr, "qv_user: no presenter: %s\n", why.c_str());
    abort();
  }
  std::lock_guard lock(g_presenter_m);
  return g_presenter.get();
}

Presenter* started_presenter() {
  std::lock_guard lock(g_presenter_m);
  return g_presenter.get();
}

void raise_presenter() {
  if (Presenter* p = started_presenter()) p->raise();
}

void set_presenter(std::unique_ptr<Presenter> p) {
  std::lock_guard lock(g_presenter_m);
  g_presenter = std::move(p);
}

bool save_screen_png(const std::filesystem::path& path) {
  HDC dc = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  if (!dc) return false;
  BOOL ok = qv::gdi::save_png(dc, path);
  DeleteDC(dc);
  return ok;
}

bool save_window_png(HWND hwnd, const std::filesystem::path& path) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  SIZE s = qv::gdi::screen_size();
  RECT scr{0, 0, s.cx, s.cy};
  RECT part;
  if (!IntersectRect(&part, &r, &scr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HDC screen = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, part.right - part.left, part.bottom - part.top);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, part.right - part.left, part.bottom - part.top, screen, part.left, part.top, SRCCOPY);
  SelectObject(mem, old);
  BOOL ok = qv::gdi::save_png(bm, path);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteDC(screen);
  return ok;
}

COLORREF screen_pixel(int x, int y) {
  qv::gdi::FrameBuffer fb = qv::gdi::screen_framebuffer();
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return CLR_INVALID;
  const uint8_t* p = fb.bits + y * fb.stride + x * 4;
  return RGB(p[2], p[1], p[0]);
}

}  // namespace qv::user
