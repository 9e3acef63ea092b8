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
using qv::testkit::xwd_pixel;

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
