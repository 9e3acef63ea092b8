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
#include <filesystem>
#include <memory>
#include <vector>

#include "../common/QVBenchReport.h"
#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "app/QVUpdateWatcher.h"
#include "display/CQVHabView.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::unique_ptr<qv::ScopedTestPrefix> g_prefix;
std::unique_ptr<CQVExplorerApp> g_app;
CString g_skins[2];

void MakePrefix() {
  g_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample(QV_SAMPLE_DIR);
  for (auto it = fs::recursive_directory_iterator(sample); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path to = g_prefix->path() / fs::relative(it->path(), sample);
    std::error_code ec;
    if (it->is_directory()) fs::create_directories(to);
    else if (it->path().parent_path().filename() == "bin" && (fs::create_hard_link(it->path(), to, ec), !ec)) continue;
    else fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing);
  }
  COXRegistry reg;
  if (reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_ALL_ACCESS)) reg.SetDWORDValue(QV_VAL_REGISTER_DLL3, 0);
  if (reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_ALL_ACCESS)) reg.SetDWORDValue(QV_VAL_REGISTER_DLL, 0);
}

CQVMainFrame* StartViewer() {
  QVInstallMainFrame();
  g_app = std::make_unique<CQVExplorerApp>();
  char line[] = "";
  AfxWinInit(nullptr, nullptr, line, SW_SHOWNORMAL);
  if (!g_app->InitInstance()) return nullptr;
  qv::testkit::run_until_idle();
  auto* frame = dynamic_cast<CQVMainFrame*>(g_app->m_pMainWnd);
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
  MakePrefix();
  RegisterCommonMessages();
  StartViewer();
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_SkinSwitch/iterations:20/manual_time", "BM_SkinBitmapsAlone/iterations:20/manual_time", 30, 31);
  if (g_app) {
    if (g_app->m_pMainWnd && g_app->m_pMainWnd->GetSafeHwnd()) g_app->m_pMainWnd->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_app->ExitInstance();
    AfxOleTerm();
    g_app.reset();
  }
  StopUpdateWatcher();
  g_prefix.reset();
  benchmark::Shutdown();
  return 0;
}
