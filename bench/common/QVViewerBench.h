#pragma once
// Shared by the benchmarks that run the whole viewer: a copy of the sample
// installation in a test prefix (the registrations of a first start done,
// as at every start but the first), and the viewer started over it with
// its main frame, to the queue empty, then shut down as AfxWinMain ends it.
//
// Needs QV_BINARY_DIR (the build folder, whose "sample" is copied).

#include <cstdlib>
#include <memory>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "kernel/test_prefix.h"
#include "mfc/COleMessageFilter.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"
#include "user/winuser.h"

namespace qv::bench {

inline std::unique_ptr<qv::ScopedTestPrefix> MakeViewerPrefix() {
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  auto prefix = std::make_unique<qv::ScopedTestPrefix>();
  prefix->copy_sample();
  COXRegistry reg;
  if (reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_ALL_ACCESS)) reg.SetDWORDValue(QV_VAL_REGISTER_DLL3, 0);
  if (reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_ALL_ACCESS)) reg.SetDWORDValue(QV_VAL_REGISTER_DLL, 0);
  return prefix;
}

class RunningViewer {
 public:
  RunningViewer() = default;
  RunningViewer(const RunningViewer&) = delete;
  RunningViewer& operator=(const RunningViewer&) = delete;
  ~RunningViewer() { Stop(); }

  // InitInstance with the program's main frame; the frame, or null when
  // the start failed (the viewer then shut down).
  CQVMainFrame* Start() {
    Stop();
    QVInstallMainFrame();
    m_app = std::make_unique<CQVExplorerApp>();
    char line[] = "";
    AfxWinInit(nullptr, nullptr, line, SW_SHOWNORMAL);
    const BOOL started = m_app->InitInstance();
    qv::testkit::run_until_idle();
    auto* frame = dynamic_cast<CQVMainFrame*>(m_app->m_pMainWnd);
    if (started && frame) return frame;
    Stop();
    return nullptr;
  }
  void Stop() {
    if (!m_app) return;
    if (m_app->m_pMainWnd && m_app->m_pMainWnd->GetSafeHwnd()) m_app->m_pMainWnd->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    m_app->ExitInstance();
    AfxOleTerm();
    m_app.reset();
  }

 private:
  std::unique_ptr<CQVExplorerApp> m_app;
};

}  // namespace qv::bench
