// A second start handing "coeur|0" to the running viewer (found, restored,
// brought to the front, the line read and parsed) against starting and
// ending a bare process of the layer, in one run. Goal: under 3x. The
// relay's one-second pause is measured as a second hand-over right after
// a first one to a viewer that pauses.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../common/QVBenchReport.h"
#include "kernel/prefix.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

extern char** environ;

namespace {

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

int Run(std::vector<std::string> args) {
  pid_t pid = Spawn(std::move(args));
  int st = 0;
  if (!pid || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Installation {
  std::unique_ptr<qv::ScopedTestPrefix> prefix = std::make_unique<qv::ScopedTestPrefix>();
  pid_t viewer = 0;
  explicit Installation(const char* mode) {
    COXRegistry product;
    product.Create(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT);
    RegisterCommonMessages();
    viewer = Spawn({QV_BENCH_VIEWER, prefix->path().string(), mode});
    for (int i = 0; i < 2000 && !FindProgramWindow(QV_PROGRAM_VIEWER); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Installation() {
    if (viewer) {
      kill(viewer, SIGKILL);
      waitpid(viewer, nullptr, 0);
    }
  }
};

void BM_BareProcess(benchmark::State& state) {
  qv::ScopedTestPrefix prefix;
  for (auto _ : state)
    if (Run({QV_BENCH_BARE, prefix.path().string()}) != 0) state.SkipWithError("bare process failed");
}
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SecondStart(benchmark::State& state) {
  Installation inst("");
  for (auto _ : state)
    if (Run({QV_BENCH_SECOND, inst.prefix->path().string(), "coeur|0"}) != 0)
      state.SkipWithError("second start failed");
}
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Two starts one after the other against a viewer whose relay pauses a
// second after reading the first line: the second start's query waits for
// the pause. Counts how often the second start still found the viewer
// (exit 4: it did not, and would have started a second viewer).
void BM_TwoStartsWithRelayPause(benchmark::State& state) {
  Installation inst("pause");
  int found = 0, runs = 0;
  for (auto _ : state) {
    if (Run({QV_BENCH_SECOND, inst.prefix->path().string(), "coeur|0"}) != 0) state.SkipWithError("first failed");
    found += Run({QV_BENCH_SECOND, inst.prefix->path().string(), "-f_Coeur.w.vnx"}) == 0 ? 1 : 0;
    ++runs;
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the pause ends
    state.ResumeTiming();
  }
  state.counters["second_found"] = runs ? static_cast<double>(found) / runs : 0;
}
BENCHMARK(BM_TwoStartsWithRelayPause)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_SecondStart", "BM_BareProcess", 14, 14);
  benchmark::Shutdown();
  return 0;
}
