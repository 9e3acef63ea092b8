// Lays out and draws a long article made of paragraphs and tables (widths,
// spans, borders, a nested table every few tables) at 100 KB, 500 KB and
// 1 MB in an 800-pixel-wide rectangle, and, as the anchor in the same run,
// lays out a plain article (the same paragraphs, no tables) of the same
// size. Drawing draws the whole article once: the view is as tall as the
// text, so every line and every cell is walked (the device context clips).
// The time per KB of each size is printed at the end: linear growth keeps
// it flat. Runs of small tables, back to back or with a word between them,
// are laid out and drawn at 2,500, 10,000 and 20,000 tables (the time per
// table stays flat when the extent search is linear).
//
// The table article is also timed against the bare FreeType wrap loop
// (bench/common/QVBareLoop.h) over the same bytes, like the other layout
// benchmarks, at 100 KB, 1 MB and 5 MB: a repeated layout, and a fresh
// engine opening the article (made, text set, laid out, first page drawn,
// ended). The layout's digest (lines, tables, cells and their lines) shows
// that a faster version lays out the same.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVBareLoop.h"
#include "../common/QVEngineBenchWorld.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

const char kParagraph[] =
    "Le <B>coeur</B> est un muscle creux qui assure la circulation du sang dans l'organisme. "
    "Il bat environ <I>70 fois</I> par minute au repos.<BR>";

std::string Table(int n) {
  std::string t;
  switch (n % 4) {
    case 0:
      t = "<TABLE BORDER=1 WIDTH=\"90%\"><TR><TD WIDTH=30%>Valeur</TD><TD>Norme</TD><TD>Unit\xE9</TD></TR>";
      for (int r = 0; r < 4; ++r)
        t += "<TR><TD>Fr\xE9quence " + std::to_string(r) + "</TD><TD>60 \xE0 100</TD><TD>bpm</TD></TR>";
      t += "</TABLE>";
      break;
    case 1:
      t = "<TABLE BORDER=2><TR><TD COLSPAN=2>Examens du sang</TD></TR>"
          "<TR><TD ROWSPAN=2>NFS</TD><TD>h\xE9maties, leucocytes, plaquettes</TD></TR>"
          "<TR><TD>vitesse de s\xE9" "dimentation</TD></TR></TABLE>";
      break;
    case 2:
      t = "<TABLE WIDTH=400><TR><TD>Pression art\xE9rielle</TD><TD>"
          "<TABLE BORDER=1><TR><TD>systolique</TD><TD>diastolique</TD></TR>"
          "<TR><TD>120</TD><TD>80</TD></TR></TABLE></TD></TR></TABLE>";
      break;
    default:
      t = "<TABLE BORDER=1><TR><TD>a</TD><TD>b</TD><TD>c</TD><TD>d</TD></TR>"
          "<TR><TD>un texte plus long qui occupe plusieurs lignes dans sa cellule</TD><TD>e</TD><TD>f</TD>"
          "<TD>g</TD></TR></TABLE>";
      break;
  }
  return t;
}

std::string Article(size_t bytes, bool tables) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) {
    text += kParagraph;
    if (tables) text += Table(n);
    else text += kParagraph;
  }
  // Cut after the last complete block.
  size_t end = tables ? text.rfind("</TABLE>", bytes) : text.rfind("<BR>", bytes);
  if (end != std::string::npos) text.resize(end + (tables ? 8 : 4));
  return text;
}

using World = qv::bench::EngineBenchWorld;

World& world() {
  // Never destroyed: the GDI is not called while the process's statics are
  // destroyed (its threads' caches are gone by then).
  static World& w = *new World(kWidth, kHeight, {{"alpha", 0x61, "Symbol", 2}}, {{"ECG", "ECG", "\xE9lectrocardiogramme"}});
  return w;
}

std::map<std::string, double> g_msPerKb;
std::map<std::string, double> g_usPerTable;

void Keep(benchmark::State& state, const char* name, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
  (void)name;
}

void LayoutArticle(benchmark::State& state, bool tables) {
  World& w = world();
  const std::string text = Article(static_cast<size_t>(state.range(0)) * 1024, tables);
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  e.SetRect(0, 0, kWidth, kHeight);
  for (auto _ : state) benchmark::DoNotOptimize(e.Layout(w.dc));
  int cells = 0;
  for (int i = 0; i < e.m_arrTables.GetSize(); ++i) cells += static_cast<QV_TABLE*>(e.m_arrTables[i])->arrCells.GetSize();
  state.counters["tables"] = e.m_arrTables.GetSize();
  state.counters["cells"] = cells;
  Keep(state, tables ? "layout" : "plain", text.size());
}

void BM_PlainLayout(benchmark::State& state) { LayoutArticle(state, false); }
void BM_TablesLayout(benchmark::State& state) { LayoutArticle(state, true); }

void BM_TablesDraw(benchmark::State& state) {
  World& w = world();
  const std::string text = Article(static_cast<size_t>(state.range(0)) * 1024, true);
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  // One view as tall as the text: one Draw walks every line and cell.
  e.SetRect(0, 0, kWidth, 0x3FFFFFFF);
  e.Layout(w.dc);
  for (auto _ : state) benchmark::DoNotOptimize(e.Draw(w.dc));
  WORD lines = 0;
  e.GetLineCount(&lines);
  state.counters["lines"] = lines;
  Keep(state, "draw", text.size());
}

// A digest of where the lines of the engine and of every cell end and lie,
// and of the tables' and cells' rectangles.
uint32_t LayoutDigest(const CQVTextEngine& e) {
  uint32_t digest = 2166136261u;
  auto mix = [&](long v) { digest = (digest ^ static_cast<uint32_t>(v)) * 16777619u; };
  auto mixEngine = [&](const CQVTextEngine& x) {
    for (int i = 0; i < x.m_arrLineEnd.GetSize(); ++i) mix(static_cast<long>(x.m_arrLineEnd[i]));
    for (int i = 0; i < x.m_arrLineRects.GetSize(); ++i) {
      const auto* r = static_cast<const RECT*>(x.m_arrLineRects[i]);
      for (long v : {r->left, r->top, r->right, r->bottom}) mix(v);
    }
    for (int i = 0; i < x.m_arrLineTextHeight.GetSize(); ++i) mix(static_cast<long>(x.m_arrLineTextHeight[i]));
    for (int i = 0; i < x.m_arrLineDescent.GetSize(); ++i) mix(static_cast<long>(x.m_arrLineDescent[i]));
  };
  mixEngine(e);
  for (int t = 0; t < e.m_arrTables.GetSize(); ++t) {
    const auto* tb = static_cast<const QV_TABLE*>(e.m_arrTables[t]);
    for (long v : {tb->rcTable.left, tb->rcTable.top, tb->rcTable.right, tb->rcTable.bottom}) mix(v);
    for (int c = 0; c < tb->arrCells.GetSize(); ++c) {
      const CQVTextEngine* cell = CQVTextEngine::GetTableCell(tb, c);
      if (!cell) continue;
      int l = 0, tp = 0, r = 0, b = 0;
      cell->GetRect(&l, &tp, &r, &b);
      for (long v : {l, tp, r, b}) mix(v);
      mixEngine(*cell);
    }
  }
  return digest;
}

std::map<std::string, double> g_ratios, g_bestRatios;
std::map<std::string, uint32_t> g_digests;

// The table article laid out again and again, beside the bare loop.
void BM_TablesLayoutVsBare(benchmark::State& state) {
  World& w = world();
  const std::string text = Article(static_cast<size_t>(state.range(0)) * 1024, true);
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  e.SetRect(0, 0, kWidth, kHeight);
  // Repeated: the first layout (a fresh engine's, timed by the case below)
  // is not counted.
  e.Layout(w.dc);
  qv::bench::RunBesideBare(state, text.size(), text, [&] { benchmark::DoNotOptimize(e.Layout(w.dc)); });
  state.counters["digest"] = LayoutDigest(e);
}

// A fresh engine opening the table article: made, text set, laid out, the
// first page drawn, ended; beside the bare loop.
void BM_TablesOpenVsBare(benchmark::State& state) {
  World& w = world();
  const std::string text = Article(static_cast<size_t>(state.range(0)) * 1024, true);
  const CString markup(text.data(), static_cast<int>(text.size()));
  uint32_t digest = 0;
  qv::bench::RunBesideBare(state, text.size(), text, [&] {
    CQVTextEngine e(w.dc, FALSE);
    e.SetText(markup);
    e.SetRect(0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(e.Layout(w.dc));
    benchmark::DoNotOptimize(e.Draw(w.dc));
    if (!digest) digest = LayoutDigest(e);
  });
  state.counters["digest"] = digest;
}

// Small tables one after another with nothing between them (each one's
// extent runs on through the tables that follow at once), laid out and
// drawn; the anchor has a word between the tables.
std::string BackToBack(int tables, bool word) {
  std::string text;
  for (int i = 0; i < tables; ++i) {
    text += "<TABLE BORDER=1><TR><TD>a</TD><TD>b</TD></TR></TABLE>";
    if (word) text += "mot";
  }
  return text;
}

void LayOutAndDrawTables(benchmark::State& state, bool word) {
  World& w = world();
  const int tables = static_cast<int>(state.range(0));
  const std::string text = BackToBack(tables, word);
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(text.data(), static_cast<int>(text.size())));
  e.SetRect(0, 0, kWidth, 0x3FFFFFFF);
  for (auto _ : state) {
    benchmark::DoNotOptimize(e.Layout(w.dc));
    benchmark::DoNotOptimize(e.Draw(w.dc));
  }
  state.counters["tables"] = e.m_arrTables.GetSize();
}

void BM_BackToBackTables(benchmark::State& state) { LayOutAndDrawTables(state, false); }
void BM_TablesWithWordsBetween(benchmark::State& state) { LayOutAndDrawTables(state, true); }

BENCHMARK(BM_TablesWithWordsBetween)->Arg(2500)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackToBackTables)->Arg(2500)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLayout)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesLayout)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesDraw)->Arg(100)->Arg(500)->Arg(1024)->Unit(benchmark::kMillisecond);
// At least a few passes at every size: the ratio is that of medians.
BENCHMARK(BM_TablesLayoutVsBare)->Arg(100)->Arg(1024)->Arg(5120)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesOpenVsBare)->Arg(100)->Arg(1024)->Arg(5120)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

class PerKbReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median stands for the size.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const std::string key = r.run_name.function_name + "/" + r.run_name.args;
      if (auto x = r.counters.find("x bare"); x != r.counters.end()) g_ratios[key] = x->second.value;
      if (auto x = r.counters.find("x bare best"); x != r.counters.end()) g_bestRatios[key] = x->second.value;
      if (auto x = r.counters.find("digest"); x != r.counters.end())
        g_digests[key] = static_cast<uint32_t>(x->second.value);
      auto tables = r.counters.find("tables");
      if (r.run_name.function_name.find("Tables") != std::string::npos &&
          r.run_name.function_name.find("Layout") == std::string::npos && tables != r.counters.end() &&
          tables->second.value > 0)
        g_usPerTable[r.run_name.str()] = r.GetAdjustedRealTime() * 1000.0 / tables->second.value;
      auto kb = r.counters.find("KB");
      if (kb == r.counters.end() || kb->second.value <= 0) continue;
      const double ms = r.GetAdjustedRealTime();  // in the run's unit (ms)
      g_msPerKb[r.run_name.str()] = ms / kb->second.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerKbReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per KB of markup (flat = linear growth):\n");
  for (const char* name : {"BM_PlainLayout", "BM_TablesLayout", "BM_TablesDraw"}) {
    std::printf("  %-16s", name);
    for (const char* size : {"100", "500", "1024"}) {
      auto it = g_msPerKb.find(std::string(name) + "/" + size);
      if (it != g_msPerKb.end()) std::printf("  %5s KB: %.4f ms/KB", size, it->second);
    }
    std::printf("\n");
  }
  std::printf("\nTime per table laid out and drawn (flat = linear growth):\n");
  for (const char* name : {"BM_TablesWithWordsBetween", "BM_BackToBackTables"}) {
    std::printf("  %-26s", name);
    for (const char* count : {"2500", "10000", "20000"}) {
      auto it = g_usPerTable.find(std::string(name) + "/" + count);
      if (it != g_usPerTable.end()) std::printf("  %5s: %7.2f us", count, it->second);
    }
    std::printf("\n");
  }
  for (const char* size : {"100", "500", "1024"}) {
    auto t = g_msPerKb.find(std::string("BM_TablesLayout/") + size);
    auto p = g_msPerKb.find(std::string("BM_PlainLayout/") + size);
    if (t != g_msPerKb.end() && p != g_msPerKb.end() && p->second > 0)
      std::printf("  tables layout / plain layout at %s KB: %.2f\n", size, t->second / p->second);
  }
  std::printf("\nTable article against the bare loop (median of per-pass times; best: fastest passes):\n");
  std::printf("  %-8s %12s %8s %14s %12s %8s %14s\n", "KB", "layout/bare", "best", "layout digest", "open/bare",
              "best", "open digest");
  for (const char* size : {"100", "1024", "5120"}) {
    auto get = [](const std::map<std::string, double>& m, const std::string& k) {
      auto it = m.find(k);
      return it == m.end() ? 0.0 : it->second;
    };
    auto digest = [](const std::string& k) {
      auto it = g_digests.find(k);
      return it == g_digests.end() ? 0u : it->second;
    };
    const std::string layout = std::string("BM_TablesLayoutVsBare/") + size;
    const std::string open = std::string("BM_TablesOpenVsBare/") + size;
    std::printf("  %-8s %11.1fx %7.1fx %14.8x %11.1fx %7.1fx %14.8x\n", size, get(g_ratios, layout),
                get(g_bestRatios, layout), digest(layout), get(g_ratios, open), get(g_bestRatios, open), digest(open));
  }
  benchmark::Shutdown();
  return 0;
}
