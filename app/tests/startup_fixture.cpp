/*
 * Runs the application's start, message loop and shut-down as separate steps inside the test
 * process, over a fresh sample installation for each test. SetUp builds the prefix, the clock and
 * then the application; Start or RunLoop drives it, and TearDown finishes whatever the test left
 * open. The flags m_started and m_ended carry that state between the steps, so that ExitInstance
 * is not run again after a failed Start or a finished RunLoop. The registry and window helpers let
 * a test arrange the installation and observe the result.
 */
#include "startup_fixture.h"

#include <cstdlib>
#include <thread>

#include "app/CQVMainFrame.h"
#include "app/QVUpdateWatcher.h"
#include "dialogs/msgbox.h"
#include "gdi/font.h"
#include "interfaces/IQVSoundManager.h"
#include "kernel/settings.h"
#include "kernel/synchapi.h"
#include "mfc/COleMessageFilter.h"
#include "registry/COXRegistry.h"
#include "user/winuser.h"

namespace qv::app::test {

namespace fs = std::filesystem;

// The literal is split after \xE9 because a hex escape takes every hex digit that follows, and the
// "d" of "dia" is one.
const char kProductBin[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\bin\\";
const char kSharedBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";
const char kDataPath[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\";
const char kResPath[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\RES\\";

void CopySample(const fs::path& root) {
  ASSERT_NO_THROW(qv::ScopedTestPrefix::copy_sample_into(root));
}

void StartupTest::SetUp() {
  qv::gdi::set_test_font(true);
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "silent");
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  CopySample(m_prefix->path());
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  qv::dialogs::clear_answered_message_boxes();
  m_app = std::make_unique<CQVExplorerApp>();
  m_app->m_strProgramFolder = kProductBin;
}

void StartupTest::TearDown() {
  // Applies when Start succeeded but the test never ran the loop: the window goes first, then its
  // leftover messages, then ExitInstance.
  if (m_started && !m_ended) {
    if (m_app->m_pMainWnd && m_app->m_pMainWnd->GetSafeHwnd()) m_app->m_pMainWnd->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    m_app->ExitInstance();
  }
  AfxOleTerm();
  StopUpdateWatcher();
  // Released in the reverse order of SetUp, so the application goes while its clock and prefix
  // still exist.
  m_app.reset();
  m_clock.reset();
  m_prefix.reset();
  qv::settings::clear_overrides();
  qv::gdi::set_test_font(false);
}

BOOL StartupTest::Start(const char* commandLine) {
  // Static, so the pointer handed to AfxWinInit stays valid after Start returns.
  static std::string line;
  line = commandLine;
  EXPECT_TRUE(AfxWinInit(nullptr, nullptr, line.data(), SW_SHOWNORMAL));
  m_started = true;
  if (m_app->InitInstance()) {
    qv::testkit::run_until_idle();
    return TRUE;
  }
  if (m_app->m_pMainWnd && m_app->m_pMainWnd->GetSafeHwnd()) m_app->m_pMainWnd->DestroyWindow();
  m_app->ExitInstance();
  m_ended = true;
  // Empties the queue, a WM_QUIT included, so that no message reaches a later test.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  return FALSE;
}

int StartupTest::RunLoop() {
  const int code = m_app->Run();
  m_ended = true;
  return code;
}

DWORD StartupTest::ReadDword(const char* key, const char* name) {
  COXRegistry reg;
  // A stored 0xFFFFFFFF reads the same as an absent value.
  DWORD value = static_cast<DWORD>(-1);
  if (!reg.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) || !reg.GetDWORDValue(name, value)) return static_cast<DWORD>(-1);
  return value;
}

std::string StartupTest::ReadString(const char* key, const char* name) {
  COXRegistry reg;
  std::string value;
  if (!reg.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) || !reg.GetStringValue(name, value)) return {};
  return value;
}

void StartupTest::WriteString(const char* key, const char* name, const char* value) {
  COXRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, key));
  ASSERT_TRUE(reg.SetStringValue(name, value));
}

void StartupTest::DeleteKey(const char* key) {
  const std::string path = key;
  // "SOFTWARE\Classes\X" splits into the parent "SOFTWARE\Classes" and the subkey "X"; a key
  // without a backslash is left alone.
  const size_t cut = path.rfind('\\');
  COXRegistry parent;
  if (cut == std::string::npos || !parent.Open(HKEY_LOCAL_MACHINE, path.substr(0, cut).c_str(), KEY_ALL_ACCESS)) return;
  parent.DeleteSubKey(path.substr(cut + 1).c_str(), TRUE);
}

std::vector<HWND> StartupTest::VisibleTopLevelWindows() {
  std::vector<HWND> out;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        // EnumWindows is not limited to this process, hence the check of the owner.
        if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd))
          reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

void StartupTest::SignalUpdateFromAnotherThread() {
  // The join means the event has been set by the time this returns.
  std::thread([] {
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, QV_UPDATE_EVENT_NAME);
    ::SetEvent(event);
    ::CloseHandle(event);
  }).join();
}

void MainFrameFixture::SetUp() {
  StartupTest::SetUp();
  m_previous = QVSetMainFrameFactory(&CQVMainFrame::Make);
}

void MainFrameFixture::TearDown() {
  qv::testkit::on_modal_idle(nullptr);
  // The frame must be gone before the previous factory is put back.
  StartupTest::TearDown();
  QVSetMainFrameFactory(m_previous);
}

// Null when the main window is missing or of another class; Client needs it to be non-null.
CQVMainFrame* MainFrameFixture::Frame() const { return dynamic_cast<CQVMainFrame*>(m_app->m_pMainWnd); }

CQVSearchClient* MainFrameFixture::Client() const { return Frame()->GetSearchClient(); }

}  // namespace qv::app::test
