// Top-level windows across two real processes of one installation: finding,
// posting, sending, showing; a killed process's windows vanish; another
// installation sees nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/test_prefix.h"
#include "user/atoms.h"
#include "user/winuser.h"

extern char** environ;

namespace {

// Waits up to 10 s of real time for a condition another process brings.
bool eventually(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

class Child {
 public:
  Child(const std::string& prefix, const char* mode) {
    std::string path = QV_XPROC_CHILD;
    std::vector<char*> argv{path.data(), const_cast<char*>(prefix.c_str()), const_cast<char*>(mode), nullptr};
    if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
  }
  ~Child() {
    if (m_pid) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t pid() const { return m_pid; }
  void kill_now() {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
  // Exit status after the process ended by itself; -1 when it did not.
  int wait_exit(int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
        m_pid = 0;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  pid_t m_pid = 0;
};

std::string title_of(HWND h) {
  char buf[64] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(CrossProcessWindows, FindPostSendShowAndKill) {
  qv::ScopedTestPrefix prefix;
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "QVXprocOurs";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND ours = CreateWindowExA(0, "QVXprocOurs", "ours", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ours);

  Child child(prefix.path().string(), "serve");
  ASSERT_NE(child.pid(), 0);
  HWND h = nullptr;
  ASSERT_TRUE(eventually([&] { return (h = FindWindowA("QVXprocTest", nullptr)) != nullptr; }));
  EXPECT_NE(h, ours);
  EXPECT_EQ(FindWindowA("qvxproctest", "child window"), h);  // class names ignore case
  EXPECT_EQ(FindWindowA(nullptr, "child window"), h);
  EXPECT_EQ(FindWindowA("QVXprocTest", "other title"), nullptr);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(title_of(h), "child window");
  EXPECT_EQ(GetWindowTextLengthA(h), 12);
  char cls[32] = {};
  EXPECT_EQ(GetClassNameA(h, cls, sizeof cls), 11);
  EXPECT_STREQ(cls, "QVXprocTest");
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(h, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(child.pid()));
  EXPECT_EQ(GetLastActivePopup(h), h);

  // Enumeration sees ours first, then the other process's.
  std::vector<HWND> seen;
  EnumWindows([](HWND w, LPARAM lp) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  // (Other tests of this program may have left windows of their own.)
  auto at_ours = std::find(seen.begin(), seen.end(), ours), at_h = std::find(seen.begin(), seen.end(), h);
  ASSERT_NE(at_ours, seen.end());
  ASSERT_NE(at_h, seen.end());
  EXPECT_LT(at_ours, at_h);

  // Sends come back with the answer; registered messages agree.
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 2, 3), 5);
  UINT ping = RegisterWindowMessageA("QVXprocPing");
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(h, ping, 5, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 1000, &r));
  EXPECT_EQ(r, 42u);
  // Messages that carry memory do not cross.
  char buf[16];
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutA(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), 0, 1000, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(PostMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));

  // A post arrives (the child puts it in its title).
  EXPECT_TRUE(PostMessageA(h, WM_USER + 2, 7, 0));
  EXPECT_TRUE(eventually([&] { return title_of(h) == "got 7"; }));

  // Showing and bringing to the front run in the owner.
  EXPECT_TRUE(ShowWindow(h, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_TRUE(SetForegroundWindow(h));
  EXPECT_TRUE(BringWindowToTop(h));

  // Another installation sees none of it.
  {
    qv::ScopedTestPrefix other;
    EXPECT_EQ(FindWindowA("QVXprocTest", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessageA(h, WM_USER + 2, 8, 0));
    EXPECT_FALSE(SendMessageTimeoutA(h, WM_USER + 1, 1, 1, 0, 200, &r));
  }
  qv::prefix::set_root(prefix.path());

  // WM_CLOSE ends the child normally; its window leaves the directory.
  EXPECT_TRUE(PostMessageA(h, WM_CLOSE, 0, 0));
  EXPECT_EQ(child.wait_exit(10), 0);
  EXPECT_FALSE(IsWindow(h));

  // A killed process's windows vanish too.
  Child second(prefix.path().string(), "serve");
  HWND h2 = nullptr;
  ASSERT_TRUE(eventually([&] { return (h2 = FindWindowA("QVXprocTest", nullptr)) != nullptr; }));
  second.kill_now();
  EXPECT_FALSE(IsWindow(h2));
  EXPECT_EQ(FindWindowA("QVXprocTest", nullptr), nullptr);
  EXPECT_FALSE(PostMessageA(h2, WM_USER + 2, 1, 0));
  DestroyWindow(ours);
  UnregisterClassA("QVXprocOurs", nullptr);
}

TEST(CrossProcessWindows, HungOwnerIsPassedOver) {
  qv::ScopedTestPrefix prefix;
  Child child(prefix.path().string(), "hang");
  HWND h = nullptr;
  ASSERT_TRUE(eventually([&] { return (h = FindWindowA("QVXprocTest", nullptr)) != nullptr; }));
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(h, WM_USER + 1, 1, 1, SMTO_ABORTIFHUNG, 1000, &r));
  EXPECT_EQ(r, 2u);
  // The child stops reading its queue inside this send, which waits for its
  // time-out.
  auto t0 = std::chrono::steady_clock::now();
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutA(h, WM_USER + 3, 0, 0, SMTO_NORMAL, 300, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
  // Past the child's hung threshold (200 ms here), SMTO_ABORTIFHUNG fails at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendMessageTimeoutA(h, WM_USER + 1, 1, 1, SMTO_ABORTIFHUNG, 5000, &r));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
}

}  // namespace

namespace {

// The other process rewrites its table as fast as it can: every look finds
// its window with a whole title, never a torn table or none.
TEST(CrossProcessWindows, ATableBeingRewrittenIsReadWhole) {
  qv::ScopedTestPrefix prefix;
  Child child(prefix.path().string(), "churn");
  ASSERT_NE(child.pid(), 0);
  ASSERT_TRUE(eventually([&] { return FindWindowA("QVXprocTest", nullptr) != nullptr; }));
  std::string previous;
  int changes = 0;
  for (int i = 0; i < 3000; ++i) {
    HWND h = FindWindowA("QVXprocTest", nullptr);
    ASSERT_NE(h, nullptr) << "look " << i;
    char buf[128] = {};
    GetWindowTextA(h, buf, sizeof buf);
    std::string title = buf;
    if (title == "child window") continue;  // before its first retitling
    unsigned n = 0;
    int used = 0;
    ASSERT_EQ(std::sscanf(buf, "churn %u %n", &n, &used), 1) << title;
    ASSERT_GT(used, 0) << title;
    EXPECT_EQ(title.substr(static_cast<size_t>(used)), std::string(n % 60, '.')) << title;
    if (title != previous) ++changes;
    previous = title;
  }
  EXPECT_GT(changes, 1);  // the table did change while it was read
}

// Field 22 of /proc/<pid>/stat, read plainly: the process's start time.
unsigned long long proc_start_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long start = 0;
  fields >> start;
  return start;
}

// A process's table names it by pid and start time, so that a later process
// given the same pid is never taken for it.
TEST(CrossProcessWindows, TheTableNamesItsProcessByStartTime) {
  qv::ScopedTestPrefix prefix;
  Child child(prefix.path().string(), "serve");
  ASSERT_NE(child.pid(), 0);
  ASSERT_TRUE(eventually([&] { return FindWindowA("QVXprocTest", nullptr) != nullptr; }));
  const unsigned long long expected = proc_start_time(child.pid());
  ASSERT_NE(expected, 0u);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.path() / "windows")) {
    if (entry.path().extension() != ".tab") continue;
    std::ifstream in(entry.path());
    in.seekg(16);  // the frame: magic, sequence number, length, sum
    std::string head;
    std::getline(in, head);
    unsigned pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(head.c_str(), "QVWINDOWS\t%u\t%llu", &pid, &start) == 2 && pid == static_cast<unsigned>(child.pid())) {
      found = true;
      EXPECT_EQ(start, expected);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
