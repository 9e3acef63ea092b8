#include "base/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::clock {

namespace {

using steady = std::chrono::steady_clock;

const steady::time_point g_start = steady::now();

std::mutex g_mutex;
std::atomic<bool> g_virtual{false};
uint64_t g_virtual_ticks = kVirtualStartTicks;
std::map<int, Listener> g_listeners;
int g_next_id = 1;

// Real ticks start at an arbitrary non-zero value, like a machine that has
// been up for a while, so that code never sees a tick count of 0.
constexpr uint64_t kRealTickBase = 10'000'000;

std::vector<Listener> snapshot() {
  std::lock_guard lock(g_mutex);
  std::vector<Listener> out;
  out.reserve(g_listeners.size());
  for (auto& [id, l] : g_listeners) out.push_back(l);
  return out;
}

void notify(uint64_t now) {
  for (auto& l : snapshot())
    if (l.on_time) l.on_time(now);
}

// Earliest deadline after `after` and not after `limit`.
std::optional<uint64_t> next_deadline(uint64_t after, uint64_t limit) {
  std::optional<uint64_t> best;
  for (auto& l : snapshot()) {
    if (!l.next_deadline) continue;
    auto d = l.next_deadline();
    if (d && *d > after && *d <= limit && (!best || *d < *best)) best = d;
  }
  return best;
}

}  // namespace

void use_virtual(bool on) {
  std::lock_guard lock(g_mutex);
  if (on && !g_virtual) g_virtual_ticks = kVirtualStartTicks;
  g_virtual = on;
}

bool is_virtual() { return g_virtual; }

uint64_t now_ms() {
  if (g_virtual) {
    std::lock_guard lock(g_mutex);
    return g_virtual_ticks;
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - g_start);
  return kRealTickBase + static_cast<uint64_t>(elapsed.count());
}

int64_t wall_ms() {
  if (g_virtual) {
    std::lock_guard lock(g_mutex);
    return kVirtualEpochMs + static_cast<int64_t>(g_virtual_ticks - kVirtualStartTicks);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::time_t unix_time() { return static_cast<std::time_t>(wall_ms() / 1000); }

int local_offset_minutes(int64_t wall) {
  if (g_virtual) return 0;
  std::time_t t = static_cast<std::time_t>(wall / 1000);
  struct tm local {};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

void advance(uint64_t ms) {
  if (!g_virtual) return;
  uint64_t target;
  {
    std::lock_guard lock(g_mutex);
    target = g_virtual_ticks + ms;
  }
  // Step from deadline to deadline so that listeners see time in order. A
  // listener may advance the clock itself; each step starts from the time
  // that is current then.
  for (;;) {
    uint64_t now;
    {
      std::lock_guard lock(g_mutex);
      now = g_virtual_ticks;
    }
    if (now >= target) break;
    auto d = next_deadline(now, target);
    if (!d) break;
    {
      std::lock_guard lock(g_mutex);
      if (*d > g_virtual_ticks) g_virtual_ticks = *d;
    }
    notify(*d);
  }
  uint64_t end;
  {
    std::lock_guard lock(g_mutex);
    if (g_virtual_ticks < target) g_virtual_ticks = target;
    end = g_virtual_ticks;
  }
  notify(end);
}

int add_listener(Listener listener) {
  std::lock_guard lock(g_mutex);
  int id = g_next_id++;
  g_listeners.emplace(id, std::move(listener));
  return id;
}

void remove_listener(int id) {
  std::lock_guard lock(g_mutex);
  g_listeners.erase(id);
}

}  // namespace qv::clock

DWORD GetTickCount() { return static_cast<DWORD>(qv::clock::now_ms()); }
ULONGLONG GetTickCount64() { return qv::clock::now_ms(); }

void Sleep(DWORD dwMilliseconds) {
  if (qv::clock::is_virtual()) {
    qv::clock::advance(dwMilliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
