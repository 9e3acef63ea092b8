// Brolinx on the virtual clock: the browser set-up starts 8000 ms after the
// launcher, not before, from the installation's "ie6" folder; a missing
// set-up starts nothing.

#include <unistd.h>

#include <optional>

#include "CBrolinxApp.h"
#include "base/clock.h"
#include "kernel/installation.h"
#include "kernel/kernel.h"
#include "testkit/testkit.h"
#include "tools_fixture.h"

namespace qv::tools::test {
namespace {

constexpr char kBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin";
constexpr char kSetupLog[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\ie6\\ie6setup.log";

bool SetupRunning() {
  for (const auto& p : qv::installation::processes())
    if (p.image == "ie6setup.exe") return true;
  return false;
}

// Waits for the set-up started by the launcher to have written its log.
bool WaitForSetupLog(const qv::ScopedTestPrefix& prefix) {
  for (int round = 0; round < 100; ++round) {
    if (!prefix.read(kSetupLog).empty()) return true;
    for (const auto& p : qv::installation::processes()) {
      if (p.image != "ie6setup.exe") continue;
      if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, p.pid)) {
        WaitForSingleObject(h, 60000);
        CloseHandle(h);
      }
    }
  }
  return false;
}

class Brolinx : public SampleTest {};

TEST_F(Brolinx, StartsTheSetUpAfterEightSecondsNotBefore) {
  qv::testkit::VirtualClock clock;
  ASSERT_TRUE(SetCurrentDirectoryA(kBin));
  const uint64_t start = qv::clock::now_ms();
  std::optional<bool> seenBefore;
  const int listener = qv::clock::add_listener(
      {[start]() -> std::optional<uint64_t> { return start + 7999; },
       [&, start](uint64_t now) {
         if (now == start + 7999 && !seenBefore) seenBefore = SetupRunning() || !m_prefix.read(kSetupLog).empty();
       }});
  CBrolinxApp app;
  EXPECT_FALSE(app.InitInstance());
  qv::clock::remove_listener(listener);
  EXPECT_EQ(qv::clock::now_ms() - start, uint64_t{8000});
  ASSERT_TRUE(seenBefore.has_value());
  EXPECT_FALSE(*seenBefore);
  ASSERT_TRUE(WaitForSetupLog(m_prefix));
  // Started in the launcher's folder, as the installation expects.
  EXPECT_EQ(m_prefix.read(kSetupLog), std::string("started in ") + kBin + "\n");
}

TEST_F(Brolinx, AMissingSetUpStartsNothing) {
  qv::testkit::VirtualClock clock;
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files"));
  const uint64_t start = qv::clock::now_ms();
  CBrolinxApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(qv::clock::now_ms() - start, uint64_t{8000});
  EXPECT_FALSE(SetupRunning());
  EXPECT_TRUE(m_prefix.read(kSetupLog).empty());
}

// The installed program, run as an installation runs it (in its folder).
TEST_F(Brolinx, TheInstalledProgramEndsAtOnceAfterStartingTheSetUp) {
  std::string line = std::string("\"") + kBin + "\\Brolinx.exe\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Its own clock is virtual: the 8 seconds pass at once.
  const char environment[] = "QV_VIRTUALCLOCK=1\0";
  std::string block;
  for (char** e = environ; *e; ++e) block += std::string(*e) + '\0';
  block.append(environment, sizeof environment - 1);
  block += '\0';
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, block.data(), kBin, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), DWORD{WAIT_OBJECT_0});
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(code, DWORD{0});
  ASSERT_TRUE(WaitForSetupLog(m_prefix));
  EXPECT_EQ(m_prefix.read(kSetupLog), std::string("started in ") + kBin + "\n");
}

}  // namespace
}  // namespace qv::tools::test
