/*
 * Checks events, mutexes and waits on one or several handles, first on the real clock and then on
 * the virtual one. Tests with several threads follow one pattern: start a thread, poll until the
 * kernel counts it as waiting, then signal, so the outcome does not hang on thread timing. Results
 * written by another thread are read after its join or through an atomic. The virtual clock tests
 * move time by hand or let it jump to the next deadline when all threads wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/test_prefix.h"

namespace {

// Until `done` holds (other threads get there; 4 s at most).
template <class F>
bool until(F done) {
  // The condition is tested before the first sleep, so a state already reached costs nothing. The
  // sleep uses real time and works under the virtual clock too. False tells the caller that time
  // ran out.
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Until `n` threads wait on the event.
bool until_waiting(HANDLE e, int n) {
  return until([&] { return qv::sync::waiting_threads(e) >= n; });
}

// A successful wait uses up the signal of an auto-reset event but not of a manual one. An
// auto-reset event created signalled therefore gives signalled, timeout, and after SetEvent again
// signalled, timeout.
struct EventCase {
  BOOL manual;
  BOOL initial;
  // Results of three zero-time waits in a row, then after SetEvent two more.
  DWORD first, second, after_set1, after_set2;
};

TEST(Events, ResetModesAndInitialState) {
  const EventCase cases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
    HANDLE e = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(e, nullptr);
    // A successful create sets the last error to 0, which is how callers tell a new object from an
    // existing one.
    EXPECT_EQ(GetLastError(), DWORD{0});
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), c.after_set1);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.after_set2);
    // A manual event is still set at this point, so only the reset can explain the timeout that
    // follows.
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(SetEvent(e));  // closed
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  }
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventUnsignalled) {
  for (BOOL manual : {TRUE, FALSE}) {
    SCOPED_TRACE(manual ? "manual" : "auto");
    HANDLE e = CreateEventA(nullptr, manual, FALSE, nullptr);
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
      threads.emplace_back([&] {
        if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0) ++released;
      });
    // All three must be waiting before the pulse: it is not remembered, and a thread arriving
    // later would miss it.
    ASSERT_TRUE(until_waiting(e, 3));
    ASSERT_TRUE(PulseEvent(e));
    // The released threads leave; the others wait on.
    const int expected = manual ? 3 : 1;
    // A pulse frees all three waiters of a manual event but just one of an auto-reset event. Both
    // counters are polled because a thread leaves the wait before it adds to released.
    EXPECT_TRUE(until([&] { return released.load() >= expected && qv::sync::waiting_threads(e) == 3 - expected; }));
    EXPECT_EQ(released.load(), expected);
    EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_TIMEOUT});
    // The others go one by one.
    for (int n = expected + 1; n <= 3; ++n) {
      // Each set is followed by a wait for its thread to report. Two sets in a row could merge
      // into one signal and leave a thread waiting, which would block the join. With a manual
      // event nobody is left and the loop does not run.
      SetEvent(e);
      EXPECT_TRUE(until([&] { return released.load() == n; }));
    }
    for (auto& t : threads) t.join();
    CloseHandle(e);
  }
  // A pulse with nobody waiting changes nothing.
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  PulseEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_TIMEOUT});
  CloseHandle(e);
}

TEST(Events, SetWakesAWaiterOfAnotherThread) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // A plain variable is enough, as it is read only after the join.
  DWORD result = 0;
  std::thread t([&] { result = WaitForSingleObject(e, INFINITE); });
  ASSERT_TRUE(until_waiting(e, 1));
  SetEvent(e);
  t.join();
  EXPECT_EQ(result, DWORD{WAIT_OBJECT_0});
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_TIMEOUT});  // the waiter took it
  CloseHandle(e);
}

TEST(Events, NamedEventsAreSharedAndReportExisting) {
  qv::ScopedTestPrefix prefix;
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "UPDATEVORNA_IN_PROGRESS");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), DWORD{0});
  // Opening keeps the first creator's mode and state.
  HANDLE b = CreateEventA(nullptr, FALSE, TRUE, "UPDATEVORNA_IN_PROGRESS");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  // b asked for a signalled auto-reset event but got the existing one, which is manual and unset.
  EXPECT_EQ(WaitForSingleObject(b, 0), DWORD{WAIT_TIMEOUT});
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD{WAIT_OBJECT_0});
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD{WAIT_OBJECT_0});  // manual reset
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "Global\\UPDATEVORNA_IN_PROGRESS");
  ASSERT_NE(c, nullptr);
  ResetEvent(c);
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD{WAIT_TIMEOUT});
  // Names are case-sensitive, and a mutex cannot take an event's name.
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "updatevorna_in_progress"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "UPDATEVORNA_IN_PROGRESS"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  // The object ends with its last handle: a new one starts afresh.
  SetEvent(a);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "UPDATEVORNA_IN_PROGRESS"), nullptr);
  HANDLE d = CreateEventA(nullptr, TRUE, FALSE, "UPDATEVORNA_IN_PROGRESS");
  EXPECT_EQ(GetLastError(), DWORD{0});
  EXPECT_EQ(WaitForSingleObject(d, 0), DWORD{WAIT_TIMEOUT});
  CloseHandle(d);
  // Names of any bytes are fine; too long ones are refused.
  HANDLE odd = CreateEventA(nullptr, TRUE, FALSE, "a/b\\..\\c:\xE9");
  // Separators, dots and non-ASCII bytes are plain characters in a name and must not be taken as a
  // path.
  EXPECT_NE(odd, nullptr);
  CloseHandle(odd);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, std::string(300, 'x').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILENAME_EXCED_RANGE});
}

TEST(Mutexes, RecursiveOwnershipAndRelease) {
  // Created as owned, so this thread holds it once from the start.
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), DWORD{WAIT_OBJECT_0});  // owner again: count 2
  DWORD other = 0;
  // Another thread has to ask, because the owner would be let in again. It is joined at once so
  // that its result can be read.
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, DWORD{WAIT_TIMEOUT});
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, DWORD{WAIT_TIMEOUT});  // still owned once
  EXPECT_TRUE(ReleaseMutex(m));
  // Two releases balance the creation and the second wait; a third finds no owner.
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});
  // A thread that ends while owning it abandons it.
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, DWORD{WAIT_OBJECT_0});
  // An abandoned mutex is still granted to the waiter, which is why the release below succeeds.
  EXPECT_EQ(WaitForSingleObject(m, 1000), DWORD{WAIT_ABANDONED_0});
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(Mutexes, NamedMutexOpensAndExcludes) {
  qv::ScopedTestPrefix prefix;
  HANDLE a = CreateMutexA(nullptr, TRUE, "QVSingle");
  ASSERT_NE(a, nullptr);
  HANDLE b = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "QVSingle");
  ASSERT_NE(b, nullptr);
  DWORD other = 0;
  std::thread([&] { other = WaitForSingleObject(b, 0); }).join();
  EXPECT_EQ(other, DWORD{WAIT_TIMEOUT});
  EXPECT_TRUE(ReleaseMutex(b));  // the same object, owned by this thread
  // This thread releases before it ends, so the mutex is not left abandoned.
  std::thread([&] {
    other = WaitForSingleObject(b, 0);
    ReleaseMutex(b);
  }).join();
  EXPECT_EQ(other, DWORD{WAIT_OBJECT_0});
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Waits, AnyAndAllOnTheRealClock) {
  // The first event is manual, the other two reset automatically; the checks after the wait-all
  // rely on this difference.
  HANDLE e[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
                 CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 5), DWORD{WAIT_TIMEOUT});
  // Only the lower bound is checked, since a busy machine may wake the thread much later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
  // Set in reverse order to show that the index decides and not the order of signalling. The first
  // wait takes e[1] alone and leaves e[2] for the second.
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);  // lowest index first
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  // Wait-all takes nothing until everything is signalled.
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), DWORD{WAIT_TIMEOUT});
  EXPECT_EQ(WaitForSingleObject(e[1], 0), DWORD{WAIT_OBJECT_0});  // still set after the failed wait-all
  SetEvent(e[1]);
  // e[1] is already set. The thread holds back until the main thread waits, then completes the set
  // in two steps, so the wait-all has to last through a partly signalled state.
  std::thread t([&] {
    until_waiting(e[0], 1);
    SetEvent(e[0]);
    SetEvent(e[2]);
  });
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 5000), DWORD{WAIT_OBJECT_0});
  t.join();
  EXPECT_EQ(WaitForSingleObject(e[0], 0), DWORD{WAIT_OBJECT_0});  // manual: stays set
  EXPECT_EQ(WaitForSingleObject(e[1], 0), DWORD{WAIT_TIMEOUT});   // auto: taken
  EXPECT_EQ(WaitForSingleObject(e[2], 0), DWORD{WAIT_TIMEOUT});
  for (HANDLE h : e) CloseHandle(h);
}

TEST(Waits, Failures) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // The same handle twice is refused when all are awaited but accepted when any one is enough.
  HANDLE twice[2] = {e, e};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), DWORD{WAIT_FAILED});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), DWORD{WAIT_OBJECT_0});
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), DWORD{WAIT_FAILED});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  // One handle above the limit, 65 where MAXIMUM_WAIT_OBJECTS is 64.
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e);
  EXPECT_EQ(WaitForMultipleObjects(DWORD(many.size()), many.data(), FALSE, 0), DWORD{WAIT_FAILED});
  CloseHandle(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_FAILED});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), DWORD{WAIT_FAILED});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

// Turns virtual time on before each of its tests and off afterwards, so the other tests keep the
// real clock.
class VirtualClock : public testing::Test {
 protected:
  void SetUp() override { qv::clock::use_virtual(true); }
  void TearDown() override { qv::clock::use_virtual(false); }
};

TEST_F(VirtualClock, TimeoutsFollowVirtualTime) {
  HANDLE e[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  // The marker is no wait result, so it shows that the wait has not returned yet.
  std::atomic<DWORD> result{0xDEAD};
  uint64_t start = qv::clock::now_ms();
  std::thread t([&] { result = WaitForMultipleObjects(2, e, FALSE, 1000); });
  ASSERT_TRUE(until_waiting(e[0], 1));
  qv::clock::advance(999);
  // Short of the deadline the thread waits on (it is counted as waiting
  // until its wait returns).
  EXPECT_EQ(qv::sync::waiting_threads(e[0]), 1);
  EXPECT_EQ(result.load(), DWORD{0xDEAD});
  // 999 + 1 reaches the deadline of 1000 exactly, and the clock must then stand there and not
  // beyond.
  qv::clock::advance(1);
  t.join();
  EXPECT_EQ(result.load(), DWORD{WAIT_TIMEOUT});
  EXPECT_EQ(qv::clock::now_ms(), start + 1000);
  for (HANDLE h : e) CloseHandle(h);
}

TEST_F(VirtualClock, WhenEveryThreadWaitsTimePassesToTheEarliestDeadline) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint64_t start = qv::clock::now_ms();
  // Nothing else runs: the wait's own deadline comes.
  EXPECT_EQ(WaitForSingleObject(e, 250), DWORD{WAIT_TIMEOUT});
  // Nobody called advance: the wait itself moved the clock by its 250 ms.
  EXPECT_EQ(qv::clock::now_ms(), start + 250);
  // A thread waits 100 ms while this one waits for the thread without limit.
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 100) == WAIT_TIMEOUT ? 7 : 8; }, e,
      0, nullptr);
  ASSERT_NE(t, nullptr);
  // This wait has no deadline, so the 100 ms of the other thread are the earliest one. The clock
  // goes from 250 to 350, and exit code 7 confirms that the thread timed out.
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), DWORD{WAIT_OBJECT_0});
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, DWORD{7});
  EXPECT_EQ(qv::clock::now_ms(), start + 350);
  CloseHandle(t);
  CloseHandle(e);
}

using VirtualClockDeathTest = VirtualClock;
TEST_F(VirtualClockDeathTest, AnEndlessWaitOnNothingAborts) {
  // The threadsafe style runs the test program anew for the child process instead of only forking,
  // which matters in a program that has used threads. The abort happens in that child, and this
  // process goes on to close the handle.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_DEATH(WaitForSingleObject(e, INFINITE), "would wait forever");
  CloseHandle(e);
}

}  // namespace
