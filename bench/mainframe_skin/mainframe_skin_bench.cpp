// A skin switch of the main frame against its bitmaps alone, in one run.
//
// Switch: the viewer started over a copy of the sample installation, an
// article of a search shown in the central view; each pass makes the other
// sample skin (its colours read) and applies it to the frame and every
// window (CQVMainFrame::LoadSkin), to the queue empty (the repaint done).
// Baseline: every bitmap file of the same skin folder loaded as the windows
// load them (DIB sections) and freed. Goal: the switch under 3x the
// baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "../common/QVBenchReport.h"
#include "../common/QVViewerBench.h"
#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "app/QVUpdateWatcher.h"
#include "display/CQVHabView.h"
#include "kernel/test_prefix.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<qv::ScopedTestPrefix> g_prefix;
qv::bench::RunningViewer g_viewer;
CString g_skins[2];

CQVMainFrame* StartViewer() {
  CQVMainFrame* frame = g_viewer.Start();
  if (!frame) return nullptr;
  CQVSearchClient* search = frame->GetSearchClient();
  search->Search("coeur", 0, 0);
  if (search->GetResultArray().GetSize() > 0)
    frame->GetViewContainer()->GetHabView()->DisplayElementAt(search->GetResultArray(), 0, "", "");
  qv::testkit::run_until_idle();
  CString folder = frame->GetFrameSkin().GetFolder();
  folder = folder.Left(folder.GetLength() - 1);
  CString skins = folder.Left(folder.ReverseFind('\\') + 1);
  g_skins[0] = skins + "Oc\xE9" "an";
  g_skins[1] = skins + "d\xE9" "faut";
  return frame;
}

void BM_SkinSwitch(benchmark::State& state) {
  CQVMainFrame* frame = CQVMainFrame::Get();
  if (!frame) {
    state.SkipWithError("the viewer did not start");
    return;
  }
  int next = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    frame->GetFrameSkin() = CQVSkin(g_skins[next]);
    frame->LoadSkin(&frame->GetFrameSkin());
    qv::testkit::run_until_idle();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    next = 1 - next;
  }
}

void BM_SkinBitmapsAlone(benchmark::State& state) {
  int next = 0;
  for (auto _ : state) {
    std::vector<CString> files;
    const auto start = Clock::now();
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(g_skins[next] + "\\*.bmp", &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        HANDLE image = ::LoadImageA(nullptr, g_skins[next] + "\\" + found.cFileName, IMAGE_BITMAP, 0, 0,
                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (image) ::DeleteObject(image);
      } while (::FindNextFileA(find, &found));
      ::FindClose(find);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    next = 1 - next;
  }
}

BENCHMARK(BM_SkinBitmapsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SkinSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  g_prefix = qv::bench::MakeViewerPrefix();
  RegisterCommonMessages();
  StartViewer();
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_SkinSwitch/iterations:20/manual_time", "BM_SkinBitmapsAlone/iterations:20/manual_time", 30, 31);
  g_viewer.Stop();
  StopUpdateWatcher();
  g_prefix.reset();
  benchmark::Shutdown();
  return 0;
}
