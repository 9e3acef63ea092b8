// The results panel: from the search client's records to the grouped list
// painted, for 500 and 5,000 results, each iteration beside its baseline
// measured in the same iteration: sorting the same titles with the French
// collation (_strcoll), as the search client's sort of a result set does.
//   - ShowResults/<n>: CQVResultView::ShowResults of n records spread over
//     the seven bands and their sub-bands (scores, news, homonyms, full
//     text), the list, its group buttons and the panel painted.
// Medians of the paired timings are reported; "ns/result" shows whether the
// filling stays linear in results.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVSampleBench.h"
#include "base/crt.h"
#include "com/objbase.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinApp.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/QVResultRecords.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "resource/resource.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kData[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";
const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kRes[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\RES\\";
const char kComponent[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVText.dll";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

using qv::bench::Median;
using qv::bench::Pump;
using qv::bench::Seconds;

LONG TypeId(int index) { return 1000 + 7 * index; }

// The main frame as the panes' hosts.
class Frame : public CFrameWnd, public IQVSearchHost, public IQVPanesHost {
 public:
  IQVContentServer* GetContentServer() override { return nullptr; }
  LONG GetTypeId(int index) override { return index >= 0 && index < QV_DOCTYPE_COUNT ? TypeId(index) : 0; }
  void SetStatusCode(UINT) override {}
  int GetMaxResults() override { return 500; }
  BOOL IsDebug() override { return FALSE; }
  int GetCurrentWorld() override { return 0; }
  CString CorrectSpelling(const CString& query, const CString&) override { return query; }
  BOOL IsSearchCancelled() override { return FALSE; }
  void SetSearchCancelled(BOOL) override {}
  void SetQueryText(const CString& text) override { panes.SetQueryText(text); }
  void SetResultsGrouped(BOOL grouped) override { panes.GetResultsList()->SetGrouped(grouped); }
  void PlayHomeMovie(const CString&) override {}
  CQVSkin* GetSkin() override { return skin.get(); }
  CQVSearchClient* GetSearchClient() override { return nullptr; }
  void SetPendingDocument(const CString&, const CString&) override {}
  CString GetSearchText() override { return CString(); }
  IQVViewerAutomation* GetViewerAutomation() override { return nullptr; }
  CString GetDataPath() override { return kData; }
  CString GetGuiPath() override { return kGui; }

  std::unique_ptr<CQVSkin> skin;
  CWnd left, right;
  CQVNavPanes panes;

 protected:
  void PostNcDestroy() override {}
};

struct Scene {
  qv::ScopedTestPrefix prefix;
  std::unique_ptr<Frame> frame;
  // The main frame's title band holds a text engine for the whole run, so
  // the engines' shared tables (tag catalogues) stay loaded between
  // searches: so does this one.
  std::unique_ptr<CQVTextEngine> titleEngine;
  HMODULE resources = nullptr;
  bool com = false;
  bool ok = false;

  Scene() {
    const fs::path sample = fs::path(QV_BUILD_DIR) / "sample";
    if (!qv::bench::CopySample(prefix, sample,
                               {std::string(kComponent),
                                std::string(kGui) + "skins",
                                std::string(kRes) + "QVExplorerVorna2_Res040c.so",
                                std::string(kSharedData) + "Tag.Cat",
                                std::string(kSharedData) + "TagDalvignne.Cat"}))
      return;
    if (!RegisterCommonMessages()) return;
    resources = LoadLibraryA((std::string(kRes) + "QVExplorerVorna2_Res040c.dll").c_str());
    if (!resources) return;
    AfxSetResourceHandle(resources);
    com = SUCCEEDED(CoInitialize(nullptr));
    titleEngine = std::make_unique<CQVTextEngine>(nullptr, FALSE);
    frame = std::make_unique<Frame>();
    frame->skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
    if (!frame->Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 600, 760))) return;
    if (!frame->left.Create(nullptr, "left", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 250, 700),
                            frame.get(), 1) ||
        !frame->right.Create(nullptr, "right", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(300, 0, 530, 700),
                             frame.get(), 2))
      return;
    QVSetSearchHost(frame.get());
    QVSetPanesHost(frame.get());
    if (!frame->panes.CreatePanels(&frame->left, &frame->right)) return;
    frame->panes.SetSkin(frame->skin.get());
    frame->panes.GetResultView()->MoveWindow(CRect(0, 0, 250, 700));
    frame->panes.GetMapDocView()->MoveWindow(CRect(0, 0, 230, 700));
    frame->panes.SetQueryText("c\x9C" "ur");
    Pump();
    ok = true;
  }
  ~Scene() {
    if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
    Pump();
    frame.reset();
    titleEngine.reset();
    QVSetSearchHost(nullptr);
    QVSetPanesHost(nullptr);
    AfxSetResourceHandle(nullptr);
    if (resources) FreeLibrary(resources);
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

// n records as a common word's search gives them: titles of the base's
// kind (the headword in bold), spread over the bands, sub-bands, homonym
// page and full-text hits, with scores; types of every class.
void MakeRecords(int n, CQVDocRefArray& out) {
  static const char* const kTitles[] = {"Cœur", "Anatomie du cœur", "Échographie du cœur", "Jacques Cœur",
                                        "Un cœur simple", "Cœur d'Alene", "Chirurgie cardiaque", "Chœur"};
  static const int kTypes[] = {11, 10, 15, 13, 14, 4, 48, 22};
  static const LONG kFlags[] = {0xFF0000, 0x1F0000, 0x30002, 0x10100, 0x10080, 0x10800, 0x10C00, 0x10103, 0x40};
  out.SetSize(0, n);
  for (int i = 0; i < n; ++i) {
    auto* r = new CQVDocRef;
    r->m_strTitle.Format("<B>%s</B> (%d)", kTitles[i % 8], i);
    r->m_strLabel = kTitles[i % 8];
    r->m_nIDL = r->m_nIdArticle = 1000 + i;
    r->m_nBase = TypeId(kTypes[(i / 3) % 8]);
    r->m_nFlags = kFlags[(i * 7) % 9];
    out.Add(r);
  }
}

void BM_ShowResults(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const int n = static_cast<int>(state.range(0));
  CQVNavPanes& panes = s->frame->panes;
  std::vector<double> own, base;
  CQVDocRefArray records;
  for (auto _ : state) {
    // Untimed: the search client's records and the list of the last search
    // cleared, as the next search finds them.
    QVDeleteRecords(records);
    panes.ClearResults();
    panes.GetResultsList()->SetGrouped(TRUE);
    Pump();
    MakeRecords(n, records);
    std::vector<CString> titles;
    titles.reserve(static_cast<size_t>(n));
    for (INT_PTR i = 0; i < records.GetSize(); ++i) titles.push_back(static_cast<CQVDocRef*>(records[i])->m_strTitle);

    const auto t0 = Clock::now();
    std::sort(titles.begin(), titles.end(), [](const CString& a, const CString& b) { return _strcoll(a, b) < 0; });
    benchmark::DoNotOptimize(titles.data());
    const auto t1 = Clock::now();
    panes.ShowResults(records);
    Pump();
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
    if (panes.GetResultView()->GetButtonCount() != 7) state.SkipWithError("not every band shown");
  }
  QVDeleteRecords(records);
  panes.ClearResults();
  Pump();
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["sort us"] = b * 1e6;
  state.counters["x sort"] = b > 0 ? o / b : 0;
  state.counters["ns/result"] = o * 1e9 / n;
}

BENCHMARK(BM_ShowResults)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_scene.reset();
  benchmark::Shutdown();
  return 0;
}
