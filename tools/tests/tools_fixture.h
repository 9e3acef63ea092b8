#pragma once
// What the installation tools' tests share: a fresh copy of the sample
// installation, registry look-ups, and stand-in windows of the family's
// products in processes of their own.

#include <gtest/gtest.h>

#include <string>

#include "base/windef.h"
#include "kernel/test_prefix.h"

namespace qv::tools::test {

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a build file into the prefix under a Windows path.
  void Install(const char* from, const char* windowsPath) const;
  bool KeyExists(const std::string& key) const;
  // "" when missing.
  std::string StringValue(const std::string& key, const char* name) const;
  // ~0u when missing.
  DWORD DwordValue(const std::string& key, const char* name) const;
  void SetString(const std::string& key, const char* name, const char* value) const;
  void DeleteKey(const std::string& key) const;
  bool Exists(const char* windowsPath) const;

  qv::ScopedTestPrefix m_prefix;
};

// UtilDalvigne.dll installed in a copy of the sample and loaded as an
// installer loads it.
class UtilDalvigneTest : public SampleTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The export, looked up by name as an installer does.
  template <class F>
  F* Step(const char* name) {
    auto* f = reinterpret_cast<F*>(Export(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  void* Export(const char* name) const;

  HMODULE m_module = nullptr;
};

// A product's main window in a process of its own (qvwindowstandin), that
// logs what it receives; ended when the object goes if still running.
class StandInWindow {
 public:
  StandInWindow(const qv::ScopedTestPrefix& prefix, const char* windowClass,
                const char* title, bool ignoreClose);
  ~StandInWindow();
  StandInWindow(const StandInWindow&) = delete;
  StandInWindow& operator=(const StandInWindow&) = delete;

  bool Started() const { return m_process != nullptr; }
  // Waits (bounded) for the process to end; false when it still runs.
  bool WaitEnded();
  // What it logged so far, one message per line.
  std::string Log() const;

 private:
  const qv::ScopedTestPrefix& m_prefix;
  std::string m_log;
  HANDLE m_process = nullptr;
};

}  // namespace qv::tools::test
