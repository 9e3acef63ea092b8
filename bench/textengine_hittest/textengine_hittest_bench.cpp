// Hit testing across a whole article (the markup corpus repeated to 100 KB,
// 500 KB and 1 MB) laid out in an 800-pixel-wide rectangle: the view is
// scrolled to every line in turn and the middle of the line is hit, so one
// iteration asks as many questions as the article has lines. The anchor is
// the layout of the same article in the same run; both should grow
// linearly with the article's size (a hit must not replay the text from
// its start). Also: the position of every 64th character located.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../common/QVEngineBenchWorld.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

std::string Article(size_t bytes) { return qv::bench::CorpusArticle(bytes); }

using World = qv::bench::EngineBenchWorld;

World& world() {
  // Never destroyed: the GDI is not called while the process's statics are
  // destroyed (its threads' caches are gone by then).
  static World& w = *new World(kWidth, kHeight, qv::bench::kCorpusEntities, qv::bench::kCorpusAbbrevs);
  return w;
}

std::unique_ptr<CQVTextEngine> LaidOut(const std::string& text) {
  World& w = world();
  auto e = std::make_unique<CQVTextEngine>(w.dc, FALSE);
  e->SetText(CString(text.data(), static_cast<int>(text.size())));
  e->SetRect(0, 0, kWidth, kHeight);
  e->Layout(w.dc);
  return e;
}

void Rates(benchmark::State& state, size_t chars, int questions) {
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(chars) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["questions"] = questions;
  state.counters["ns/question"] = benchmark::Counter(
      static_cast<double>(questions) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Layout(benchmark::State& state) {
  World& w = world();
  std::string text = Article(static_cast<size_t>(state.range(0)) * 1024);
  auto e = LaidOut(text);
  for (auto _ : state) benchmark::DoNotOptimize(e->Layout(w.dc));
  WORD lines = 0;
  e->GetLineCount(&lines);
  Rates(state, text.size(), lines);
}

void BM_HitTestEveryLine(benchmark::State& state) {
  World& w = world();
  std::string text = Article(static_cast<size_t>(state.range(0)) * 1024);
  auto e = LaidOut(text);
  const int n = e->m_arrLineRects.GetSize();
  long found = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const RECT& rc = *static_cast<RECT*>(e->m_arrLineRects[i]);
      e->m_nScrollY = rc.top;
      int pos = -1;
      e->HitTest(w.dc, rc.left + (rc.right - rc.left) / 2, 1, &pos, 1);
      found += pos >= 0;
    }
  }
  e->m_nScrollY = 0;
  benchmark::DoNotOptimize(found);
  Rates(state, text.size(), n);
}

void BM_LocateEvery64th(benchmark::State& state) {
  World& w = world();
  std::string text = Article(static_cast<size_t>(state.range(0)) * 1024);
  auto e = LaidOut(text);
  const int len = static_cast<int>(text.size());
  for (auto _ : state) {
    for (int p = 0; p < len; p += 64) {
      int x = 0, y = 0, line = 0;
      e->LocatePosition(w.dc, &x, &y, &line, p, 0);
      benchmark::DoNotOptimize(x);
    }
  }
  Rates(state, text.size(), len / 64);
}

BENCHMARK(BM_Layout)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestEveryLine)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateEvery64th)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
