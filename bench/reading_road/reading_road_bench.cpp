// The reading road of the running viewer, each step beside its baseline in
// the same run.
//
// Enter: "cœur" typed in the mode bar's search field of the viewer started
// over a copy of the sample installation (main frame, search client, the
// real content server), Enter pressed, to the queue empty (the grouped
// results list painted). Baseline: the SQLite statements that search runs
// (recorded from the server's search code on a traced connection, replayed
// on a connection of their own, bench/common/QVSqlReplay.h).
//
// Click: a click on the first document of the results list, to the queue
// empty (the article painted by a new renderer, the panes filled, the
// history entry written). Baseline: the tagged-text engine laying out and
// drawing the same markup alone in an area of the renderer's size.
//
// Both over the sample's base and over the large benchmark base
// (qvbasebuild --large, 150,000 documents, the one bench/search uses); the
// viewer is started once over each. Each turn times the baseline right
// before the viewer's step, so that both see the same load of a shared
// machine; the counters give both medians and their quotient ("x base",
// goal under 2; see Report).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVSampleBench.h"
#include "../common/QVSqlReplay.h"
#include "../common/QVViewerBench.h"
#include "app/CQVModeBar.h"
#include "app/QVUpdateWatcher.h"
#include "com/comptr.h"
#include "display/CQVHabView.h"
#include "display/CQVViewContainer.h"
#include "docref/QVDocRef.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVItemDescription.h"
#include "interfaces/IQVSoundManager.h"
#include "kernel/settings.h"
#include "layout/sidepanel/CQVSidePanel.h"
#include "navcontrols/CQVResultItem.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "search/CQVSearchClient.h"
#include "textengine/CQVTextEngine.h"
#include "textview/CQVTextView.h"

namespace {

namespace cs = qv::contentserver;
using qv::bench::Clock;
using qv::bench::Median;
using qv::bench::Seconds;

const char kHeart[] = "c\x9Cur";

enum Base { kSample = 0, kLarge = 1 };
const char* const kBaseNames[] = {"sample", "large"};

// The statements of the Enter over one base, and the viewer over it.
struct Road {
  Base base = kSample;
  std::string file;  // the base file
  std::unique_ptr<qv::bench::SqlReplay> replay;
  size_t recorded = 0;
  CQVMainFrame* frame = nullptr;
};

std::unique_ptr<qv::ScopedTestPrefix> g_prefix;
qv::bench::RunningViewer g_viewer;
Road g_roads[2];
Road* g_running = nullptr;
std::string g_sampleBase;  // the installation's path of its base

// The path the content server opens the base from.
std::string BasePath() {
  COXRegistry reg;
  std::string path;
  if (reg.Open(HKEY_LOCAL_MACHINE, cs::kBasesKey, KEY_READ)) reg.GetStringValue("VORNA_MEDICAL", path);
  return path;
}
void SetBasePath(const std::string& path) {
  COXRegistry reg;
  if (reg.Open(HKEY_LOCAL_MACHINE, cs::kBasesKey, KEY_ALL_ACCESS)) reg.SetStringValue("VORNA_MEDICAL", path.c_str());
}

// The statements of the Enter over each base, recorded before any viewer
// runs (the server's objects made here must not outlive its component).
bool RecordRoads() {
  g_sampleBase = BasePath();
  // A host path is read as it stands.
  g_roads[kSample].file = g_prefix->host(g_sampleBase).string();
  g_roads[kLarge].file = QV_LARGE_BASE;
  for (Base base : {kSample, kLarge}) {
    Road& road = g_roads[base];
    road.base = base;
    cs::CQVBase traced;
    if (FAILED(traced.Open(road.file))) {
      std::fprintf(stderr, "cannot open the base %s\n", road.file.c_str());
      return false;
    }
    road.replay = std::make_unique<qv::bench::SqlReplay>(
        road.file, qv::bench::RecordEnterStatements(traced, kHeart, &road.recorded));
  }
  return true;
}

// The viewer started over `base` (the other one shut down first); null
// when it did not start.
Road* RoadOver(Base base) {
  Road& road = g_roads[base];
  if (g_running == &road) return &road;
  g_running = nullptr;
  g_viewer.Stop();
  SetBasePath(base == kLarge ? road.file : g_sampleBase);
  road.frame = g_viewer.Start();
  if (!road.frame) return nullptr;
  // Pinned side panels: no slide or automatic hiding, whose timers would
  // fire in the middle of later passes, and the rows stay where they are.
  CQVViewContainer* container = road.frame->GetViewContainer();
  for (CQVSidePanel* panel : {container->GetLeftPanel(), container->GetRightPanel()})
    if (panel) panel->SetPinned(TRUE, TRUE);
  qv::testkit::run_until_idle();
  g_running = &road;
  return &road;
}

CQVResultList* Results(Road& road) { return road.frame->GetViewContainer()->GetNavPanes()->GetResultsList(); }

// The query in the search field, the caret in it, as after typing.
void FocusQuery(Road& road) {
  road.frame->SetSearchText(kHeart);
  road.frame->GetModeBar().GetSearchField().SetFocus();
  qv::testkit::run_until_idle();
}

// Enter in the search field, to the queue empty.
void PressEnter() {
  qv::testkit::press_key(VK_RETURN);
  qv::testkit::run_until_idle();
}

// The documents among the client's results (the groups' headers are not).
int DocumentCount(CQVSearchClient* client) {
  int n = 0;
  CQVDocRef ref;
  for (int i = 0; i < client->GetResultArray().GetSize(); ++i) n += client->GetResult(i, &ref) ? 1 : 0;
  return n;
}

// Counters: both medians; "x base", their quotient (goal under 2); "x base
// best", the quotient of the fastest passes of each (the least disturbed by
// other work); "own/base", the viewer's own share beyond the baseline.
void Report(benchmark::State& state, const char* own, const char* base, const std::vector<double>& ownTimes,
            const std::vector<double>& baseTimes) {
  if (ownTimes.empty() || baseTimes.empty()) return;
  const double o = Median(ownTimes), b = Median(baseTimes);
  state.counters[std::string(own) + "_ms"] = o * 1e3;
  state.counters[std::string(base) + "_ms"] = b * 1e3;
  state.counters["x base"] = b > 0 ? o / b : 0;
  const double ob = *std::min_element(ownTimes.begin(), ownTimes.end());
  const double bb = *std::min_element(baseTimes.begin(), baseTimes.end());
  state.counters["x base best"] = bb > 0 ? ob / bb : 0;
  state.counters["own/base"] = b > 0 ? (o - b) / b : 0;
}

void BM_Enter(benchmark::State& state) {
  Road* road = RoadOver(static_cast<Base>(state.range(0)));
  if (!road) {
    state.SkipWithError("the viewer did not start");
    return;
  }
  std::vector<double> enter, sql;
  for (auto _ : state) {
    state.PauseTiming();
    FocusQuery(*road);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(road->replay->Run());
    const auto t1 = Clock::now();
    PressEnter();
    const auto t2 = Clock::now();
    sql.push_back(Seconds(t0, t1));
    enter.push_back(Seconds(t1, t2));
    state.SetIterationTime(enter.back());
  }
  CQVResultList* list = Results(*road);
  CQVSearchClient* client = road->frame->GetSearchClient();
  const int documents = client ? DocumentCount(client) : 0;
  if (!list || !list->IsGrouped() || !list->IsWindowVisible() || list->GetItemCount() == 0) {
    state.SkipWithError("no grouped results list shown");
    return;
  }
  if (static_cast<size_t>(documents) != road->recorded) {
    std::fprintf(stderr, "%s base: the viewer shows %d documents, the recorded search gives %zu\n",
                 kBaseNames[road->base], documents, road->recorded);
    state.SkipWithError("the recorded statements are not the viewer's search");
    return;
  }
  Report(state, "enter", "sql", enter, sql);
  state.counters["results"] = documents;
  state.counters["rows"] = list->GetItemCount();
  state.counters["statements"] = static_cast<double>(road->replay->Size());
}

// The served markup of a document, as the renderer gets it.
std::string Markup(IQVContentServer* server, const CQVDocRef& ref) {
  qv::com::ComPtr<IUnknown> element;
  qv::com::ComPtr<IQVItemDescription> item;
  if (!server || FAILED(server->GetDataElement2(ref.m_nIdArticle, ref.m_nBase, element.put())) || !element ||
      FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())))
    return {};
  BSTR text = nullptr;
  item->GetMarkup(&text);
  const CString markup(text, static_cast<int>(SysStringLen(text)));
  SysFreeString(text);
  return std::string(static_cast<LPCSTR>(markup), static_cast<size_t>(markup.GetLength()));
}

// The engine alone: the markup laid out and drawn in width x height, as the
// renderer's text area (its scroll column aside).
double EnginePass(const CString& text, HDC dc, int width, int height) {
  const auto t0 = Clock::now();
  CQVTextEngine alone(dc, FALSE);
  alone.SetText(text);
  alone.SetRect(CQVTextView::kScrollColumnWidth, 0, width - 1, height);
  alone.Layout(dc);
  alone.Draw(dc);
  return Seconds(t0, Clock::now());
}

// Where row `index` of the results list is on the screen, `dx` pixels
// into it.
POINT RowPoint(CQVResultList* list, int index, int dx) {
  const CRect r = list->GetItem(index)->GetRect();
  return qv::testkit::client_point(list->GetSafeHwnd(), r.left + dx, (r.top + r.bottom) / 2 - list->GetScrollOffset());
}

// A click at `at`, to the queue empty.
void Click(POINT at) {
  qv::testkit::click(at.x, at.y);
  qv::testkit::run_until_idle();
}

void BM_Click(benchmark::State& state) {
  Road* road = RoadOver(static_cast<Base>(state.range(0)));
  if (!road) {
    state.SkipWithError("the viewer did not start");
    return;
  }
  FocusQuery(*road);
  PressEnter();
  CQVSearchClient* client = road->frame->GetSearchClient();
  CQVResultList* list = Results(*road);
  CQVDocRef first;
  int row = -1;
  for (int i = 0; client && i < client->GetResultArray().GetSize() && row < 0; ++i)
    if (client->GetResult(i, &first)) row = i;
  if (!list || row < 0) {
    state.SkipWithError("no result to click");
    return;
  }
  CQVHabView* view = road->frame->GetViewContainer()->GetHabView();
  // Two places of the row, taken in turns: two clicks at one place in
  // the double-click time are a double-click, which shows nothing.
  const POINT places[2] = {RowPoint(list, row, 10), RowPoint(list, row, 40)};
  const POINT at = places[0];
  if (::WindowFromPoint(places[0]) != list->GetSafeHwnd() || ::WindowFromPoint(places[1]) != list->GetSafeHwnd()) {
    state.SkipWithError("the first result is not under the pointer");
    return;
  }
  // The first click makes the renderer, whose area the engine gets.
  Click(at);
  HWND shown = ::GetWindow(view->GetSafeHwnd(), GW_CHILD);
  if (!view->GetRenderer() || !shown || list->GetCurSel() != row) {
    state.SkipWithError("the click did not show the article");
    return;
  }
  CRect area;
  ::GetClientRect(shown, &area);
  const std::string markup = Markup(road->frame->GetContentServer(), first);
  const CString text(markup.c_str(), static_cast<int>(markup.size()));
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, area.Width(), area.Height());
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  std::vector<double> click, engine;
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every pass shows the article in a new renderer, as the first click
    // after a start or after another kind of document does.
    view->m_bForceNewHabilleur = TRUE;
    state.ResumeTiming();
    engine.push_back(EnginePass(text, dc, area.Width(), area.Height()));
    const auto t0 = Clock::now();
    Click(places[++turn % 2]);
    click.push_back(Seconds(t0, Clock::now()));
    state.SetIterationTime(click.back());
    // The view takes the request for a new renderer when it displays.
    if (view->m_bForceNewHabilleur || !road->frame->IsDisplayReady() || !view->GetRenderer()) {
      state.SkipWithError("the article was not shown");
      break;
    }
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  Report(state, "click", "engine", click, engine);
  state.counters["bytes"] = static_cast<double>(markup.size());
  state.counters["id"] = first.m_nIdArticle;
}

BENCHMARK(BM_Enter)->Arg(kSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Click)->Arg(kSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Enter)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Click)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "silent");
  g_prefix = qv::bench::MakeViewerPrefix();
  if (!RecordRoads()) return 1;
  // Above every count: no prompt interrupts the search.
  COXRegistry reg;
  if (reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_ALL_ACCESS)) reg.SetStringValue(QV_VAL_MAX_RES, "100000");
  RegisterCommonMessages();
  benchmark::RunSpecifiedBenchmarks();
  g_viewer.Stop();
  for (Road& road : g_roads) road.replay.reset();
  StopUpdateWatcher();
  g_prefix.reset();
  benchmark::Shutdown();
  return 0;
}
