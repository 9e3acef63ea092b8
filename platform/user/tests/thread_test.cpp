// Queues across threads: posting wakes a waiting GetMessage, sends are
// handled by the owner thread while it waits, and time-outs.

#include <atomic>
#include <thread>

#include "wintest.h"

namespace {

using namespace wintest;

TEST(ThreadQueues, PostAndSendFromAnotherThread) {
  register_classes();
  HWND h = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  DWORD main_tid = qv::user::current_thread_id();
  std::atomic<DWORD> handled_on{0};
  g_handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) {
      handled_on = qv::user::current_thread_id();
      return static_cast<LRESULT>(w * 2);
    }
    return std::nullopt;
  };
  std::atomic<LRESULT> answer{0};
  std::thread worker([&] {
    answer = SendMessageA(h, WM_USER + 1, 21, 0);  // waits until the main thread handles it
    PostMessageA(h, WM_USER + 2, 0, 0);
    PostThreadMessageA(main_tid, WM_QUIT + 0, 0, 0);
  });
  MSG m;
  bool got_post = false;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_USER + 2) got_post = true;
    DispatchMessageA(&m);
    if (m.message == WM_QUIT) break;
  }
  worker.join();
  EXPECT_EQ(42, answer.load());
  EXPECT_EQ(main_tid, handled_on.load());
  EXPECT_TRUE(got_post);
  g_handler = nullptr;
  DestroyWindow(h);
}

TEST(ThreadQueues, SendMessageTimeoutWhenTheOwnerDoesNotAnswer) {
  register_classes();
  HWND h = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::atomic<bool> ok{true};
  std::atomic<DWORD> err{0};
  std::thread worker([&] {
    DWORD_PTR r = 0;
    ok = SendMessageTimeoutA(h, WM_USER, 0, 0, SMTO_NORMAL, 50, &r) != 0;
    err = GetLastError();
  });
  worker.join();  // this thread never looks at its queue meanwhile
  EXPECT_FALSE(ok.load());
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), err.load());
  // The abandoned send is dropped without calling the window.
  int calls = 0;
  g_handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) ++calls;
    return std::nullopt;
  };
  qv::testkit::run_until_idle();
  EXPECT_EQ(0, calls);
  g_handler = nullptr;
  DestroyWindow(h);
  // A window of another thread cannot be destroyed from here.
  HWND other = nullptr;
  std::thread t2([&] {
    other = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  });
  t2.join();
  EXPECT_FALSE(DestroyWindow(other));
  EXPECT_EQ(static_cast<DWORD>(ERROR_WINDOW_OF_OTHER_THREAD), GetLastError());
}

}  // namespace
