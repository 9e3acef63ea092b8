// The content server over a large generated base (30 000 documents and the
// sample's): each search kind through IQVContentServer (analysis, search,
// result set) beside the SQLite statements the same search runs, recorded
// once and replayed on a connection of their own; then full-text searches of
// words of growing frequency, whose time per hit must stay flat.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CQVContentServer.h"
#include "CQVResultSet.h"
#include "QVBase.h"
#include "QVBenchReport.h"
#include "QVQuery.h"
#include "QVSearch.h"
#include "QVSqlReplay.h"
#include "base/codepage.h"
#include "com/comptr.h"
#include "com/oleauto.h"
#include "contentserver/QVContentServerObjects.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"

namespace {

namespace cs = qv::contentserver;
using qv::com::ComPtr;

// Chooses the server method in ServerSearch and the matching direct search in RecordStatements;
// the two switches have to stay in step, or a ratio would compare different work.
enum class Kind { Simple, Thematic, FullText, Analysed, Keyword };

struct Case {
  // Appended to "BM_Server/" and "BM_Raw/", so that the two runs of a case can be paired again
  // when the ratios are printed.
  const char* name;
  Kind kind;
  const char* query;  // Windows-1252
  // ServerSearch passes it on except for Analysed, which gets 0; RecordStatements leaves it out
  // for Keyword as well.
  LONG flags;
};

// The searches measured, world 0 unless said.
const Case kCases[] = {
    {"Simple/coeur", Kind::Simple, "c\x9Cur", 1},
    {"Simple/inflammation_du_foie", Kind::Simple, "inflammation du foie", 1},
    {"Simple/alzeimer", Kind::Simple, "alzeimer", 1},
    {"Thematic/coeur", Kind::Thematic, "c\x9Cur", 1},
    {"FullText/coeur", Kind::FullText, "c\x9Cur", 1},
    {"FullText/maladie", Kind::FullText, "maladie", 0},
    {"Analysed/france", Kind::Analysed, "France", 0},
    {"Keyword/paludisme", Kind::Keyword, "paludisme", 64},
};

struct Bstr {
  BSTR b = nullptr;
  explicit Bstr(std::string_view cp1252) {
    const std::u16string w = qv::cp1252_to_utf16(cp1252);
    // The length is given explicitly, in 16-bit units, rather than found from a terminator.
    b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
  }
  ~Bstr() { SysFreeString(b); }
};

// The prefix, the server over the large base, and a base of our own whose
// statements are traced.
struct World {
  // Declared first, so it exists before the constructor writes the registry and is destroyed after
  // the server and the traced base.
  qv::ScopedTestPrefix prefix;
  ComPtr<IQVContentServer> server;
  cs::CQVBase traced;
  World() {
    COXRegistry reg;
    reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Bases");
    // OpenBase below is given this same name, while the traced base opens the file by its path.
    reg.SetStringValue("VORNA_LARGE", QV_LARGE_BASE);
    cs::CreateContentServer(IID_IQVContentServer, server.put_void());
    Bstr name("VORNA_LARGE");
    if (!server || FAILED(server->OpenBase(name.b, 0, 0))) {
      std::fprintf(stderr, "contentserver_bench: cannot open %s\n", QV_LARGE_BASE);
      std::exit(1);
    }
    if (FAILED(traced.Open(QV_LARGE_BASE))) std::exit(1);
  }
};

World& world() {
  static World w;
  return w;
}

// One search through the interface, as the viewer runs it; the set's count.
LONG ServerSearch(const Case& c) {
  IQVContentServer* s = world().server.get();
  Bstr q(c.query);
  // Filled by AnalyseQuery and freed below in every pass, so the measured time includes the
  // analysis and these strings. The searches take the fifth form, f[4], ahead of f[2] and f[3].
  BSTR f[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  s->AnalyseQuery(q.b, &f[0], &f[1], &f[2], &f[3], &f[4]);
  ComPtr<IQVResultSet> set;
  switch (c.kind) {
    case Kind::Simple:
    case Kind::Keyword:
      s->Search(f[0], f[1], f[4], f[2], f[3], c.flags, set.put());
      break;
    case Kind::Thematic:
      s->SearchThematic(f[0], f[1], f[4], f[2], f[3], c.flags, set.put());
      break;
    case Kind::FullText:
      // Full text repeats the second form where the other searches take the fifth;
      // RecordStatements makes the same choice between form2 and form5.
      s->SearchFullText(f[0], f[1], f[1], f[2], f[3], c.flags, set.put());
      break;
    case Kind::Analysed:
      s->SearchAnalysed(f[0], f[1], f[4], f[2], f[3], 0, set.put());
      break;
  }
  for (BSTR b : f) SysFreeString(b);
  LONG n = 0;
  if (set) set->GetCount(&n);
  return n;
}

// The statements (with their values) one search runs, in order.
std::vector<std::string> RecordStatements(const Case& c) {
  // Attached before the search and detached when it goes out of scope, so the list holds what ran
  // on the traced connection during this one search.
  qv::bench::StatementTrace trace(world().traced.Db());
  const cs::QVForms f = cs::AnalyseQueryText(qv::cp1252_to_utf16(c.query));
  const cs::QVQuery query = cs::MakeQuery(f.form1, c.kind == Kind::FullText ? f.form2 : f.form5, f.form3, f.form4);
  cs::CQVResultSet* set = cs::CQVResultSet::Create();
  const cs::QVSearcher searcher(world().traced, cs::kResultCap);
  switch (c.kind) {
    case Kind::Simple: searcher.Simple(query, static_cast<uint32_t>(c.flags), false, *set); break;
    // A keyword search is the simple one with its third argument true, and 0 in place of the
    // case's flags.
    case Kind::Keyword: searcher.Simple(query, 0, true, *set); break;
    case Kind::Thematic: searcher.Thematic(query, static_cast<uint32_t>(c.flags), *set); break;
    case Kind::FullText: searcher.FullText(query, static_cast<uint32_t>(c.flags), *set); break;
    // The flag is set here, 1u << 2 = 4, although the case itself carries 0.
    case Kind::Analysed: searcher.Simple(query, 1u << 2, false, *set); break;
  }
  set->Release();
  // A member is not moved implicitly on return; without std::move the whole vector would be
  // copied.
  return std::move(trace.statements);
}

void BM_Server(benchmark::State& state, const Case* c) {
  LONG hits = 0;
  // Overwritten rather than added up, so the counter shows the hits of one search.
  for (auto _ : state) hits = ServerSearch(*c);
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_Raw(benchmark::State& state, const Case* c) {
  // Recording and preparing are done before the loop, so the time covers only stepping through the
  // statements and reading their columns.
  const qv::bench::SqlReplay replay(QV_LARGE_BASE, RecordStatements(*c));
  int64_t rows = 0;
  for (auto _ : state) rows = replay.Run();
  // Counts the statements that could be prepared; SqlReplay drops the others.
  state.counters["statements"] = static_cast<double>(replay.Size());
  state.counters["rows"] = static_cast<double>(rows);
}

// The labels of a full-text set of about 4 000 items, beside the lookups.
void BM_Server_Labels(benchmark::State& state) {
  IQVContentServer* s = world().server.get();
  Bstr q("maladie"), none("");
  ComPtr<IQVResultSet> set;
  // Searched once, outside the loop: only the label call and the freeing of its string are timed.
  s->SearchFullText(q.b, q.b, q.b, none.b, q.b, 1, set.put());
  LONG n = 0;
  set->GetCount(&n);
  for (auto _ : state) {
    BSTR labels = nullptr;
    s->GetLabels(set.get(), &labels);
    SysFreeString(labels);
  }
  state.counters["items"] = static_cast<double>(n);
}

void BM_Raw_Labels(benchmark::State& state) {
  cs::CQVBase& base = world().traced;
  cs::CQVResultSet* set = cs::CQVResultSet::Create();
  // The forms are written out by hand, without the query analysis.
  const cs::QVQuery query = cs::MakeQuery(u"maladie", u"maladie/", u"", u"maladie");
  cs::QVSearcher(base, cs::kResultCap).FullText(query, 1, *set);
  std::vector<std::string> sql;
  // One statement per item with the id in its text, so 4 000 items make 4 000 prepared statements,
  // each run once per pass.
  for (const auto& item : set->Items()) sql.push_back("SELECT id, type, idarticle, idl, worlds, ord, title, label FROM doc WHERE id = " + std::to_string(item.row));
  set->Release();
  const qv::bench::SqlReplay replay(QV_LARGE_BASE, sql);
  for (auto _ : state) benchmark::DoNotOptimize(replay.Run());
  state.counters["items"] = static_cast<double>(sql.size());
}

// Full-text searches from rare to common words (the last ones reach the
// cap): the time per hit stays flat.
const char* const kGrowth[] = {"ectopie foie", "ectopie", "hypertrophie", "greffe", "cellule", "maladie"};

void BM_FullTextGrowth(benchmark::State& state) {
  const Case c{"growth", Kind::FullText, kGrowth[state.range(0)], 0};
  LONG hits = 0;
  // Runs the same path as BM_Server, so analysis and result set count towards the time per hit.
  for (auto _ : state) hits = ServerSearch(c);
  state.SetLabel(kGrowth[state.range(0)]);
  state.counters["hits"] = static_cast<double>(hits);
  // The rate is hits times iterations over time, and inverting it gives seconds per hit: 1 000
  // iterations of 4 000 hits in 2 s make 2 / 4 000 000 = 0.5 microseconds.
  state.counters["per_hit"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register() {
  // By reference, because the address of each case is handed to the benchmarks, which run after
  // this loop has ended; a copy would be gone by then.
  for (const Case& c : kCases) {
    // Both halves of a pair need the same unit, since the reporter divides times that are already
    // converted to it.
    benchmark::RegisterBenchmark((std::string("BM_Server/") + c.name).c_str(), BM_Server, &c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_Raw/") + c.name).c_str(), BM_Raw, &c)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_Server/Labels", BM_Server_Labels)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Raw/Labels", BM_Raw_Labels)->Unit(benchmark::kMicrosecond);
  // The range includes its upper end, hence the - 1: six entries give the arguments 0 to 5.
  benchmark::RegisterBenchmark("BM_FullTextGrowth", BM_FullTextGrowth)
      ->DenseRange(0, static_cast<int>(std::size(kGrowth)) - 1)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Builds the shared world before anything runs, so opening the bases falls into no benchmark's
  // time and a failure ends the program at once.
  world();
  Register();
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nServer / raw SQLite statements (goal: under 1.5x):\n");
  // Has to follow the run, which fills the reporter's times; a pair with a half that did not run
  // prints nothing.
  for (const Case& c : kCases)
    reporter.PrintRatio((std::string("BM_Server/") + c.name).c_str(), (std::string("BM_Raw/") + c.name).c_str(), 40, 36);
  reporter.PrintRatio("BM_Server/Labels", "BM_Raw/Labels", 40, 36);
  benchmark::Shutdown();
  return 0;
}
