// lookhop, the companion the viewer starts with itself, met from outside:
// its hidden window "lookhop" lives in a process the viewer started, it ends
// when the viewer ends (even killed, with no shut-down of its own), and
// WM_QUIT, as the installation tools send it, ends it while the viewer goes
// on.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "kernel/processapi.h"
#include "kernel/synchapi.h"
#include "kernel/tlhelp32.h"
#include "kernel/winbase.h"
#include "run_script_fixture.h"
#include "user/winuser.h"

namespace qv::app::test {
namespace {

class CompanionRun : public RunScript {
 protected:
  // The window titled "lookhop" once it is published (the viewer starts
  // the companion after its frame); null when none came in time.
  static HWND WaitForLookhop(int seconds) {
    for (const auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(100)))
      if (HWND found = ::FindWindowA(nullptr, "lookhop")) return found;
    return nullptr;
  }
  // The parent of a process of the prefix, as its process table lists it.
  static DWORD ParentOf(DWORD process) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL ok = ::Process32First(snapshot, &entry); ok; ok = ::Process32Next(snapshot, &entry))
      if (entry.th32ProcessID == process) parent = entry.th32ParentProcessID;
    ::CloseHandle(snapshot);
    return parent;
  }
};

TEST_F(CompanionRun, LookhopStartsWithTheViewerAndEndsWhenItIsKilled) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  InPrefix in(prefix);
  const HWND lookhop = WaitForLookhop(60);
  ASSERT_NE(nullptr, lookhop) << "no lookhop window; " << Tail(log);
  EXPECT_FALSE(::IsWindowVisible(lookhop));
  DWORD companion = 0;
  ::GetWindowThreadProcessId(lookhop, &companion);
  ASSERT_NE(0u, companion);
  EXPECT_EQ(static_cast<DWORD>(pid), ParentOf(companion)) << "started by the viewer";
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, companion);
  ASSERT_NE(nullptr, process);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(process, 0));

  // Killed: the viewer runs none of its own shut-down.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = 0;
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(process, 10000)) << "lookhop outlived the viewer";
  ::CloseHandle(process);
  EXPECT_EQ(nullptr, ::FindWindowA(nullptr, "lookhop"));
}

TEST_F(CompanionRun, WmQuitEndsLookhopAndTheViewerGoesOn) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  InPrefix in(prefix);
  const HWND lookhop = WaitForLookhop(60);
  ASSERT_NE(nullptr, lookhop) << "no lookhop window; " << Tail(log);
  DWORD companion = 0;
  ::GetWindowThreadProcessId(lookhop, &companion);
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, companion);
  ASSERT_NE(nullptr, process);
  ASSERT_TRUE(::PostMessageA(lookhop, WM_QUIT, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(process, 10000));
  ::CloseHandle(process);
  EXPECT_EQ(nullptr, ::FindWindowA(nullptr, "lookhop"));
  EXPECT_NE(pid, waitpid(pid, nullptr, WNOHANG)) << "the viewer ended";
  EXPECT_EQ(1, VisibleViewerWindows());
}

}  // namespace
}  // namespace qv::app::test
