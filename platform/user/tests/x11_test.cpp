// The x11 presenter under Xvfb: a shown window appears in an X screenshot,
// a click sent with xdotool reaches its WM_LBUTTONDOWN handler, and text
// typed with xdotool reaches its WM_CHAR handler in the code page, letters
// bound to keys while it runs included.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "kernel/settings.h"
#include "testkit/xvfb.h"
#include "user/x11keys.h"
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

// Key symbols as the presenter turns them into characters: Latin-1 ones
// are their own code, Unicode ones (what xdotool binds to a spare key) and
// the legacy Latin-2 and Latin-9 ones become their cp1252 byte; keys that
// type nothing, or nothing the code page holds, give 0.
TEST(X11Keyboard, KeySymbolsTypeTheirCodePageCharacters) {
  const struct {
    unsigned long keysym;
    BYTE ch;
  } cases[] = {
      {0x63, 'c'},          {0x20, ' '},           {0x7E, '~'},          {0xE9, 0xE9},  // e acute
      {0xFF, 0xFF},         {0x1000153, 0x9C},     {0x13BD, 0x9C},       {0x13BC, 0x8C},  // oe, OE
      {0x13BE, 0x9F},       {0x1A9, 0x8A},         {0x1BE, 0x9E},        {0x20AC, 0x80},  // Y diaeresis, S/z caron, euro
      {0x10020AC, 0x80},    {0x1002019, 0x92},     {0x10000E9, 0xE9},    {0x1000416, 0},  // Cyrillic letter: none
      {0xFF0D, 0},          {0xFFE1, 0},           {0x7F, 0},            {0x9C, 0},       // Return, Shift, controls
      {0, 0},               {0x1000000, 0},        {0x1110000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ch, qv::user::char_of_keysym(c.keysym)) << std::hex << c.keysym;
}

// A private X server with the x11 presenter on it for one test; the
// previous display and presenter are put back.
class OnXvfb {
 public:
  bool start(std::string* why) {
    if (!x.start()) {
      *why = "Xvfb did not start";
      return false;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    qv::settings::set_override("Presenter", "x11");
    qv::user::set_presenter(nullptr);
    return qv::user::init_presenter(why);
  }
  ~OnXvfb() {
    qv::user::set_presenter(qv::user::make_headless_presenter());
    qv::settings::clear_override("Presenter");
    if (old.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", old.c_str(), 1);
  }

  Xvfb x;
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
};

// The X server going away under a shown window ends the process at once,
// saying why, rather than through exit() from inside Xlib's call.
TEST(X11PresenterDeathTest, ALostDisplayEndsTheProcessAtOnce) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OnXvfb on;
        std::string why;
        if (!on.start(&why)) ::_exit(3);
        register_classes();
        HWND h = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 10, 10, 50, 40, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(h, SW_SHOWNA);
        qv::testkit::run_until_idle();
        on.x.stop();
        MSG msg;
        for (int i = 0; i < 500; ++i) {
          PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::_exit(2);  // the loss went unnoticed
      },
      ::testing::ExitedWithCode(1), "connection to the X display was lost");
}

TEST(X11Presenter, WindowAppearsOnTheXScreenAndReceivesClicks) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  ASSERT_TRUE(on_path("xwd") && on_path("xdotool")) << "xwd and xdotool are needed next to Xvfb";
  OnXvfb screen;
  std::string why;
  ASSERT_TRUE(screen.start(&why)) << why;
  Xvfb& x = screen.x;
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
}

// Text typed as a person would with xdotool, with letters from beyond
// ASCII: the server's layout gets keys for them once the presenter runs, so
// the presenter types them only if it reads the changed map.
TEST(X11Presenter, TypedTextReachesTheFocusInItsCodePage) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed next to Xvfb";
  OnXvfb screen;
  std::string why;
  ASSERT_TRUE(screen.start(&why)) << why;
  register_classes();
  std::string typed;
  g_handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CHAR) typed += static_cast<char>(w);
    return std::nullopt;
  };
  HWND h = CreateWindowExA(0, "QVTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(h);
  SetFocus(h);
  qv::testkit::run_until_idle();
  ASSERT_TRUE(screen.x.bind_keys({0x13BD /* oe */, 0xE9 /* e acute */}));

  // The pointer over the presenter's window: with no window manager the
  // keyboard follows it.
  FILE* xdotool = popen("xdotool mousemove 150 160 type --delay 20 'c\xC5\x93ur \xC3\xA9t\xC3\xA9'", "r");
  ASSERT_NE(nullptr, xdotool);
  const std::string expected = "c\x9Cur \xE9t\xE9";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (typed.size() < expected.size() && std::chrono::steady_clock::now() < until) {
    qv::testkit::run_until_idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(0, pclose(xdotool));
  EXPECT_EQ(expected, typed);
  g_handler = nullptr;
  DestroyWindow(h);
}

}  // namespace
