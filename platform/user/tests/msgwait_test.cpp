// MsgWaitForMultipleObjects: objects, the queue, time-outs.

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/kernel.h"
#include "wintest.h"

namespace {

using namespace wintest;

// Until this thread waits on the event (the other thread's work then comes
// while it waits; 4 s at most).
bool until_waiting(HANDLE e) {
  for (int i = 0; i < 2000; ++i) {
    if (qv::sync::waiting_threads(e) >= 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(MsgWait, ObjectsAndQueueOnTheRealClock) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 5, QS_ALLINPUT), DWORD{WAIT_TIMEOUT});
  std::thread setter([&] {
    until_waiting(e);
    SetEvent(e);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 5000, QS_ALLINPUT), DWORD{WAIT_OBJECT_0});
  setter.join();

  DWORD tid = GetCurrentThreadId();
  std::thread poster([&] {
    until_waiting(e);
    PostThreadMessageA(tid, WM_USER + 5, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  // The message waits in the queue: it counts again only when asked for
  // input that is available, or when the mask does not cover it.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), DWORD{WAIT_TIMEOUT});
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_KEY, MWMO_INPUTAVAILABLE), DWORD{WAIT_TIMEOUT});
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT{WM_USER + 5});
  // No objects at all: the queue alone.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT), DWORD{WAIT_TIMEOUT});
  PostThreadMessageA(tid, WM_USER + 6, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE), DWORD{WAIT_OBJECT_0});
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_ALLINPUT, 0x100), DWORD{WAIT_FAILED});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  CloseHandle(e);
}

TEST(MsgWait, WaitAllNeedsTheObjectsThenTheQueue) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, TRUE, 0, QS_ALLINPUT), DWORD{WAIT_TIMEOUT});
  // A message that comes once the wait has begun (posted by the idle hook
  // the wait runs first) completes it.
  DWORD tid = GetCurrentThreadId();
  qv::user::set_modal_idle_hook([tid] { return PostThreadMessageA(tid, WM_USER + 7, 0, 0) != FALSE; });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, TRUE, 5000, QS_ALLINPUT), DWORD{WAIT_OBJECT_0});
  qv::user::set_modal_idle_hook(nullptr);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  CloseHandle(e);
}

class MsgWaitVirtual : public WindowTest {};

TEST_F(MsgWaitVirtual, TimeOutFollowsVirtualTimeAndTimersWake) {
  ASSERT_TRUE(qv::clock::is_virtual());
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint64_t start = qv::clock::now_ms();
  // Nothing else runs: virtual time passes to the deadline.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 300, QS_ALLINPUT), DWORD{WAIT_TIMEOUT});
  EXPECT_GE(qv::clock::now_ms(), start + 300);
  // A timer that comes due is queue input.
  UINT_PTR id = SetTimer(nullptr, 0, 100, nullptr);
  ASSERT_NE(id, UINT_PTR{0});
  std::thread advancer([&] {
    until_waiting(e);
    qv::clock::advance(100);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0 + 1);
  advancer.join();
  KillTimer(nullptr, id);
  CloseHandle(e);
}

}  // namespace
