// Start-up of the viewer against its bare baseline, in one run.
//
// Start-up: CQVExplorerApp::InitInstance over a copy of the sample
// installation (registration requests already done, as at every start but
// the first), to the bare frame shown and the queue empty.
// Baseline: what no start-up can do without, in the same process: the
// resource library loaded, the skin read, an empty skinned frame of
// resource 128 shown, and the content server created with its base opened.
// Each pass ends with its shut-down, outside the timing. Goal: start-up
// under 2x the baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "../common/QVBenchReport.h"
#include "../common/QVViewerBench.h"
#include "app/CQVBareFrame.h"
#include "app/CQVExplorerApp.h"
#include "app/QVUpdateWatcher.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "com/ole2.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/test_prefix.h"
#include "mfc/COleMessageFilter.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kResources[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\RES\\QVExplorerVorna2_Res040c.dll";

std::unique_ptr<qv::ScopedTestPrefix> g_prefix;

void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    auto app = std::make_unique<CQVExplorerApp>();
    char line[] = "";
    AfxWinInit(nullptr, nullptr, line, SW_SHOWNORMAL);
    const auto start = Clock::now();
    const BOOL started = app->InitInstance();
    qv::testkit::run_until_idle();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!started) {
      state.SkipWithError("start-up failed");
      break;
    }
    if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    app->ExitInstance();
    AfxOleTerm();
    app.reset();
  }
}

void BM_Baseline(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    OleInitialize(nullptr);
    HMODULE resources = ::LoadLibraryA(kResources);
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(resources));
    auto* frame = new CQVBareFrame;  // reads its skin
    frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    qv::com::ComPtr<IQVContentServer> server;
    CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer, server.put_void());
    BSTR name = CString("VORNA_MEDICAL").AllocSysString();
    const bool opened = server && SUCCEEDED(server->OpenBase(name, 0, 0));
    SysFreeString(name);
    qv::testkit::run_until_idle();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!resources || !opened) {
      state.SkipWithError("baseline failed");
      break;
    }
    server->CloseBase();
    server.reset();
    frame->DestroyWindow();
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(resources);
    OleUninitialize();
  }
}

BENCHMARK(BM_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  g_prefix = qv::bench::MakeViewerPrefix();
  RegisterCommonMessages();
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_StartUp/iterations:20/manual_time", "BM_Baseline/iterations:20/manual_time", 36, 37);
  StopUpdateWatcher();
  g_prefix.reset();
  benchmark::Shutdown();
  return 0;
}
