#include "tools_fixture.h"

#include <atomic>
#include <filesystem>

#include "com/ole2.h"
#include "kernel/kernel.h"
#include "kernel/processapi.h"
#include "registry/COXRegistry.h"

namespace fs = std::filesystem;

namespace qv::tools::test {

void SampleTest::SetUp() {
  m_prefix.copy_sample(qv::ScopedTestPrefix::Programs::Copied);
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
}

void SampleTest::TearDown() { OleUninitialize(); }

void UtilDalvigneTest::SetUp() {
  // The sample has to be in place first, since the library is installed into that same prefix.
  SampleTest::SetUp();
  Install(QV_TEST_UTILDALVIGNE, "C:\\Setup\\UtilDalvigne.dll");
  m_module = LoadLibraryA("C:\\Setup\\UtilDalvigne.dll");
  ASSERT_NE(m_module, nullptr);
}

void UtilDalvigneTest::TearDown() {
  // Null when loading failed: gtest runs TearDown even after a fatal failure in SetUp. The library
  // is released before OLE is shut down.
  if (m_module) FreeLibrary(m_module);
  SampleTest::TearDown();
}

void* UtilDalvigneTest::Export(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(m_module, name));
}

void SampleTest::Install(const char* from, const char* windowsPath) const {
  const fs::path to = m_prefix.host(windowsPath);
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

bool SampleTest::KeyExists(const std::string& key) const {
  COXRegistry reg;
  return reg.Open(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ);
}

std::string SampleTest::StringValue(const std::string& key, const char* name) const {
  COXRegistry reg;
  std::string value;
  // A missing key, a missing value and a stored empty string all give "".
  if (!reg.Open(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ) || !reg.GetStringValue(name, value)) return {};
  return value;
}

DWORD SampleTest::DwordValue(const std::string& key, const char* name) const {
  COXRegistry reg;
  DWORD value = ~0u;
  if (!reg.Open(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ) || !reg.GetDWORDValue(name, value)) return ~0u;
  return value;
}

void SampleTest::SetString(const std::string& key, const char* name, const char* value) const {
  COXRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, key.c_str()));
  // A null value removes the entry; the result is not checked, so an entry already missing is
  // fine.
  if (value)
    ASSERT_TRUE(reg.SetStringValue(name, value));
  else
    reg.DeleteValue(name);
}

void SampleTest::DeleteKey(const std::string& key) const {
  // "SOFTWARE\Brevanix\Shared" splits into the parent "SOFTWARE\Brevanix" and the subkey "Shared";
  // the key must contain a backslash.
  const size_t cut = key.rfind('\\');
  COXRegistry parent;
  ASSERT_TRUE(parent.Open(HKEY_LOCAL_MACHINE, key.substr(0, cut).c_str(), KEY_ALL_ACCESS));
  ASSERT_TRUE(parent.DeleteSubKey(key.substr(cut + 1).c_str()));
}

bool SampleTest::Exists(const char* windowsPath) const {
  return GetFileAttributesA(windowsPath) != INVALID_FILE_ATTRIBUTES;
}

StandInWindow::StandInWindow(const qv::ScopedTestPrefix& prefix, const char* windowClass,
                             const char* title, bool ignoreClose)
    : m_prefix(prefix) {
  static std::atomic<int> count{0};
  // The number keeps logs and events of one test program apart; the process id in the event name
  // separates programs running at once.
  const int n = ++count;
  const char* program = "C:\\StandIns\\qvwindowstandin";
  if (GetFileAttributesA(program) == INVALID_FILE_ATTRIBUTES) {
    const fs::path to = prefix.host(program);
    fs::create_directories(to.parent_path());
    fs::copy_file(QV_TEST_WINDOW_STANDIN, to);
  }
  m_log = "C:\\StandIns\\window" + std::to_string(n) + ".log";
  const std::string ready = "QVStandInReady" + std::to_string(getpid()) + "_" + std::to_string(n);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  std::string line = std::string(program) + " " + qv::process::quote_argument(m_log) + " " +
                     qv::process::quote_argument(windowClass) + " " + qv::process::quote_argument(title) + " " +
                     ready + (ignoreClose ? " ignore-close" : "");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    HANDLE both[2] = {event, pi.hProcess};
    if (WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0) {
      m_process = pi.hProcess;
    } else {
      TerminateProcess(pi.hProcess, 1);
      CloseHandle(pi.hProcess);
    }
  }
  CloseHandle(event);
}

StandInWindow::~StandInWindow() {
  if (!m_process) return;
  if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
    TerminateProcess(m_process, 1);
    // TerminateProcess only requests the end, so this waits until the process is really gone.
    WaitForSingleObject(m_process, 60000);
  }
  CloseHandle(m_process);
}

bool StandInWindow::WaitEnded() { return m_process && WaitForSingleObject(m_process, 60000) == WAIT_OBJECT_0; }

std::string StandInWindow::Log() const { return m_prefix.read(m_log); }

}  // namespace qv::tools::test
