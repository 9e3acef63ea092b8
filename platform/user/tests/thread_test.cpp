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

// Look-ups are kept per thread: a window destroyed by its owner is refused
// at once by a thread that looked it up before, and when a new window comes
// to carry the same handle (slots and their few generations are reused), that
// thread reads the new window, never the one it looked up.
TEST(ThreadQueues, ADestroyedWindowIsGoneForEveryThread) {
  register_classes();
  auto make = [](LONG_PTR mark) {
    HWND w = CreateWindowExA(0, "QVPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (w) SetWindowLongPtrA(w, GWLP_USERDATA, mark);
    return w;
  };
  HWND h = make(1);
  ASSERT_TRUE(h);
  std::atomic<int> step{0};
  std::atomic<LONG_PTR> before{0}, gone{-1}, after{0};
  std::thread other([&] {
    before = GetWindowLongPtrA(h, GWLP_USERDATA);
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    gone = IsWindow(h) ? 1 : GetWindowLongPtrA(h, GWLP_USERDATA);
    step = 3;
    while (step.load() != 4) std::this_thread::yield();
    after = GetWindowLongPtrA(h, GWLP_USERDATA);
    step = 5;
  });
  auto wait_for = [&](int s) {
    while (step.load() != s) std::this_thread::yield();
  };
  wait_for(1);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 1);
  ASSERT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
  step = 2;
  wait_for(3);
  // Windows made and destroyed in turn until one carries h again.
  HWND again = nullptr;
  for (int i = 0; i < 300 && !again; ++i) {
    HWND w = make(2);
    ASSERT_TRUE(w);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 2);
    if (w == h)
      again = w;
    else
      DestroyWindow(w);
  }
  ASSERT_EQ(again, h);
  step = 4;
  wait_for(5);
  other.join();
  EXPECT_EQ(before.load(), 1);
  EXPECT_EQ(gone.load(), 0);
  EXPECT_EQ(after.load(), 2);
  DestroyWindow(again);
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
