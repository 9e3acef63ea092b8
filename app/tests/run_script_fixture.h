#pragma once
// scripts/run.sh and the installed program started for real on a copy of
// the sample installation, each under an Xvfb server of its own, with what
// a person sees read back from the screen (xwd) and the pointer driven with
// xdotool.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/windef.h"
#include "testkit/xvfb.h"

namespace qv::app::test {

using Clock = std::chrono::steady_clock;

// Runs a shell command and keeps what it printed; false when it failed.
bool RunCommand(const std::string& command, std::string* out);

// Runs with a working prefix as this process's installation (its windows,
// registry and programs) for the object's lifetime.
struct InPrefix {
  explicit InPrefix(const std::filesystem::path& root);
  ~InPrefix();
  std::filesystem::path previous;
};

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program of the working prefix started directly, as a second start
  // by the desktop would (arguments after the program name); 0 when it
  // could not be started.
  pid_t StartProgram(const std::vector<std::string>& args);
  // The exit code of a process this test started; -1 when it did not end
  // within the time.
  static int WaitFor(pid_t child, int seconds);
  // The end of a log, for a failure's message: the failure then explains
  // itself where the log is gone (a clean clone's run).
  static std::string Tail(const std::string& path);
  int VisibleViewerWindows();
  // Starts run.sh and waits for the main window; its geometry in screen
  // pixels.
  bool Start(RECT* window);
  // A pixel of the screen; CLR_INVALID when it cannot be read.
  COLORREF Pixel(int px, int py);
  // Waits until the pixel satisfies the test (or the time is up); the last
  // colour read.
  template <class Pred>
  COLORREF WaitForPixel(POINT at, int seconds, Pred pred);
  // The exit code of the viewer started by Start; -1 when it did not end in
  // time.
  int WaitExit(int seconds);
  // The pixels of a screen rectangle, row by row (one screenshot); empty
  // when the screen cannot be read.
  std::vector<COLORREF> Pixels(const RECT& area);
  // Moves the pointer there and clicks the left button.
  bool Click(POINT at);
  // The close button's centre in screen pixels (the frame's geometry).
  static POINT CloseCentre(const RECT& window);

  qv::testkit::Xvfb x;
  std::filesystem::path binary, source, prefix;
  std::string log;
  pid_t pid = 0;
};

template <class Pred>
COLORREF RunScript::WaitForPixel(POINT at, int seconds, Pred pred) {
  COLORREF seen = CLR_INVALID;
  for (const auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
    seen = Pixel(at.x, at.y);
    if (pred(seen)) break;
    usleep(200 * 1000);
  }
  return seen;
}

// Near white: the home page's tiles.
inline bool Whiteish(COLORREF c) {
  return c != CLR_INVALID && GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235;
}

}  // namespace qv::app::test
