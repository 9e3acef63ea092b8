// The search client on the large benchmark base (qvbasebuild --large):
// Enter on a simple search in world 0 until the document references are
// ready for the panes (analysis, simple, thematic and full-text searches,
// labels, records, sort), beside a replay of the SQLite statements the
// content server runs for the same query (prepared once, the same bound
// values, every row stepped). Each iteration times both, one after the
// other, so that both see the same load of a shared machine; the medians
// are reported, with the client's and server's own work (Enter less the
// statements) per result, for about 500 and 5,000 results. The statements
// are recorded from the server's own search code on a traced connection and
// replayed on a connection of their own (bench/common/QVSqlReplay.h).
//
// Spelling: suggestions for misspelled words from a lexicon of 30,000
// entries (the same base's, completed), beside a plain scan of it (every entry
// compared with the word once); and the viewer's whole call
// (GetSpellSuggestions: the engine loaded by its name, the lexicon file read
// and parsed, the suggestions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../common/QVBenchSearchHost.h"
#include "../common/QVSqlReplay.h"
#include "base/codepage.h"
#include "com/objbase.h"
#include "com/oleauto.h"
#include "CQVContentServer.h"
#include "contentserver/QVContentServerObjects.h"
#include "contentserver/QVFold.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "search/CQVSearchClient.h"
#include "search/QVSpellSuggestions.h"
#include "ssce/QVLexicon.h"
#include "ssce/ssce5232.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

namespace cs = qv::contentserver;

// ---- The world of the benchmarks -------------------------------------------------------------

struct World {
  World() {
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(u"VORNA_MEDICAL"));
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Bases", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "VORNA_MEDICAL", 0, REG_SZ, reinterpret_cast<const BYTE*>(QV_LARGE_BASE),
                   static_cast<DWORD>(std::strlen(QV_LARGE_BASE) + 1));
    RegCloseKey(key);
    CoInitialize(nullptr);
    if (FAILED(qv::contentserver::CreateContentServer(IID_IQVContentServer, reinterpret_cast<void**>(&server))) ||
        FAILED(server->OpenBase(name, 0, 0))) {
      std::fprintf(stderr, "cannot open the large base %s\n", QV_LARGE_BASE);
      std::exit(1);
    }
    SysFreeString(name);
    host.server = server;
    QVSetSearchHost(&host);
    // The engine where the viewer's call finds it by its name.
    const auto engine = prefix.host("C:\\WINDOWS\\system32\\ssce5232.so");
    std::filesystem::create_directories(engine.parent_path());
    std::filesystem::copy_file(QV_SSCE_MODULE, engine, std::filesystem::copy_options::overwrite_existing);
    if (FAILED(traced.Open(QV_LARGE_BASE))) std::exit(1);
  }
  ~World() {
    QVSetSearchHost(nullptr);
    server->CloseBase();
    server->Release();
    CoUninitialize();
  }
  qv::ScopedTestPrefix prefix;
  IQVContentServer* server = nullptr;
  // Above every count: no prompt interrupts the search.
  qv::bench::SearchHost host{100000, 1000, 7};
  cs::CQVBase traced;
};

World& TheWorld() {
  static World world;
  return world;
}

// Windows-1252 queries: about 540 results (a word with an approximate twin,
// "sein", and another) and about 5,000.
const char* const kQueries[] = {"tumeur rein", "vessie"};

void BM_Enter(benchmark::State& state) {
  World& world = TheWorld();
  const char* query = kQueries[state.range(0)];
  size_t recorded = 0;
  const qv::bench::SqlReplay replay(QV_LARGE_BASE, qv::bench::RecordEnterStatements(world.traced, query, &recorded));
  CQVSearchClient client;
  std::vector<double> enter, statements;
  for (auto _ : state) {
    auto t = Clock::now();
    benchmark::DoNotOptimize(replay.Run());
    statements.push_back(Since(t));
    t = Clock::now();
    client.Search(query, CQVSearchClient::kSimple, 0);
    const double ms = Since(t);
    enter.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  const double e = Median(enter), s = Median(statements);
  const double results = static_cast<double>(client.GetResultArray().GetSize());
  state.counters["results"] = results;
  state.counters["statements"] = static_cast<double>(replay.Size());
  state.counters["enter_ms"] = e;
  state.counters["sql_ms"] = s;
  state.counters["own/sql"] = (e - s) / s;
  state.counters["own_us/result"] = 1000.0 * (e - s) / results;
  if (static_cast<size_t>(results) != recorded) {
    std::fprintf(stderr, "%s: client %d, recorded %zu\n", query, static_cast<int>(results), recorded);
    state.SkipWithError("the recorded search does not give the client's result count");
  }
}
BENCHMARK(BM_Enter)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Spelling ---------------------------------------------------------------------------------

const char* const kMisspelled[] = {"vesie", "congenitalle", "hypertrofie", "calcificaton", "inflamation",
                                   "obstructoin", "oesophage", "diabete"};

constexpr size_t kLexiconEntries = 30000;

// The base's lexicon completed to 30,000 entries with made-up words of two
// to five French-looking syllables (the large base's titles and vocabulary
// give fewer), written beside it.
std::string LexiconOf30000() {
  std::ifstream in(QV_LEXICON, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> entries;
  size_t pos = text.find('\n') + 1;
  while (pos < text.size()) {
    const size_t tab = text.find('\t', pos), eol = text.find('\n', pos);
    entries.insert(text.substr(pos, tab - pos));
    pos = eol == std::string::npos ? text.size() : eol + 1;
  }
  static const char* const kSyllables[] = {"ba", "ca", "de", "fi", "go", "lu", "ma", "ne", "po", "ri", "sa",
                                           "te", "vu", "cha", "pr\xE9", "ter", "mon", "gra", "lin", "sou",
                                           "b\xE9", "qu\xE8", "ton", "ar", "ul", "ix", "\x9Cu", "gne", "ph\xE9",
                                           "tre", "bli", "cro", "sta", "vel", "oir", "ain"};
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  while (entries.size() < kLexiconEntries) {
    std::string word;
    const size_t n = 2 + next() % 4;
    for (size_t i = 0; i < n; ++i) word += kSyllables[next() % std::size(kSyllables)];
    if (entries.insert(word).second) text += word + "\t" + std::to_string(1 + next() % 50) + "\n";
  }
  const std::string path = std::string(QV_LEXICON) + ".30000";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_Spelling(benchmark::State& state) {
  World& world = TheWorld();
  (void)world;
  const std::string path = LexiconOf30000();
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  qv::ssce::QVLexicon lexicon;
  if (!lexicon.Read(text, nullptr)) {
    state.SkipWithError("no lexicon");
    return;
  }
  const int16_t session = SSCE_OpenSession();
  SSCE_OpenLex(session, path.c_str(), 0x100000);
  SSCE_SetOption(session, SSCE_OPT_IGNORE_CASE, 1);
  SSCE_SetOption(session, SSCE_OPT_IGNORE_ACCENTS, 1);
  std::vector<double> suggest, scan, whole;
  char buffer[320];
  int16_t scores[5];
  size_t i = 0;
  for (auto _ : state) {
    const char* word = kMisspelled[i++ % std::size(kMisspelled)];
    const size_t n = std::strlen(word);
    auto t = Clock::now();
    size_t same = 0;
    for (size_t e = 0; e < lexicon.Size(); ++e) {
      const std::string_view entry = lexicon.Entry(e);
      same += entry.size() == n && std::memcmp(entry.data(), word, n) == 0;
    }
    benchmark::DoNotOptimize(same);
    scan.push_back(Since(t));
    t = Clock::now();
    benchmark::DoNotOptimize(SSCE_Suggest(session, word, 80, buffer, sizeof buffer, scores, 5));
    const double ms = Since(t);
    suggest.push_back(ms);
    t = Clock::now();
    CStringArray out;
    GetSpellSuggestions(path.c_str(), word, &out);
    whole.push_back(Since(t));
    state.SetIterationTime(ms / 1000.0);
  }
  SSCE_CloseSession(session);
  state.counters["entries"] = static_cast<double>(lexicon.Size());
  state.counters["suggest_us"] = 1000.0 * Median(suggest);
  state.counters["scan_us"] = 1000.0 * Median(scan);
  state.counters["suggest/scan"] = Median(suggest) / Median(scan);
  state.counters["whole_call_us"] = 1000.0 * Median(whole);
}
BENCHMARK(BM_Spelling)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
