// Lays out and draws a long article (the markup corpus repeated to 100 KB,
// 500 KB and 1 MB) in an 800-pixel-wide area, and runs, in the same process,
// a bare FreeType loop with a 256-entry advance cache that measures the same
// bytes and breaks them into 800-pixel lines. Throughput is in characters
// (bytes of markup) per second; the ratios to the bare loop are printed at
// the end. The same article without its tables (the "Plain" cases) shows
// what running text costs apart from the table cells.
//
// Every layout and drawing case also times one pass of the bare loop (over
// the article of its size) right before each of its own passes, and reports
// the ratio of the two medians (bench/common/QVBareLoop.h).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/QVBareLoop.h"
#include "../common/QVEngineBenchWorld.h"
#include "font/face_catalog.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

std::string Article(size_t bytes) { return qv::bench::CorpusArticle(bytes); }
// The same article without its tables: plain running text.
std::string PlainArticle(size_t bytes) { return qv::bench::CorpusArticle(bytes, false); }

using World = qv::bench::EngineBenchWorld;

void Record(benchmark::State& state, const char* what, size_t chars) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chars));
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(chars) * state.iterations(), benchmark::Counter::kIsRate);
  (void)what;
}

using qv::bench::BareLoop;

void BM_BareFreeType(benchmark::State& state) {
  std::string text = Article(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(BareLoop(text));
  Record(state, "bare", text.size());
}

// Each case beside the bare loop over the article of the same size.
template <class Work>
void RunBesideBare(benchmark::State& state, size_t chars, Work&& work) {
  qv::bench::RunBesideBare(state, chars, Article(static_cast<size_t>(state.range(0)) * 1024), work);
}

World& world() {
  // Never destroyed: the GDI is not called while the process's statics are
  // destroyed (its threads' caches are gone by then).
  static World& w = *new World(kWidth, kHeight, qv::bench::kCorpusEntities, qv::bench::kCorpusAbbrevs);
  return w;
}

std::map<std::string, double> g_rates;
std::map<std::string, double> g_bareRates;  // the bare loop's, beside each case
std::map<std::string, double> g_ratios;     // each case's, to the bare loop beside it
std::map<std::string, double> g_bestRatios; // the same from the fastest passes
std::map<std::string, uint32_t> g_digests;


void LayoutText(benchmark::State& state, const std::string& text) {
  World& w = world();
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  e.SetRect(0, 0, kWidth, kHeight);
  RunBesideBare(state, text.size(), [&] { benchmark::DoNotOptimize(e.Layout(w.dc)); });
  WORD lines = 0;
  e.GetLineCount(&lines);
  state.counters["lines"] = lines;
  // A digest of where the lines end and lie, to check that a faster version
  // lays out the same.
  uint32_t digest = 2166136261u;
  auto mix = [&](long v) { digest = (digest ^ static_cast<uint32_t>(v)) * 16777619u; };
  for (int i = 0; i < e.m_arrLineEnd.GetSize(); ++i) mix(static_cast<long>(e.m_arrLineEnd[i]));
  for (int i = 0; i < e.m_arrLineRects.GetSize(); ++i) {
    const auto* r = static_cast<const RECT*>(e.m_arrLineRects[i]);
    for (long v : {r->left, r->top, r->right, r->bottom}) mix(v);
  }
  for (int i = 0; i < e.m_arrLineTextHeight.GetSize(); ++i) mix(static_cast<long>(e.m_arrLineTextHeight[i]));
  for (int i = 0; i < e.m_arrLineDescent.GetSize(); ++i) mix(static_cast<long>(e.m_arrLineDescent[i]));
  state.counters["digest"] = digest;
}

void BM_Layout(benchmark::State& state) { LayoutText(state, Article(static_cast<size_t>(state.range(0)) * 1024)); }
void BM_LayoutPlain(benchmark::State& state) {
  LayoutText(state, PlainArticle(static_cast<size_t>(state.range(0)) * 1024));
}

void DrawText(benchmark::State& state, const std::string& text) {
  World& w = world();
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  // Page mode: every page keeps its starting format, so drawing all pages is
  // one walk over the text.
  e.SetVertexCount(4);
  e.SetVertex(0, 0, 0);
  e.SetVertex(1, kWidth, 0);
  e.SetVertex(2, kWidth, kHeight);
  e.SetVertex(3, 0, kHeight);
  e.Layout(w.dc);
  WORD pages = 0;
  e.GetPageCount(&pages);
  RunBesideBare(state, text.size(), [&] {
    for (int p = 0; p < pages; ++p) {
      e.m_nCurPage = p;
      e.m_nScrollY = p * kHeight;
      e.Draw(w.dc);
    }
  });
  state.counters["pages"] = pages;
}

void BM_Draw(benchmark::State& state) { DrawText(state, Article(static_cast<size_t>(state.range(0)) * 1024)); }
void BM_DrawPlain(benchmark::State& state) {
  DrawText(state, PlainArticle(static_cast<size_t>(state.range(0)) * 1024));
}

BENCHMARK(BM_BareFreeType)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout)->Arg(100)->Arg(500)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw)->Arg(100)->Arg(500)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutPlain)->Arg(100)->Arg(500)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlain)->Arg(100)->Arg(500)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

// The console output, plus each run's rate kept by name ("BM_Layout/500");
// with repetitions, the median stands for the size.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("chars/s");
      if (it == r.counters.end()) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      g_rates[name] = it->second.value;
      auto bare = r.counters.find("bare chars/s");
      if (bare != r.counters.end()) g_bareRates[name] = bare->second.value;
      auto ratio = r.counters.find("x bare");
      if (ratio != r.counters.end()) g_ratios[name] = ratio->second.value;
      auto best = r.counters.find("x bare best");
      if (best != r.counters.end()) g_bestRatios[name] = best->second.value;
      auto digest = r.counters.find("digest");
      if (digest != r.counters.end()) g_digests[name] = static_cast<uint32_t>(digest->second.value);
    }
  }
};

// How many times slower than the bare loop layout and drawing are, per size,
// for the article (with its tables) and for the plain article: each against
// the bare loop timed beside it (medians; "best" from the fastest passes of
// both). The bare loop's own case, run apart, is shown for comparison.
void PrintRatios() {
  auto find = [](const std::map<std::string, double>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? 0.0 : it->second;
  };
  for (const char* suffix : {"", "Plain"}) {
    std::printf("\n%-8s %12s %12s %12s %12s %12s %12s %12s %12s %14s\n", *suffix ? "KB plain" : "KB",
                "bare apart", "bare beside", "layout", "layout/bare", "best", "bare beside", "draw", "draw/bare",
                "layout digest");
    for (const char* kb : {"100", "500", "1024"}) {
      const std::string layout = std::string("BM_Layout") + suffix + "/" + kb;
      const std::string draw = std::string("BM_Draw") + suffix + "/" + kb;
      auto digest = g_digests.find(layout);
      std::printf("%-8s %12.4g %12.4g %12.4g %11.1fx %11.1fx %12.4g %12.4g %11.1fx %14.8x\n", kb,
                  find(g_rates, std::string("BM_BareFreeType/") + kb), find(g_bareRates, layout),
                  find(g_rates, layout), find(g_ratios, layout), find(g_bestRatios, layout),
                  find(g_bareRates, draw), find(g_rates, draw),
                  find(g_ratios, draw), digest == g_digests.end() ? 0u : digest->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
