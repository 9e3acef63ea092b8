#pragma once
// The anchor of the engine's layout benchmarks: a bare FreeType loop with a
// 256-entry advance cache that measures every byte of a text and breaks it
// greedily at spaces into 800-pixel lines; and the timing of a case beside
// it. On a shared machine the bare loop's speed swings widely from one
// minute to the next, so a case times one pass of the bare loop right before
// each of its own passes and reports the ratio of the two medians: both
// sides see the same load.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "font/face_catalog.h"
#include "gdi/wingdi.h"

namespace qv::bench {

constexpr int kBareLineWidth = 800;

struct BareFreeType {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  alignas(64) std::array<int, 256> adv{};
  BareFreeType() {
    LOGFONT lf{};
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "News Gothic MT");
    auto r = qv::gdi::FaceCatalog::get().resolve(lf);
    FT_Init_FreeType(&lib);
    if (r.file) FT_New_Face(lib, r.file->path.c_str(), 0, &face);
    if (face) {
      FT_Set_Pixel_Sizes(face, 0, 16);
      for (int c = 0; c < 256; ++c) {
        FT_Fixed a = 0;
        FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(c < 0x80 ? c : 0xE9));
        FT_Get_Advance(face, gi, FT_LOAD_NO_HINTING, &a);
        adv[c] = static_cast<int>((a + 0x8000) >> 16);
      }
    }
  }
};

// One pass of the bare loop; kept out of line so that it is the same code
// wherever it is timed, and aligned so that it keeps its speed when the rest
// of the program changes (its place in the code moved the loop by up to a
// factor of 2 from one build of the engine to the next).
[[gnu::noinline, gnu::aligned(64)]] inline int BareLoop(const std::string& text) {
  static BareFreeType ft;
  int x = 0, lines = 0, breakX = 0;
  for (unsigned char c : text) {
    // The same kind of walk: each byte is also looked at as a tag start.
    if (c == ' ') breakX = x;
    x += ft.adv[c];
    if (x >= kBareLineWidth) {
      ++lines;
      x -= breakX;
    }
  }
  return lines;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `work` once per iteration, each time right after one pass of the bare
// loop over bareText; only `work` counts as the benchmark's time (the case
// uses manual time). Counters: "chars/s" and "bare chars/s" from the medians,
// "x bare" their quotient per character, "x bare best" the same from the
// fastest passes of each (the least disturbed by other work).
template <class Work>
void RunBesideBare(benchmark::State& state, size_t chars, const std::string& bareText, Work&& work) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> own, bare;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(BareLoop(bareText));
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    bare.push_back(std::chrono::duration<double>(t1 - t0).count());
    own.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(own.back());
  }
  const double ownMedian = Median(own), bareMedian = Median(bare);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chars));
  state.counters["chars/s"] = ownMedian > 0 ? static_cast<double>(chars) / ownMedian : 0;
  state.counters["bare chars/s"] = bareMedian > 0 ? static_cast<double>(bareText.size()) / bareMedian : 0;
  auto ratio = [&](double ownTime, double bareTime) {
    return bareTime > 0 && chars > 0
               ? (ownTime / static_cast<double>(chars)) / (bareTime / static_cast<double>(bareText.size()))
               : 0.0;
  };
  state.counters["x bare"] = ratio(ownMedian, bareMedian);
  state.counters["x bare best"] = own.empty() ? 0.0
                                              : ratio(*std::min_element(own.begin(), own.end()),
                                                      *std::min_element(bare.begin(), bare.end()));
}

}  // namespace qv::bench
