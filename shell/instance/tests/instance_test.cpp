// The instance query, the frame base that answers it, and finding,
// activating and handing a command line over to a program running in
// another process of the same installation.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"
#include "shell/instance/CQVInstanceId.h"
#include "shell/instance/CQVSingleInstanceFrame.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

extern char** environ;

namespace {

// Checks every 5 ms for up to 10 seconds, and once more after the deadline, so that a condition
// met during the last sleep still counts.
bool eventually(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

// A child process that lives as long as this object. It gets the prefix, the program number and
// optionally a mode as its arguments.
class Running {
 public:
  Running(const std::string& prefix, const char* number, const char* mode = nullptr) {
    std::string path = QV_INSTANCE_CHILD;
    std::vector<char*> argv{path.data(), const_cast<char*>(prefix.c_str()), const_cast<char*>(number)};
    if (mode) argv.push_back(const_cast<char*>(mode));
    argv.push_back(nullptr);
    // posix_spawn returns an error number on failure. The pid is then set to 0, which the
    // destructor skips; kill with pid 0 would signal the test's own process group.
    if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
  }
  ~Running() {
    if (m_pid) {
      kill(m_pid, SIGKILL);
      // Collects the killed child so that no zombie is left.
      waitpid(m_pid, nullptr, 0);
    }
  }

 private:
  pid_t m_pid = 0;
};

// The buffer starts zeroed, so a failed call gives an empty string; titles are cut at 255
// characters.
std::string title_of(HWND h) {
  char buf[256] = {};
  ::GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

class InstanceTest : public ::testing::Test {
 protected:
  // The query needs its registered number, and the hand-over opens the product key, so both must
  // exist before a test body runs.
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    COXRegistry product;
    ASSERT_TRUE(product.Create(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT));
  }
  qv::ScopedTestPrefix m_prefix;
};

LRESULT CALLBACK liar_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Answers the query for every number with a handle that is not its own.
  if (m == GET_WINDOW__VORNA_MSG) return l + 4;
  return DefWindowProcA(h, m, w, l);
}

// Covers a match, a foreign handle, a foreign number, another message and a null window.
TEST_F(InstanceTest, AnswerInstanceQuery) {
  CQVInstanceId id(5);
  HWND self = reinterpret_cast<HWND>(0x1234), other = reinterpret_cast<HWND>(0x5678);
  struct Case {
    HWND hwnd;
    UINT message;
    WPARAM wp;
    LPARAM lp;
    BOOL taken;
    LRESULT result;
  } cases[] = {
      {self, GET_WINDOW__VORNA_MSG, 5, reinterpret_cast<LPARAM>(self), TRUE, reinterpret_cast<LRESULT>(self)},
      {self, GET_WINDOW__VORNA_MSG, 5, reinterpret_cast<LPARAM>(other), TRUE, 0},
      {self, GET_WINDOW__VORNA_MSG, 3, reinterpret_cast<LPARAM>(self), TRUE, 0},
      {self, WM_USER + 100, 5, reinterpret_cast<LPARAM>(self), FALSE, -7},
      {nullptr, GET_WINDOW__VORNA_MSG, 5, 0, FALSE, -7},
  };
  for (const auto& c : cases) {
    // -7 is a value the query never gives here, so finding it again proves that the result was
    // left untouched.
    LRESULT r = -7;
    EXPECT_EQ(id.AnswerInstanceQuery(c.hwnd, c.message, c.wp, c.lp, &r), c.taken);
    EXPECT_EQ(r, c.result);
  }
}

// The frame is created with new and not deleted here, since a CFrameWnd deletes itself once its
// window is destroyed.
TEST_F(InstanceTest, FrameAnswersAndIsFoundInThisProcess) {
  auto* frame = new CQVSingleInstanceFrame(5);
  ASSERT_TRUE(frame->Create(nullptr, "viewer"));
  HWND h = frame->GetSafeHwnd();
  EXPECT_EQ(::SendMessageA(h, GET_WINDOW__VORNA_MSG, 5, reinterpret_cast<LPARAM>(h)), reinterpret_cast<LRESULT>(h));
  // 12 is not the frame's handle, so the right number alone gets 0.
  EXPECT_EQ(::SendMessageA(h, GET_WINDOW__VORNA_MSG, 5, 12), 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = liar_proc;
  wc.lpszClassName = "QVInstanceLiar";
  ASSERT_TRUE(::RegisterClassA(&wc));
  HWND liar = ::CreateWindowExA(0, "QVInstanceLiar", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindProgramWindow(QV_PROGRAM_VIEWER), h);  // the liar is asked first and passed over
  // The frame answers 0 for this number and the liar a wrong handle, so neither is taken.
  EXPECT_EQ(FindProgramWindow(QV_PROGRAM_FAMILY), nullptr);
  EXPECT_FALSE(ActivateRunningInstance(QV_PROGRAM_TALKBOARD));
  ::DestroyWindow(liar);
  ::UnregisterClassA("QVInstanceLiar", nullptr);
  frame->DestroyWindow();
}

// Takes one child through activation, hand-overs, a refused write and two simultaneous starts. The
// child's title collects each line it reads behind a "|", so the expected strings grow from step
// to step.
TEST_F(InstanceTest, RunningViewerInAnotherProcess) {
  Running viewer(m_prefix.path().string(), "5", "min");
  HWND h = nullptr;
  ASSERT_TRUE(eventually([&] { return (h = FindProgramWindow(QV_PROGRAM_VIEWER)) != nullptr; }));
  EXPECT_EQ(FindProgramWindow(QV_PROGRAM_FAMILY), nullptr);
  // Waited for separately, because the window may answer the query before it is minimised.
  ASSERT_TRUE(eventually([&] { return ::IsIconic(h) != FALSE; }));
  // Restored and brought to the front.
  EXPECT_TRUE(ActivateRunningInstance(QV_PROGRAM_VIEWER));
  EXPECT_FALSE(::IsIconic(h));

  // The hand-over returns once the viewer has read the line.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(QVHandOverCommandLine(h, " -f_Coeur.w.vnx"));
  // The default wait is 2000 ms, so returning within 1500 shows that the read signal ended it and
  // not the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
  // Polled, because the viewer may set its title only after it has signalled the read.
  EXPECT_TRUE(eventually([&] { return title_of(h) == "lines:| -f_Coeur.w.vnx"; })) << title_of(h);
  std::string stored;
  COXRegistry product;
  ASSERT_TRUE(product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT));
  EXPECT_TRUE(product.GetStringValue(QV_VAL_CMD_LINE, stored));
  // Reading leaves the value in place.
  EXPECT_EQ(stored, " -f_Coeur.w.vnx");
  product.Close();

  // An empty command line is handed over as such.
  EXPECT_TRUE(QVHandOverCommandLine(h, ""));
  // The empty line adds just the closing "|".
  EXPECT_TRUE(eventually([&] { return title_of(h) == "lines:| -f_Coeur.w.vnx|"; })) << title_of(h);

  // Without the right to write CMD_LINE nothing is posted (the viewer would
  // replay the previous line).
  qv::settings::set_override("ReadOnlyHKLM", "1");
  EXPECT_FALSE(QVHandOverCommandLine(h, "coeur|0"));
  qv::settings::set_override("ReadOnlyHKLM", "");
  // Leaves time for a wrongly posted message to show up in the title before it is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(title_of(h), "lines:| -f_Coeur.w.vnx|");

  // Hand-overs at the same moment take turns: each line is read once.
  auto hand = [&](const char* line) {
    // Each thread has its own lock object, so only the shared name makes them take turns. The lock
    // is released when the lambda ends, after the hand-over has waited for the read.
    CQVInstanceLock lock;
    ASSERT_TRUE(lock.Acquire(10000));
    EXPECT_TRUE(QVHandOverCommandLine(h, line));
  };
  std::thread a(hand, "a|1"), b(hand, "b|2");
  a.join();
  b.join();
  // Either thread may win, so both orders are accepted. The doubled "|" comes from the empty line
  // handed over before.
  EXPECT_TRUE(eventually([&] {
    std::string t = title_of(h);
    return t == "lines:| -f_Coeur.w.vnx||a|1|b|2" || t == "lines:| -f_Coeur.w.vnx||b|2|a|1";
  })) << title_of(h);
}

// A program with number 3 is found and activated under that number only, and is not mistaken for
// the viewer.
TEST_F(InstanceTest, OnlyAnotherFamilyProgramRuns) {
  Running other(m_prefix.path().string(), "3");
  ASSERT_TRUE(eventually([&] { return FindProgramWindow(QV_PROGRAM_FAMILY) != nullptr; }));
  EXPECT_EQ(FindProgramWindow(QV_PROGRAM_VIEWER), nullptr);
  EXPECT_TRUE(ActivateRunningInstance(QV_PROGRAM_FAMILY));
}

// The second attempt needs its own thread, because a mutex lets the thread that owns it in again
// without waiting.
TEST_F(InstanceTest, LockIsTakenInTurn) {
  CQVInstanceLock first;
  ASSERT_TRUE(first.Acquire(0));
  // Starts as true, so the later false must come from the failed Acquire.
  bool second_got = true;
  std::thread t([&] {
    CQVInstanceLock second;
    second_got = second.Acquire(100);
  });
  // Joined before the flag is read, so the thread has finished writing it.
  t.join();
  EXPECT_FALSE(second_got);
  // From here the same attempt succeeds, which shows that the lock itself was what held the other
  // thread back.
  first.Release();
  std::thread u([&] {
    CQVInstanceLock second;
    second_got = second.Acquire(100);
  });
  u.join();
  EXPECT_TRUE(second_got);
}

}  // namespace
