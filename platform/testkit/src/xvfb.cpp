#include "testkit/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace qv::testkit {

namespace {
bool exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
}  // namespace

bool on_path(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

bool Xvfb::start() {
  for (int n = 90; n < 300; ++n) {
    if (exists("/tmp/.X11-unix/X" + std::to_string(n)) || exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    m_display = ":" + std::to_string(n);
    std::vector<std::string> args = {"Xvfb", m_display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&m_pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    for (int i = 0; i < 100; ++i) {
      if (exists("/tmp/.X11-unix/X" + std::to_string(n))) return true;
      int status;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = 0;
        break;  // lost the race for this number: try the next
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
  }
  return false;
}

void Xvfb::stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }
}

}  // namespace qv::testkit
