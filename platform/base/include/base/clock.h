#pragma once
// The one clock every time-dependent call of the layer reads: GetTickCount,
// Sleep, the wall time (GetSystemTime, GetLocalTime, time()), timers and
// waits. It is real by default; under the virtual clock time stands still
// until a test (or Sleep) advances it, and listeners such as the windowing
// layer's timer list are told about every deadline they report, in order.
//
// The program's start-up and the testkit choose the mode from the setting
// "VirtualClock" (see qv::settings::apply_clock_setting in the kernel).

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

#include "base/windef.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Under the virtual clock, Sleep advances virtual time by dwMilliseconds
// (running listeners) and returns at once.
void Sleep(DWORD dwMilliseconds);

namespace qv::clock {

// Switches between the real and the virtual clock. Turning the virtual clock
// on starts it at kVirtualStartTicks ticks and kVirtualEpochMs wall time.
void use_virtual(bool on);
bool is_virtual();

constexpr uint64_t kVirtualStartTicks = 1'000'000;
// 2004-03-15 09:30:00 UTC, the wall time at which virtual time starts.
constexpr int64_t kVirtualEpochMs = 1'079'343'000'000;

// Milliseconds on the tick clock (what GetTickCount64 returns).
uint64_t now_ms();
// Wall time in milliseconds since 1970-01-01 UTC.
int64_t wall_ms();
// Seconds since 1970-01-01 UTC, like time().
std::time_t unix_time();
// Offset of local time from UTC in minutes for the given wall time: the host
// zone under the real clock, 0 under the virtual clock (tests are
// independent of the host's zone).
int local_offset_minutes(int64_t wall_ms);

// Advances the virtual clock by ms. Listeners with a deadline inside the
// interval are run at each deadline in turn (time set to the deadline); at
// the end time is now + ms and every listener is run once more. Listeners
// may advance the clock themselves (a nested Sleep). Does nothing under the
// real clock.
void advance(uint64_t ms);

// A listener reports its next deadline in tick milliseconds (nullopt: none)
// and is called with the current tick time whenever virtual time reaches a
// deadline it or another listener reported, and after each advance.
struct Listener {
  std::function<std::optional<uint64_t>()> next_deadline;
  std::function<void(uint64_t now)> on_time;
};
// Returns an id for remove_listener.
int add_listener(Listener listener);
void remove_listener(int id);

}  // namespace qv::clock
