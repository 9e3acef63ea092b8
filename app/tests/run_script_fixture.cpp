/*
 * Runs the viewer as a separate process on its own Xvfb display and observes it from outside.
 * SetUp starts the display and fills a fresh prefix, which must exist before Start launches
 * scripts/run.sh and polls until a viewer window shows. The other methods then act on that display
 * through xdotool and xwd, or wait for exit codes. The members pid, prefix and log tie these steps
 * together: TearDown uses them to end what still runs and to delete the files.
 */
#include "run_script_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "kernel/prefix.h"
#include "kernel/process_ending.h"
#include "startup_fixture.h"
#include "user/winuser.h"

extern char** environ;

namespace qv::app::test {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables look the same to callers; a null pointer must not reach std::string.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// This process's environment for a viewer of the working prefix on the
// test's display (the developer's own display and settings left out).
std::vector<std::string> ViewerEnvironment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // rfind(p, 0) gives 0 only when the entry starts with p, so an entry is kept when both results
    // are non-zero: "QV_PREFIX=/a" is dropped, "PATH=/bin" stays.
    if (v.rfind("DISPLAY=", 0) && v.rfind("QV_", 0)) env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  if (Env("ASAN_OPTIONS").empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  return env;
}

// Returns 0 when the process could not be started, which callers read as "no child". Otherwise the
// caller must reap the child.
pid_t Spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
            const std::string& log, bool append) {
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  // The program goes in as argv[0] before any pointer is taken, because inserting moves the
  // strings.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC),
                                   0644);
  // Standard error copies descriptor 1 after that has been opened on the log; in the other order
  // it would keep the parent's output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child = 0;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

}  // namespace

// True only for exit status 0, but the output read so far stays in out even when the command
// fails.
bool RunCommand(const std::string& command, std::string* out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buf[256];
  out->clear();
  while (fgets(buf, sizeof buf, pipe)) *out += buf;
  return pclose(pipe) == 0;
}

void RunScript::SetUp() {
  using qv::testkit::on_path;
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  ASSERT_TRUE(on_path("xwd"));
  ASSERT_TRUE(on_path("xdotool"));
  binary = Env("QV_BINARY_DIR");
  source = Env("QV_SOURCE_DIR");
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  fs::create_directories(binary / "test-prefixes");
  std::string dir = (binary / "test-prefixes/run-XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(dir.data()));
  prefix = dir;
  // The installation as run.sh's first use leaves it, with the programs
  // linked rather than copied (run.sh then only refreshes what is newer).
  CopySample(prefix);
  // The log lies beside the prefix, not in it: "run-Ab12Cd" gets "run-Ab12Cd.log".
  log = (prefix.parent_path() / (prefix.filename().string() + ".log")).string();
}

InPrefix::InPrefix(const fs::path& root) : previous(qv::prefix::root()) { qv::prefix::set_root(root); }
InPrefix::~InPrefix() { qv::prefix::set_root(previous); }

void RunScript::TearDown() {
  // The test on pid matters: kill with 0 would signal the test's own process group. waitpid then
  // reaps the killed child.
  if (pid) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  // The viewer's companions end with it: the prefix goes once they have.
  if (!prefix.empty()) qv::installation::end_processes(prefix, std::chrono::seconds(10));
  // A failed test keeps its prefix, logs and screen dump for inspection.
  if (!HasFailure() && !prefix.empty()) {
    fs::remove_all(prefix);
    fs::remove(log);
    fs::remove(log + ".second");
    fs::remove(prefix.string() + ".xwd");
  }
}

// Starts the program directly, without run.sh, and leaves the member pid alone, so the caller
// waits with WaitFor. The name's literal is split after \xA9 because the "d" that follows would be
// read as another hex digit.
pid_t RunScript::StartProgram(const std::vector<std::string>& args) {
  std::vector<std::string> env = ViewerEnvironment(x.display());
  env.push_back("QV_PREFIX=" + prefix.string());
  env.push_back("QV_PRESENTER=x11");
  // The folder's name in UTF-8, as on the host.
  const std::string program =
      (prefix / "drive_c/Program Files/Dalvigne Multim\xC3\xA9" "dia/Vorna2/bin/QVExplorerVorna2").string();
  return Spawn(program, args, env, log + ".second", true);
}

// Polls without blocking so that the deadline holds. A timeout and a death by signal both give -1,
// and a timeout does not kill the child.
int RunScript::WaitFor(pid_t child, int seconds) {
  int status = -1;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

std::string RunScript::Tail(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out = "log " + path + ":\n";
  // Keeps the last 30 lines: with 45 the loop starts at 15. The comparison comes first because an
  // unsigned 20 - 30 would wrap.
  for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

int RunScript::VisibleViewerWindows() {
  std::string out;
  RunCommand("DISPLAY=" + x.display() + " xdotool search --onlyvisible --name Vorna 2>/dev/null", &out);
  int lines = 0;
  // xdotool prints one window id per line; no output counts as 0, whatever the command's status.
  for (char c : out) lines += c == '\n';
  return lines;
}

bool RunScript::Start(RECT* window) {
  std::vector<std::string> env = ViewerEnvironment(x.display());
  env.push_back("QV_BUILD_DIR=" + binary.string());
  env.push_back("QV_SKIP_BUILD=1");
  env.push_back("QV_RUN_PREFIX=" + prefix.string());
  pid = Spawn((source / "scripts/run.sh").string(), {}, env, log, false);
  if (!pid) return false;
  const std::string find = "DISPLAY=" + x.display() +
                           " xdotool search --onlyvisible --name Vorna getwindowgeometry --shell 2>/dev/null";
  const auto until = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < until) {
    std::string out;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    // The window id is skipped by %*d and not counted, hence 4 matches.
    if (RunCommand(find, &out) &&
        std::sscanf(out.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &wx, &wy, &ww, &wh) == 4 && ww > 0) {
      // The first paint of the caption follows the mapping.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      *window = RECT{wx, wy, wx + ww, wy + wh};
      return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The script has ended and is already reaped, so TearDown must not signal that number again.
      pid = 0;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// The whole root window is dumped, so px and py are screen coordinates. CLR_INVALID reports a
// failed capture or read.
COLORREF RunScript::Pixel(int px, int py) {
  const std::string dump = prefix.string() + ".xwd";
  const std::string shot = "xwd -root -silent -display " + x.display() + " > '" + dump + "' 2>/dev/null";
  COLORREF seen = CLR_INVALID;
  if (std::system(shot.c_str()) != 0 || !qv::testkit::xwd_pixel(dump, px, py, &seen)) return CLR_INVALID;
  return seen;
}

std::vector<COLORREF> RunScript::Pixels(const RECT& area) {
  const std::string dump = prefix.string() + ".xwd";
  const std::string shot = "xwd -root -silent -display " + x.display() + " > '" + dump + "' 2>/dev/null";
  std::vector<COLORREF> out;
  // A failure gives an empty vector, never a partial one.
  if (std::system(shot.c_str()) != 0 || !qv::testkit::xwd_pixels(dump, area, &out)) out.clear();
  return out;
}

// status starts at -1, which WIFEXITED rejects, so a timeout returns -1 and leaves pid set for
// TearDown to kill.
int RunScript::WaitExit(int seconds) {
  int status = -1;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end && waitpid(pid, &status, WNOHANG) != pid)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!WIFEXITED(status)) return -1;
  pid = 0;
  return WEXITSTATUS(status);
}

// True means that xdotool succeeded, not that the window reacted.
bool RunScript::Click(POINT at) {
  const std::string click = "DISPLAY=" + x.display() + " xdotool mousemove " + std::to_string(at.x) + " " +
                            std::to_string(at.y) + " sleep 0.3 click 1";
  return std::system(click.c_str()) == 0;
}

// With a frame of 4, d is 6, and a window with right 900 and top 50 gives the point (886, 63).
POINT RunScript::CloseCentre(const RECT& window) {
  const int d = ::GetSystemMetrics(SM_CYFRAME) + 2;
  return POINT{window.right - d - 8, window.top + d + 7};
}

}  // namespace qv::app::test
