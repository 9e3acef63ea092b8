// The x11 presenter under Xvfb: a shown window appears in an X screenshot,
// and a click sent with xdotool reaches its WM_LBUTTONDOWN handler.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "kernel/settings.h"
#include "testkit/xvfb.h"
#include "wintest.h"

namespace {

using namespace wintest;

using qv::testkit::on_path;
using qv::testkit::Xvfb;

// One pixel of an XWD dump (32 bits per pixel, as Xvfb writes at depth 24).
bool xwd_pixel(const std::string& path, int x, int y, COLORREF* out) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto be32 = [&](size_t i) -> uint32_t {
    if (i * 4 + 4 > d.size()) return 0;
    return (uint32_t(d[i * 4]) << 24) | (uint32_t(d[i * 4 + 1]) << 16) | (uint32_t(d[i * 4 + 2]) << 8) | d[i * 4 + 3];
  };
  uint32_t header = be32(0), width = be32(4), height = be32(5), byte_order = be32(7), bpp = be32(11),
           bpl = be32(12), rmask = be32(14), gmask = be32(15), bmask = be32(16), ncolors = be32(19);
  if (bpp != 32 || x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height) return false;
  size_t off = size_t(header) + size_t(ncolors) * 12 + size_t(y) * bpl + size_t(x) * 4;
  if (off + 4 > d.size()) return false;
  uint32_t v = byte_order == 0 ? (d[off] | (d[off + 1] << 8) | (d[off + 2] << 16) | (uint32_t(d[off + 3]) << 24))
                               : be32(off / 4);
  auto chan = [&](uint32_t mask) {
    if (!mask) return 0u;
    int shift = __builtin_ctz(mask);
    return (v & mask) >> shift;
  };
  *out = RGB(chan(rmask), chan(gmask), chan(bmask));
  return true;
}

TEST(X11Presenter, FailsLoudlyWithoutADisplay) {
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", ":65000", 1);
  std::string why;
  EXPECT_EQ(nullptr, qv::user::make_x11_presenter(&why));
  EXPECT_NE(std::string::npos, why.find("cannot open X display")) << why;
  qv::settings::set_override("Presenter", "x11");
  qv::user::set_presenter(nullptr);
  EXPECT_FALSE(qv::user::init_presenter(&why));
  qv::settings::set_override("Presenter", "vnc");
  EXPECT_FALSE(qv::user::init_presenter(&why));
  EXPECT_NE(std::string::npos, why.find("unknown presenter"));
  qv::settings::clear_override("Presenter");
  EXPECT_TRUE(qv::user::init_presenter(&why));
  EXPECT_STREQ("headless", qv::user::presenter()->name());
  if (old.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", old.c_str(), 1);
}

// A process that only handles messages (a second start handing its command
// line over) opens no display: the first window shown makes the presenter.
TEST(X11Presenter, MadeWhenTheFirstWindowIsShown) {
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", ":65000", 1);  // an x11 presenter made now would fail
  qv::settings::set_override("Presenter", "x11");
  qv::user::set_presenter(nullptr);
  register_classes();
  HWND h = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 10, 10, 50, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  PostMessageA(h, WM_NULL, 0, 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, qv::user::started_presenter());
  qv::settings::set_override("Presenter", "headless");
  ShowWindow(h, SW_SHOWNA);
  ASSERT_NE(nullptr, qv::user::started_presenter());
  EXPECT_STREQ("headless", qv::user::started_presenter()->name());
  DestroyWindow(h);
  qv::settings::clear_override("Presenter");
  if (old.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", old.c_str(), 1);
}

TEST(X11Presenter, WindowAppearsOnTheXScreenAndReceivesClicks) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  ASSERT_TRUE(on_path("xwd") && on_path("xdotool")) << "xwd and xdotool are needed next to Xvfb";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", x.display().c_str(), 1);
  qv::settings::set_override("Presenter", "x11");
  qv::user::set_presenter(nullptr);
  std::string why;
  ASSERT_TRUE(qv::user::init_presenter(&why)) << why;
  EXPECT_STREQ("x11", qv::user::presenter()->name());

  register_classes();
  POINT down{-1, -1};
  g_handler = [&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_PAINT) {
      paint_solid(h, RGB(255, 0, 0));
      return 0;
    }
    if (m == WM_LBUTTONDOWN) down = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    return std::nullopt;
  };
  HWND h = CreateWindowExA(0, "QVPlain", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(h);
  qv::testkit::run_until_idle();

  std::string dump = std::string(getenv("QV_BINARY_DIR") ? getenv("QV_BINARY_DIR") : "/tmp") + "/x11_test_" +
                     std::to_string(getpid()) + ".xwd";
  std::string cmd = "xwd -root -silent -display " + x.display() + " > " + dump;
  ASSERT_EQ(0, system(cmd.c_str()));
  COLORREF c = 0;
  ASSERT_TRUE(xwd_pixel(dump, 150, 150, &c));
  EXPECT_EQ(RGB(255, 0, 0), c);
  ASSERT_TRUE(xwd_pixel(dump, 50, 50, &c));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), c);
  unlink(dump.c_str());

  cmd = "xdotool mousemove 150 160 click 1";
  ASSERT_EQ(0, system(cmd.c_str()));
  // Generous: on a loaded machine the X server can take seconds to deliver the click.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (down.x < 0 && std::chrono::steady_clock::now() < until) {
    qv::testkit::run_until_idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(50, down.x);
  EXPECT_EQ(60, down.y);

  g_handler = nullptr;
  DestroyWindow(h);
  qv::user::set_presenter(qv::user::make_headless_presenter());
  qv::settings::clear_override("Presenter");
  if (old.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", old.c_str(), 1);
}

}  // namespace
