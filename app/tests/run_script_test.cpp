// scripts/run.sh on a copy of the sample installation under Xvfb: the
// viewer's X window shows the main frame, and the update event ends the
// process with exit code 0.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/QVUpdateWatcher.h"
#include "kernel/prefix.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "startup_fixture.h"
#include "testkit/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The skin colour the bare frame fills its client area with, from the
// sample skin's color.txt.
bool FrameColour(const fs::path& sample, COLORREF* out) {
  std::ifstream in(sample / u8"drive_c/Program Files/Dalvigne Multimédia/Vorna2/DATA/GUI/skins/défaut/color.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SKIN_BKG_HAB_COLOR=", 0) != 0) continue;
    int r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str() + 19, "%d,%d,%d", &r, &g, &b) != 3) return false;
    *out = RGB(r, g, b);
    return true;
  }
  return false;
}

TEST(RunScript, ShowsTheViewerUnderXvfbAndEndsOnTheUpdateEvent) {
  using qv::testkit::on_path;
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  ASSERT_TRUE(on_path("xwd"));
  const fs::path binary = Env("QV_BINARY_DIR"), source = Env("QV_SOURCE_DIR");
  COLORREF expected = 0;
  ASSERT_TRUE(FrameColour(binary / "sample", &expected));
  qv::testkit::Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  fs::create_directories(binary / "test-prefixes");
  std::string dir = (binary / "test-prefixes/run-XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(dir.data()));
  const fs::path prefix = dir;
  // The installation as run.sh's first use leaves it, with the programs
  // linked rather than copied (run.sh then only refreshes what is newer).
  qv::app::test::CopySample(prefix);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DISPLAY=", 0) && v.rfind("QV_", 0)) env.push_back(v);
  }
  env.push_back("DISPLAY=" + x.display());
  env.push_back("QV_BUILD_DIR=" + binary.string());
  env.push_back("QV_SKIP_BUILD=1");
  env.push_back("QV_RUN_PREFIX=" + prefix.string());
  if (Env("ASAN_OPTIONS").empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string script = (source / "scripts/run.sh").string();
  std::string log = (prefix.parent_path() / (prefix.filename().string() + ".log")).string();
  std::vector<char*> argv = {script.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(0, posix_spawn(&pid, script.c_str(), &actions, nullptr, argv.data(), envp.data()));
  posix_spawn_file_actions_destroy(&actions);

  // The main window is centred on the 1024x768 screen: its client area
  // covers the centre once start-up has shown it.
  const std::string dump = prefix.string() + ".xwd";
  const std::string shot = "xwd -root -silent -display " + x.display() + " > '" + dump + "' 2>/dev/null";
  COLORREF seen = CLR_INVALID;
  const auto until = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < until) {
    if (std::system(shot.c_str()) == 0 && qv::testkit::xwd_pixel(dump, 512, 400, &seen) && seen == expected) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  fs::remove(dump);
  ASSERT_NE(0, pid) << "the viewer ended before showing its window; log: " << log;
  EXPECT_EQ(expected, seen) << "log: " << log;

  // The update event of the working prefix, set as another program would.
  const fs::path previous = qv::prefix::root();
  qv::prefix::set_root(prefix);
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, QV_UPDATE_EVENT_NAME);
  ASSERT_NE(nullptr, event);
  ::SetEvent(event);
  int status = -1;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && waitpid(pid, &status, WNOHANG) != pid)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::CloseHandle(event);
  qv::prefix::set_root(previous);
  if (!WIFEXITED(status)) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "log: " << log;
  EXPECT_EQ(0, WEXITSTATUS(status)) << "log: " << log;
  // The build's own copy of the installation was not written.
  EXPECT_EQ(1u, static_cast<unsigned>(
                    std::ifstream(binary / "sample/registry.reg").good() &&
                    std::ifstream(prefix / "registry.reg").good()));
  if (!HasFailure()) {
    fs::remove_all(prefix);
    fs::remove(log);
  }
}

}  // namespace
