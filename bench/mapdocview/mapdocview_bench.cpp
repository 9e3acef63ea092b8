// The associated-documents panel filled as the main frame fills it after an
// article's associated-documents search: 30 records (articles, a Motivia
// page, atlas pages, chronology entries and quotations that merge, a figure,
// a web link and 10 pictures), CQVMapDocView::ShowAssociatedDocuments (the
// groups, the lines, GetThumbnail on the automation object for each picture,
// which extracts it from "vignette.cat" into the cache, the strip's window),
// then the messages pumped (the list painted, the strip laid out and the
// thumbnails of its visible slots read and drawn); beside the extraction of
// the same 10 JPEG pictures from the catalogue alone (open the container,
// each stream's size and bytes into memory), in the same iteration:
//   - Fill/0: the cache emptied before each filling (the article shown for
//     the first time);
//   - Fill/1: the pictures already in the cache (the article shown again).
// Medians of the paired timings are reported; "fill us" is the call alone,
// before the messages are pumped.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVSampleBench.h"
#include "QVCatalogueThumbnails.h"
#include "archive/CQVArchiveFile.h"
#include "com/objbase.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CArchive.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinApp.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/QVResultRecords.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVMediaBar.h"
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
// Ten pictures of the sample base.
const int kIds[10] = {4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4050};

using qv::bench::Median;
using qv::bench::Pump;
using qv::bench::Seconds;

LONG TypeId(int index) { return 1000 + 7 * index; }

// The 10 JPEG pictures read from the catalogue into memory; their bytes.
size_t Extract() {
  CQVArchiveFile catalogue;
  if (catalogue.Open((std::string(kData) + "vignette.cat").c_str(), QV_ARCHIVE_READ) != 1) return 0;
  size_t bytes = 0;
  std::vector<char> jpeg;
  for (int id : kIds) {
    const std::string name = std::to_string(id);
    if (catalogue.OpenStream(name.c_str()) < 0) continue;
    CArchive ar(&catalogue, CArchive::load, 4096);
    DWORD size = 0;
    ar >> size;
    jpeg.resize(size);
    bytes += ar.Read(jpeg.data(), size);
    ar.Close();
    catalogue.CloseStream(name.c_str());
  }
  catalogue.CloseArchive();
  benchmark::DoNotOptimize(jpeg.data());
  return bytes;
}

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
  IQVViewerAutomation* GetViewerAutomation() override { return automation.get(); }
  CString GetDataPath() override { return kData; }
  CString GetGuiPath() override { return kGui; }

  std::unique_ptr<CQVSkin> skin;
  std::unique_ptr<QVCatalogueThumbnails> automation;
  CWnd left, right;
  CQVNavPanes panes;

 protected:
  void PostNcDestroy() override {}
};

struct Scene {
  qv::ScopedTestPrefix prefix;
  std::unique_ptr<Frame> frame;
  // The main frame's title band keeps a text engine for the whole run (the
  // engines' shared tables stay loaded): so does this one.
  std::unique_ptr<CQVTextEngine> titleEngine;
  HMODULE resources = nullptr;
  bool com = false;
  bool ok = false;

  Scene() {
    const fs::path sample = fs::path(QV_BUILD_DIR) / "sample";
    if (!qv::bench::CopySample(prefix, sample,
                               {std::string(kComponent),
                                std::string(kGui) + "skins",
                                std::string(kGui) + "me",
                                std::string(kData) + "vignette.cat",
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
    frame->automation = std::make_unique<QVCatalogueThumbnails>(CString(kData));
    if (!frame->Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 600, 1000))) return;
    if (!frame->left.Create(nullptr, "left", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 250, 700),
                            frame.get(), 1) ||
        !frame->right.Create(nullptr, "right", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(300, 0, 530, 960),
                             frame.get(), 2))
      return;
    QVSetSearchHost(frame.get());
    QVSetPanesHost(frame.get());
    if (!frame->panes.CreatePanels(&frame->left, &frame->right)) return;
    frame->panes.SetSkin(frame->skin.get());
    frame->panes.GetResultView()->MoveWindow(CRect(0, 0, 250, 700));
    // Room below the lines for two slots of the strip.
    frame->panes.GetMapDocView()->MoveWindow(CRect(0, 0, 230, 960));
    Pump();
    ok = Extract() > 0;
    if (!ok) std::fprintf(stderr, "the thumbnail catalogue could not be read\n");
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
  void EmptyCache() const {
    std::error_code error;
    fs::remove_all(prefix.host(std::string(kData) + "Cache"), error);
  }
};

std::unique_ptr<Scene> g_scene;

Scene* SceneFor(benchmark::State& state) {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  if (g_scene->ok) return g_scene.get();
  state.SkipWithError("scene not made");
  return nullptr;
}

// An article's 30 associated documents as the search client gives them.
void MakeRecords(CQVDocRefArray& out) {
  struct Kind {
    int type;
    int count;
    const char* title;
  };
  static const Kind kKinds[] = {{11, 10, "Anatomie du c\x9Cur"}, {25, 1, "Bouger pour son c\x9Cur"},
                                {28, 2, "France"},                {29, 3, "1628"},
                                {30, 2, "Citation"},              {19, 1, "Le c\x9Cur en chiffres"},
                                {31, 1, "Dossier web"},           {22, 10, nullptr}};
  int n = 0;
  for (const Kind& k : kKinds)
    for (int i = 0; i < k.count; ++i, ++n) {
      auto* r = new CQVDocRef;
      const LONG id = k.title ? 2000 + n : kIds[i];
      r->m_strTitle.Format("%s (%d)", k.title ? k.title : "Image", n);
      r->m_strLabel = r->m_strTitle;
      r->m_nIDL = r->m_nIdArticle = id;
      r->m_nBase = TypeId(k.type);
      r->m_nFlags = 0;
      out.Add(r);
    }
}

void BM_Fill(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const bool first = state.range(0) == 0;
  CQVMapDocView* view = s->frame->panes.GetMapDocView();
  std::vector<double> own, base, fill;
  CQVDocRefArray records;
  MakeRecords(records);
  view->ShowAssociatedDocuments(records, TRUE);  // the cache as Fill/1 wants it
  Pump();
  for (auto _ : state) {
    // Untimed: the last article's records and panel cleared, as the next
    // search finds them.
    view->ClearAssociatedDocuments();
    QVDeleteRecords(records);
    Pump();
    MakeRecords(records);
    if (first) s->EmptyCache();

    const auto t0 = Clock::now();
    Extract();
    const auto t1 = Clock::now();
    view->ShowAssociatedDocuments(records, TRUE);
    const auto t2 = Clock::now();
    Pump();
    const auto t3 = Clock::now();
    base.push_back(Seconds(t0, t1));
    fill.push_back(Seconds(t1, t2));
    own.push_back(Seconds(t1, t3));
    state.SetIterationTime(own.back());
  }
  const CQVMediaBar* strip = view->GetMediaBar();
  if (!strip || strip->GetItemCount() != 10 || strip->GetSlotCount() == 0) {
    std::fprintf(stderr, "strip %p items %d slots %d lines height %d\n", static_cast<const void*>(strip),
                 strip ? strip->GetItemCount() : -1, strip ? strip->GetSlotCount() : -1,
                 view->GetAssocList()->GetContentHeight());
    state.SkipWithError("the strip does not show the pictures");
  }
  view->ClearAssociatedDocuments();
  QVDeleteRecords(records);
  Pump();
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["fill us"] = Median(fill) * 1e6;
  state.counters["extract us"] = b * 1e6;
  state.counters["x extract"] = b > 0 ? o / b : 0;
  state.SetLabel(first ? "first" : "cached");
}

BENCHMARK(BM_Fill)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_scene.reset();
  benchmark::Shutdown();
  return 0;
}
