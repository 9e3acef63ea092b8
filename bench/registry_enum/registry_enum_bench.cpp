// Lists every sub-key of a key by index with RegEnumKeyEx, at 10,000, 40,000
// and 99,000 sub-keys (the registry file holds at most 100,000 keys). The
// anchor, in the same run, opens the key and reads its values by index as
// many times (RegEnumValue walks a list). The time per sub-key is printed at
// the end: flat when listing is linear.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "registry/winreg.h"

namespace {

std::map<int, std::unique_ptr<qv::ScopedTestPrefix>>& prefixes() {
  static std::map<int, std::unique_ptr<qv::ScopedTestPrefix>> p;
  return p;
}

// A prefix whose registry holds `count` sub-keys of HKLM\SOFTWARE\Many and
// as many values of HKLM\SOFTWARE\Values, written straight into the file.
void MakeRegistry(int count) {
  prefixes().clear();
  auto prefix = std::make_unique<qv::ScopedTestPrefix>();
  std::string file = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many]\r\n";
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "k%06d", i);
    file += std::string("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\") + name + "]\r\n";
  }
  file += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Values]\r\n";
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "v%06d", i);
    file += std::string("\"") + name + "\"=dword:00000001\r\n";
  }
  prefix->write(prefix->path().string() + "/registry.reg", file);
  prefixes()[count] = std::move(prefix);
}

void List(benchmark::State& state, const char* key, bool values) {
  const int count = static_cast<int>(state.range(0));
  MakeRegistry(count);
  HKEY k = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k);
  char name[32];
  for (auto _ : state) {
    int listed = 0;
    for (DWORD i = 0;; ++i) {
      DWORD cch = sizeof name;
      const LONG rc = values ? RegEnumValueA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr)
                             : RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
      if (rc != ERROR_SUCCESS) break;
      ++listed;
    }
    if (listed != count) state.SkipWithError("not every item was listed");
  }
  RegCloseKey(k);
  state.counters["items"] = count;
}

void BM_ListValues(benchmark::State& state) { List(state, "SOFTWARE\\Values", true); }
void BM_ListSubKeys(benchmark::State& state) { List(state, "SOFTWARE\\Many", false); }

BENCHMARK(BM_ListValues)->Arg(10000)->Arg(40000)->Arg(99000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSubKeys)->Arg(10000)->Arg(40000)->Arg(99000)->Unit(benchmark::kMillisecond);

std::map<std::string, double> g_usPerItem;

class PerItemReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto items = r.counters.find("items");
      if (items == r.counters.end() || items->second.value <= 0) continue;
      g_usPerItem[r.run_name.str()] = r.GetAdjustedRealTime() * 1000.0 / items->second.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerItemReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per item listed (flat = linear growth):\n");
  for (const char* name : {"BM_ListValues", "BM_ListSubKeys"}) {
    std::printf("  %-15s", name);
    for (const char* count : {"10000", "40000", "99000"}) {
      auto it = g_usPerItem.find(std::string(name) + "/" + count);
      if (it != g_usPerItem.end()) std::printf("  %6s: %7.2f us", count, it->second);
    }
    std::printf("\n");
  }
  prefixes().clear();
  benchmark::Shutdown();
  return 0;
}
