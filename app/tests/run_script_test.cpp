// scripts/run.sh on a copy of the sample installation under Xvfb: the
// viewer's X window shows the main frame with its skinned caption; the
// update event ends the process with exit code 0, and so does a click on
// the caption's close button (xdotool); a click on a world of the home page
// opens that world.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/QVUpdateWatcher.h"
#include "kernel/prefix.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "run_script_fixture.h"

namespace qv::app::test {
namespace {

namespace fs = std::filesystem;

// The main window with its skinned caption; the update event ends it.
TEST_F(RunScript, ShowsTheViewerUnderXvfbAndEndsOnTheUpdateEvent) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  EXPECT_GE(window.right - window.left, 800);
  const POINT close = CloseCentre(window);
  // The window can be mapped before its first paint reaches the screen:
  // wait for the caption to differ from its close button.
  COLORREF button = CLR_INVALID, caption = CLR_INVALID;
  for (const auto until = Clock::now() + std::chrono::seconds(90);
       Clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    button = Pixel(close.x, close.y);
    caption = Pixel(window.left + 40, window.top + 3);
    if (button != CLR_INVALID && button != caption) break;
  }
  EXPECT_NE(CLR_INVALID, button);
  EXPECT_NE(button, caption) << Tail(log);

  // The update event of the working prefix, set as another program would.
  const fs::path previous = qv::prefix::root();
  qv::prefix::set_root(prefix);
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, QV_UPDATE_EVENT_NAME);
  ASSERT_NE(nullptr, event);
  ::SetEvent(event);
  const int code = WaitExit(60);
  ::CloseHandle(event);
  qv::prefix::set_root(previous);
  EXPECT_EQ(0, code) << Tail(log);
  // The build's own copy of the installation was not written.
  EXPECT_EQ(1u, static_cast<unsigned>(
                    std::ifstream(binary / "sample/registry.reg").good() &&
                    std::ifstream(prefix / "registry.reg").good()));
}

// A click on a world of the home page opens that world: the probe, on the
// white of the first world's tile, turns to the colour of the world list
// that replaces the tiles. Then the caption's close button ends the viewer.
TEST_F(RunScript, AClickOnAWorldOfTheHomePageOpensIt) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  // The home page is laid out for the window's size: at 1024 x 768 its
  // second tile ("Médias") has its centre near (402, 300) and the first
  // tile's white background covers (100, 320).
  ASSERT_EQ(1024, window.right - window.left) << "the layout below is the maximised one";
  const POINT tile{window.left + 402, window.top + 300};
  const POINT probe{window.left + 100, window.top + 320};
  const COLORREF before = WaitForPixel(probe, 90, Whiteish);
  ASSERT_TRUE(Whiteish(before)) << "the home page did not show; " << Tail(log);
  ASSERT_TRUE(Click(tile));
  const COLORREF after = WaitForPixel(probe, 60, [](COLORREF c) { return c != CLR_INVALID && !Whiteish(c); });
  EXPECT_FALSE(Whiteish(after)) << Tail(log);

  ASSERT_TRUE(Click(CloseCentre(window)));
  EXPECT_EQ(0, WaitExit(60)) << Tail(log);
}

// A click on the caption's close button ends the viewer.
TEST_F(RunScript, TheCaptionCloseButtonEndsTheViewer) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  ASSERT_TRUE(Click(CloseCentre(window)));
  EXPECT_EQ(0, WaitExit(60)) << Tail(log);
}

}  // namespace
}  // namespace qv::app::test
