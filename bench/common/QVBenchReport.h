#pragma once
// Shared by the benchmarks that compare the platform with an anchor in the
// same run: a memory DC over a 32-bit DIB section, and a console reporter
// that keeps each benchmark's time for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/wingdi.h"

namespace qv::bench {

// A memory DC with a w x h top-down 32-bit DIB section selected.
struct DibCanvas {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  uint32_t* bits = nullptr;
  DibCanvas(int w, int h) {
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    SelectObject(dc, bmp);
  }
};

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "a / b = ratio", the names padded to widthA and widthB; nothing
  // when either did not run.
  void PrintRatio(const char* a, const char* b, int widthA, int widthB) const {
    auto ia = times.find(a), ib = times.find(b);
    if (ia == times.end() || ib == times.end() || ib->second <= 0) return;
    std::printf("%-*s / %-*s = %.2fx\n", widthA, a, widthB, b, ia->second / ib->second);
  }

  std::map<std::string, double> times;
};

}  // namespace qv::bench
