#pragma once
// Shared fixture of the skinned window tests: a fresh prefix whose registry
// names a generated skin (48 distinct colours, so one pixel tells which role
// painted it), empty tag catalogues for the text engines, the fixed-metric
// test face, the virtual clock and the tests' resource library.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/bmpfile.h"
#include "base/windef.h"
#include "kernel/test_prefix.h"
#include "testkit/testkit.h"

namespace qv::skin::test {

// Colour i of the generated skin: all 48 distinct, none black, white or
// magenta.
COLORREF SkinColor(int i);

// The registry's skin folder ("défaut" is not used: the generated skin is
// named "test").
inline constexpr const char* kSkinFolder = "C:\\gui\\skins\\test";

// A 24-bit bottom-up BMP of w x h whose pixel (x, y) is colour(x, y).
using qv::testkit::MakeBmp;

class SkinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // color.txt of the generated colours into a folder.
  void WriteSkin(const std::string& folder) const;
  void WriteSkin(const std::string& folder, const std::vector<std::pair<int, COLORREF>>& changes) const;
  void WriteFile(const std::string& windowsPath, const std::string& bytes) const { m_prefix->write(windowsPath, bytes); }
  // HKEY_LOCAL_MACHINE values.
  void SetString(const char* key, const char* name, const char* value) const;
  void SetDword(const char* key, const char* name, DWORD value) const;
  // Steps run one per idle turn of the modal loops.
  void Script(std::vector<std::function<void()>> steps);
  // The resource library the test's dialogs come from.
  virtual const char* ResourceLibrary() const { return QV_SKIN_TEST_RESOURCES; }

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  HMODULE m_module = nullptr;
};

}  // namespace qv::skin::test
