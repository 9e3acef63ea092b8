#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"

namespace {

struct VirtualClock {
  VirtualClock() { qv::clock::use_virtual(true); }
  ~VirtualClock() { qv::clock::use_virtual(false); }
};

TEST(Clock, VirtualTimeStandsStillUntilAdvanced) {
  VirtualClock vc;
  DWORD t0 = GetTickCount();
  EXPECT_EQ(t0, qv::clock::kVirtualStartTicks);
  EXPECT_EQ(GetTickCount(), t0);
  qv::clock::advance(250);
  EXPECT_EQ(GetTickCount(), t0 + 250);
  Sleep(1000);  // returns at once, a second later
  EXPECT_EQ(GetTickCount(), t0 + 1250);
  EXPECT_EQ(qv::clock::wall_ms(), qv::clock::kVirtualEpochMs + 1250);
  EXPECT_EQ(qv::clock::unix_time(), qv::clock::kVirtualEpochMs / 1000 + 1);
  EXPECT_EQ(qv::clock::local_offset_minutes(qv::clock::wall_ms()), 0);
}

TEST(Clock, RealClockMoves) {
  ASSERT_FALSE(qv::clock::is_virtual());
  uint64_t a = qv::clock::now_ms();
  Sleep(20);
  EXPECT_GE(qv::clock::now_ms(), a + 15);
  qv::clock::advance(100000);  // no effect on the real clock
  EXPECT_LT(qv::clock::now_ms(), a + 10000);
}

// A timer list like the windowing layer's: fires each due timer once per period.
struct Timers {
  struct Timer {
    int id;
    uint64_t due;
    uint64_t period;
  };
  std::vector<Timer> timers;
  std::vector<std::pair<int, uint64_t>> fired;

  std::optional<uint64_t> next() const {
    std::optional<uint64_t> best;
    for (const auto& t : timers)
      if (!best || t.due < *best) best = t.due;
    return best;
  }
  void on_time(uint64_t now) {
    for (auto& t : timers)
      while (t.due <= now) {
        fired.emplace_back(t.id, t.due);
        t.due += t.period;
      }
  }
};

TEST(Clock, ListenersSeeEveryDeadlineInOrder) {
  VirtualClock vc;
  Timers timers;
  uint64_t start = qv::clock::now_ms();
  timers.timers = {{1, start + 100, 100}, {2, start + 150, 150}};
  int id = qv::clock::add_listener({[&] { return timers.next(); }, [&](uint64_t now) { timers.on_time(now); }});
  qv::clock::advance(320);
  std::vector<std::pair<int, uint64_t>> expected = {
      {1, start + 100}, {2, start + 150}, {1, start + 200}, {1, start + 300}, {2, start + 300}};
  EXPECT_EQ(timers.fired, expected);
  EXPECT_EQ(qv::clock::now_ms(), start + 320);
  qv::clock::remove_listener(id);
  qv::clock::advance(1000);
  EXPECT_EQ(timers.fired.size(), expected.size());
}

TEST(Clock, ASleepInsideAListenerAdvancesFurther) {
  VirtualClock vc;
  uint64_t start = qv::clock::now_ms();
  bool slept = false;
  std::vector<uint64_t> seen;
  int id = qv::clock::add_listener({[&]() -> std::optional<uint64_t> {
                                      if (slept) return std::nullopt;
                                      return start + 10;
                                    },
                                    [&](uint64_t now) {
                                      seen.push_back(now);
                                      if (!slept && now >= start + 10) {
                                        slept = true;
                                        Sleep(500);  // as a modal loop waiting would
                                      }
                                    }});
  qv::clock::advance(100);
  qv::clock::remove_listener(id);
  EXPECT_EQ(qv::clock::now_ms(), start + 510);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), start + 10);
}

}  // namespace
