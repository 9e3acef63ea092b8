// Timers on the virtual clock, also inside a modal loop.

#include "base/clock.h"
#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

class TimerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_handler = [this](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_TIMER) return std::nullopt;
      fired.push_back({h, static_cast<UINT_PTR>(w), GetMessageTime()});
      return 0;
    };
  }
  struct Fire {
    HWND hwnd;
    UINT_PTR id;
    LONG time;
  };
  std::vector<Fire> fired;
};

TEST_F(TimerTest, WindowTimersFireInDueOrderAsTimeAdvances) {
  HWND h = popup(0, 0, 10, 10);
  run_until_idle();
  LONG t0 = static_cast<LONG>(GetTickCount());
  EXPECT_EQ(1u, SetTimer(h, 1, 30, nullptr));
  EXPECT_EQ(2u, SetTimer(h, 2, 50, nullptr));
  advance(29);
  EXPECT_TRUE(fired.empty());
  advance(121);  // to 150; of two timers due together the one due longer goes first
  std::vector<std::pair<UINT_PTR, LONG>> got;
  for (auto& f : fired) got.push_back({f.id, f.time - t0});
  EXPECT_EQ((std::vector<std::pair<UINT_PTR, LONG>>{{1, 30}, {2, 50}, {1, 60}, {1, 90}, {2, 100}, {1, 120}, {2, 150}, {1, 150}}),
            got);
  fired.clear();
  EXPECT_TRUE(KillTimer(h, 1));
  EXPECT_FALSE(KillTimer(h, 1));
  advance(100);
  ASSERT_EQ(2u, fired.size());
  EXPECT_EQ(2u, fired[0].id);
  // Re-setting a timer restarts its period.
  fired.clear();
  advance(40);  // timer 2 due in 10
  SetTimer(h, 2, 50, nullptr);
  advance(40);
  EXPECT_TRUE(fired.empty());
  // A destroyed window's timers are gone.
  DestroyWindow(h);
  EXPECT_FALSE(qv::user::next_timer_due().has_value());
}

TEST_F(TimerTest, TimerIsALowPriorityMessage) {
  HWND h = popup(0, 0, 10, 10);
  run_until_idle();
  SetTimer(h, 5, 10, nullptr);
  qv::clock::advance(20);
  PostMessageA(h, WM_USER, 0, 0);
  InvalidateRect(h, nullptr, FALSE);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER), m.message);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_PAINT), m.message);
  DispatchMessageA(&m);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), m.message);
  EXPECT_EQ(5u, m.wParam);
  // Only one WM_TIMER however late the loop comes.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  KillTimer(h, 5);
}

UINT_PTR g_proc_id = 0;
int g_proc_calls = 0;
void CALLBACK Proc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (!hwnd && msg == WM_TIMER && id == g_proc_id) ++g_proc_calls;
}

TEST_F(TimerTest, ThreadTimerWithProcedure) {
  g_proc_calls = 0;
  g_proc_id = SetTimer(nullptr, 0, 100, Proc);
  ASSERT_NE(0u, g_proc_id);
  advance(250);
  EXPECT_EQ(2, g_proc_calls);
  EXPECT_TRUE(KillTimer(nullptr, g_proc_id));
  // A WM_TIMER carrying a procedure that no timer has is not called.
  MSG fake{nullptr, WM_TIMER, 999, reinterpret_cast<LPARAM>(&Proc), 0, {0, 0}};
  DispatchMessageA(&fake);
  EXPECT_EQ(2, g_proc_calls);
}

TEST_F(TimerTest, TimersFireInsideAModalLoop) {
  HWND h = make("QVTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  run_until_idle();
  SetTimer(h, 9, 100, nullptr);
  int step = 0;
  size_t during = 0;
  on_modal_idle([&] {
    // Inside the move loop: let 350 ms pass, then release the button.
    if (step == 0) advance(350);
    if (step == 1) {
      during = fired.size();
      qv::user::inject_mouse_button(qv::user::MouseButton::Left, false);
    }
    ++step;
  });
  move_to(150, 110);
  press();
  EXPECT_EQ(3u, during);
  EXPECT_GE(step, 2);
  KillTimer(h, 9);
}

}  // namespace
