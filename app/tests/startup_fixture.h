#pragma once
// What the start-up tests share: a copy of the sample installation in a
// fresh prefix per test (the component and program folders linked, the rest
// copied), the virtual clock, the silent sound output and the test face;
// and the start of the application as AfxWinMain makes it, in steps.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CQVExplorerApp.h"
#include "app/IQVAppFrame.h"
#include "kernel/test_prefix.h"
#include "testkit/testkit.h"

class CQVMainFrame;
class CQVSearchClient;

namespace qv::app::test {

// The sample installation's folders (Windows form, ending with "\").
extern const char kProductBin[];
extern const char kSharedBin[];
extern const char kDataPath[];
extern const char kResPath[];

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // AfxWinInit and InitInstance; on failure, what AfxWinMain does next (the
  // main window destroyed, ExitInstance).
  BOOL Start(const char* commandLine = "");
  // The message loop until WM_QUIT, then ExitInstance (Run's end).
  int RunLoop();

  // Registry values of HKEY_LOCAL_MACHINE (-1 / "" when absent).
  static DWORD ReadDword(const char* key, const char* name);
  static std::string ReadString(const char* key, const char* name);
  static void WriteString(const char* key, const char* name, const char* value);
  static void DeleteKey(const char* key);
  // The visible top-level windows of this process.
  static std::vector<HWND> VisibleTopLevelWindows();
  // Sets the update event from another thread, as another program would.
  static void SignalUpdateFromAnotherThread();

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CQVExplorerApp> m_app;
  bool m_started = false;
  bool m_ended = false;
};

// The start-up tests with the program's main frame in place of the bare one.
class MainFrameFixture : public StartupTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  CQVMainFrame* Frame() const;
  CQVSearchClient* Client() const;

  QVMainFrameFactory m_previous = nullptr;
};

// Copies the sample installation into the prefix's root.
void CopySample(const std::filesystem::path& root);

}  // namespace qv::app::test
