#include <gtest/gtest.h>

#include <atomic>

#include "kernel/kernel.h"

namespace {

HANDLE g_gate = nullptr;

DWORD WINAPI worker(LPVOID p) {
  WaitForSingleObject(g_gate, INFINITE);
  *static_cast<DWORD*>(p) = GetCurrentThreadId();
  return 42;
}

TEST(Threads, ExitCodeHandleAndIds) {
  g_gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD seen = 0, tid = 0;
  HANDLE t = CreateThread(nullptr, 0, worker, &seen, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_EQ(WaitForSingleObject(t, 0), DWORD{WAIT_TIMEOUT});
  SetEvent(g_gate);
  EXPECT_EQ(WaitForSingleObject(t, 5000), DWORD{WAIT_OBJECT_0});
  EXPECT_EQ(WaitForSingleObject(t, 0), DWORD{WAIT_OBJECT_0});  // stays signalled
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, DWORD{42});
  EXPECT_EQ(seen, tid);
  // A second handle to the same thread.
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_TRUE(CloseHandle(t));
  EXPECT_TRUE(GetExitCodeThread(dup, &code));
  EXPECT_EQ(code, DWORD{42});
  EXPECT_TRUE(CloseHandle(dup));
  EXPECT_FALSE(CloseHandle(dup));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  CloseHandle(g_gate);
}

TEST(Threads, SuspendedStartTerminateAndBeginThreadEx) {
  std::atomic<bool> ran{false};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        static_cast<std::atomic<bool>*>(p)->store(true);
        return 3;
      },
      &ran, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 0), DWORD{WAIT_TIMEOUT});
  EXPECT_FALSE(ran.load());
  EXPECT_FALSE(TerminateThread(t, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CALL_NOT_IMPLEMENTED});
  EXPECT_EQ(ResumeThread(t), DWORD{1});
  EXPECT_EQ(WaitForSingleObject(t, 5000), DWORD{WAIT_OBJECT_0});
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(ResumeThread(t), DWORD{0});
  CloseHandle(t);

  unsigned arg = 40, id = 0;
  uintptr_t h = _beginthreadex(nullptr, 0, [](void* p) -> unsigned { return *static_cast<unsigned*>(p) + 1; }, &arg,
                               0, &id);
  ASSERT_NE(h, uintptr_t{0});
  HANDLE th = reinterpret_cast<HANDLE>(h);
  EXPECT_EQ(WaitForSingleObject(th, 5000), DWORD{WAIT_OBJECT_0});
  DWORD code = 0;
  GetExitCodeThread(th, &code);
  EXPECT_EQ(code, DWORD{41});
  EXPECT_NE(id, 0u);
  CloseHandle(th);
}

TEST(Threads, WaitAnyOverAThreadAndAnEvent) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); }, gate, 0,
      nullptr);
  HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[2] = {other, t};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD{WAIT_TIMEOUT});
  SetEvent(gate);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
  CloseHandle(t);
  CloseHandle(other);
  CloseHandle(gate);
}

}  // namespace
