// The plan tree: loading a plan file (the figures plan, about 400 entries,
// and generated plans of 1,000 to 100,000 entries), its first paint, and a
// branch of 300 children inserted, each beside its baseline measured in the
// same iteration:
//   - Load/<n>: CQVTree::LoadPlanFile, beside reading the file's bytes
//     (open, size, one read into a new buffer, close). The load reads the
//     file too: "share" is (load - read) / read, the tree's own part.
//   - LoadAndPaint/<n>: the load and the first paint of a 250 x 700 tree
//     with the sample skin and the text-drawing component, beside the read.
//   - FirstPaint/<n>: that first paint alone (the load untimed), beside the
//     read: the same at every size once the rows are full (1,000 entries
//     and up; the 400-entry plan shows 16 lines and no scroll bar).
//   - Repaint/400: a paint of the loaded figures plan alone (information).
//   - Branch300: opening a branch of 300 children as the results panel does
//     (BeginInsert, 300 InsertChild, EndInsert, SetLoaded, SelectItem,
//     EnsureVisible, then the paint), beside making the children list the
//     content server's one query would give (300 titles and keys).
//   - BranchServer: the thematic plan's largest branch of the sample base
//     (THEGP_CARDIO) opened as the results panel opens it, through the
//     search client and the content server (the query, the labels, the
//     records, the insertion and the paint), beside the one server query it
//     makes (GetTreeChildren).
// Medians of the paired timings are reported; "ns/entry" shows whether the
// load stays linear in entries, "us/row" what a painted row costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVBenchSearchHost.h"
#include "../common/QVSampleBench.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "navcontrols/CQVSkinTree.h"
#include "navcontrols/QVResultRecords.h"
#include "scroll/CQVScrollBar.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kData[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";
const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kComponent[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVText.dll";
const char kServer[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVContentServer.dll";

using qv::bench::Median;
using qv::bench::Pump;
using qv::bench::Seconds;

// A plan of n entries shaped like the figures plan: chapters of five
// sections of four figures, keys of the figures' form, accented labels.
std::string MakePlan(int n) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  std::string chapter, section;
  char key[64], label[128];
  for (int i = 0; i < n; ++i) {
    std::string parent;
    if (i % 25 == 0) {
      std::snprintf(key, sizeof key, "*CHAP%d", i / 25);
      std::snprintf(label, sizeof label, "Chapitre %d : démographie médicale et dépenses de santé", i / 25 + 1);
      chapter = key;
      section.clear();
    } else if (i % 5 == 0) {
      std::snprintf(key, sizeof key, "SECT%d", i);
      std::snprintf(label, sizeof label, "Section %d : évolution régionale", i);
      section = key;
      parent = chapter;
    } else {
      std::snprintf(key, sizeof key, "CHIFFRES@1@%d", i);
      std::snprintf(label, sizeof label, "Figure %d : mortalité cardio-vasculaire par âge et par sexe", i);
      parent = section.empty() ? chapter : section;
    }
    for (const std::string& s : {std::string(key), std::string(label), parent}) {
      bytes += s;
      bytes.push_back('\0');
    }
  }
  return bytes;
}

std::string PlanPath(int n) { return std::string(kData) + "PLAN" + std::to_string(n) + ".PLA"; }

// The bytes of a file, read the plain way.
size_t ReadBytes(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  std::vector<char> buffer(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
  CloseHandle(h);
  benchmark::DoNotOptimize(buffer.data());
  return got;
}

// The sample installation's registry, skins, text-drawing component, content
// server and base, the plans, a parent window and the tree in it.
struct Scene {
  qv::ScopedTestPrefix prefix;
  std::unique_ptr<CQVSkin> skin;
  CFont font;
  CWnd parent;
  std::unique_ptr<CQVSkinTree> tree;
  qv::com::ComPtr<IQVContentServer> server;
  // The sample base's type ids.
  qv::bench::SearchHost host{500, 1000, 7};
  std::unique_ptr<CQVSearchClient> client;
  bool com = false;
  bool ok = false;

  Scene() {
    const fs::path sample = fs::path(QV_BUILD_DIR) / "sample";
    if (!qv::bench::CopySample(prefix, sample,
                               {std::string(kComponent), std::string(kServer),
                                std::string(kData) + "VORNA_MEDICAL.qvdb", std::string(kData) + "CODETHEGP_THEGP.PLA",
                                std::string(kGui) + "skins"}))
      return;
    for (int n : {400, 1000, 10000, 100000}) prefix.write(PlanPath(n), MakePlan(n));
    if (!RegisterCommonMessages()) return;
    com = SUCCEEDED(CoInitialize(nullptr));
    skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
    font.CreateFont(-12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 4, 18, "News Gothic MT");
    if (!parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 760, nullptr, nullptr)) return;
    tree = std::make_unique<CQVSkinTree>(TRUE);
    tree->m_nTipDelay = 5;
    tree->SetFrame(TRUE);
    tree->SetFont(&font);
    tree->CreateTextObject();
    if (!tree->Create(nullptr, "Arbre", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 700), &parent, 145)) return;
    tree->SetSkin(skin.get());
    tree->SetWorld(3);
    Pump();
    ok = tree->HasTextObject();
    if (!ok) std::fprintf(stderr, "the text-drawing component could not be made\n");
    BSTR name = CString("VORNA_MEDICAL").AllocSysString();
    const bool opened = SUCCEEDED(CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer,
                                                   server.put_void())) &&
                        SUCCEEDED(server->OpenBase(name, 0, 0));
    SysFreeString(name);
    if (!opened) {
      std::fprintf(stderr, "the content server could not open the sample base\n");
      ok = false;
      return;
    }
    host.server = server.get();
    QVSetSearchHost(&host);
    client = std::make_unique<CQVSearchClient>();
  }
  ~Scene() {
    client.reset();
    QVSetSearchHost(nullptr);
    if (server) server->CloseBase();
    server.reset();
    tree.reset();
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    Pump();
    if (com) CoUninitialize();
  }
};

std::unique_ptr<Scene> g_scene;

Scene* SceneFor(benchmark::State& state) {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  if (g_scene->ok) return g_scene.get();
  state.SkipWithError("scene not made");
  return nullptr;
}

void Paint(CQVTree& tree) { ::RedrawWindow(tree.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Runs work beside the baseline, each iteration, after the untimed
// prepare; work's time is the benchmark's. Counters: both medians and the
// share of the tree.
template <class Prepare, class Baseline, class Work>
void RunBeside(benchmark::State& state, int entries, Prepare&& prepare, Baseline&& baseline, Work&& work) {
  std::vector<double> own, base;
  for (auto _ : state) {
    prepare();
    const auto t0 = Clock::now();
    baseline();
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
  }
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["baseline us"] = b * 1e6;
  state.counters["x baseline"] = b > 0 ? o / b : 0;
  state.counters["share x baseline"] = b > 0 ? (o - b) / b : 0;
  if (entries > 0) {
    state.counters["ns/entry"] = o * 1e9 / entries;
    state.counters["share ns/entry"] = (o - b) * 1e9 / entries;
  }
}

void BM_Load(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const int n = static_cast<int>(state.range(0));
  const std::string path = PlanPath(n);
  RunBeside(
      state, n, [] {}, [&] { ReadBytes(path); },
      [&] {
        if (!s->tree->LoadPlanFile(path.c_str())) state.SkipWithError("no plan");
      });
  state.counters["items"] = s->tree->GetItemCount();
  s->tree->DeleteAllItems();
  Pump();
}

void BM_LoadAndPaint(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const int n = static_cast<int>(state.range(0));
  const std::string path = PlanPath(n);
  RunBeside(
      state, n, [] {}, [&] { ReadBytes(path); },
      [&] {
        s->tree->LoadPlanFile(path.c_str());
        Paint(*s->tree);
      });
  state.counters["rows"] = s->tree->GetRowCount();
  s->tree->DeleteAllItems();
  Pump();
}

// The first paint alone of a plan just loaded (the load untimed), beside
// the read: it should cost the rows it shows, whatever the plan's size.
void BM_FirstPaint(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const int n = static_cast<int>(state.range(0));
  const std::string path = PlanPath(n);
  RunBeside(
      state, 0, [&] { s->tree->LoadPlanFile(path.c_str()); }, [&] { ReadBytes(path); },
      [&] { Paint(*s->tree); });
  const int rows = s->tree->GetRowCount();
  state.counters["rows"] = rows;
  if (rows > 0) state.counters["us/row"] = state.counters["own us"] / rows;
  CQVScrollBar* bar = s->tree->GetScrollBar();
  state.counters["bar shown"] = bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
  s->tree->DeleteAllItems();
  Pump();
}

// A repaint of the loaded tree alone (for information).
void BM_Repaint(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  s->tree->LoadPlanFile(PlanPath(static_cast<int>(state.range(0))).c_str());
  Paint(*s->tree);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Paint(*s->tree);
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
  CQVScrollBar* bar = s->tree->GetScrollBar();
  state.counters["bar shown"] = bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
  s->tree->DeleteAllItems();
  Pump();
}

// Children as one server query gives them: titles and keys "ID" + IDL.
std::vector<std::pair<CString, CString>> MakeChildren(int n) {
  std::vector<std::pair<CString, CString>> children;
  children.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CString title, key;
    title.Format("Infarctus du myocarde : prise en charge n° %d", i);
    key.Format("ID%d", 100000 + i);
    children.emplace_back(title, key);
  }
  return children;
}

void BM_Branch300(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  constexpr int kChildren = 300;
  const std::string path = PlanPath(400);
  CQVSkinTree& tree = *s->tree;
  std::vector<double> own, base;
  for (auto _ : state) {
    // Untimed: the plan as the reader left it before opening the branch.
    tree.LoadPlanFile(path.c_str());
    Paint(tree);
    const int node = tree.FindItemByKey("CHIFFRES@1@7", TRUE);  // a leaf of the first section
    const auto t0 = Clock::now();
    const auto children = MakeChildren(kChildren);
    const auto t1 = Clock::now();
    tree.BeginInsert(kChildren, node, TRUE);
    for (const auto& child : children) tree.InsertChild(child.first, -1, -1, 0, child.second);
    tree.EndInsert();
    tree.SetLoaded(node, TRUE);
    tree.SelectItem(node);
    tree.EnsureVisible(node);
    Paint(tree);
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
    if (tree.GetItemCount() != 400 + kChildren || !tree.IsItemExpanded(node)) state.SkipWithError("not inserted");
  }
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["baseline us"] = b * 1e6;
  state.counters["x baseline"] = b > 0 ? o / b : 0;
  tree.DeleteAllItems();
  Pump();
}

void BM_BranchServer(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const std::string path = std::string(kData) + "CODETHEGP_THEGP.PLA";
  const CString key = "THEGP_CARDIO";
  CQVSkinTree& tree = *s->tree;
  CQVDocRefArray refs;
  std::vector<double> own, base;
  int children = 0;
  for (auto _ : state) {
    // Untimed: the plan as the reader left it, the branch closed.
    tree.LoadPlanFile(path.c_str());
    Paint(tree);
    const int node = tree.FindItemByKey(key, TRUE);
    const int before = tree.GetItemCount();
    const auto t0 = Clock::now();
    {
      BSTR kind = CString(QV_KIND_TREE).AllocSysString();
      BSTR name = key.AllocSysString();
      IQVResultSet* set = nullptr;
      s->server->GetTreeChildren(kind, name, &set);
      if (set) set->Release();
      SysFreeString(kind);
      SysFreeString(name);
    }
    const auto t1 = Clock::now();
    // As the results panel opens a branch.
    int n = 0;
    if (node > 0 && s->client->GetBranchChildren(key, refs, &n) && n > 0) {
      tree.BeginInsert(n, node, TRUE);
      CString childKey;
      for (INT_PTR i = 0; i < n; ++i) {
        auto* record = static_cast<CQVDocRef*>(refs[i]);
        childKey.Format("ID%ld", static_cast<long>(record->m_nIDL));
        tree.InsertChild(record->m_strTitle, -1, -1, reinterpret_cast<DWORD_PTR>(record), childKey);
      }
      tree.EndInsert();
      tree.SetLoaded(node, TRUE);
      tree.SelectItem(node);
      tree.EnsureVisible(node);
    }
    Paint(tree);
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
    children = tree.GetItemCount() - before;
    tree.DeleteAllItems();
    QVDeleteRecords(refs);
    if (n < 200 || children != n) {
      state.SkipWithError("the branch was not opened");
      break;
    }
  }
  const double o = Median(own), b = Median(base);
  state.counters["children"] = children;
  state.counters["own us"] = o * 1e6;
  state.counters["query us"] = b * 1e6;
  state.counters["x query"] = b > 0 ? o / b : 0;
  Pump();
}

BENCHMARK(BM_Load)->Arg(400)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndPaint)->Arg(400)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPaint)->Arg(400)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Branch300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BranchServer)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_scene.reset();
  benchmark::Shutdown();
  return 0;
}
