#pragma once
// Shared fixture of the basic controls' tests: a fresh prefix holding a copy
// of the sample installation's registry, its text-drawing component and its
// skins, small entity catalogues, the fixed-metric test face, the virtual
// clock, COM, and a visible parent window for the controls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel/test_prefix.h"
#include "mfc/CWnd.h"
#include "testkit/testkit.h"

namespace qv::basic::test {

// One pixel of a picture built in code: x, y -> colour (0x00BBGGRR).
using PixelFn = std::function<COLORREF(int x, int y)>;

class BasicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The options key's "InfoBulle"; a negative value removes it.
  void SetInfoBulle(int value);
  // Writes a 24-bit BMP file at a Windows path of the prefix.
  void WriteBmp(const std::string& path, int w, int h, const PixelFn& pixel);
  // The folder of the sample skin "défaut" in the prefix (ends with "\").
  std::string SampleSkinFolder() const;
  // Waits for the tooltip windows' own timers and paints to settle.
  void Settle(uint64_t ms = 50) { qv::testkit::advance(ms); }

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  CWnd m_parent;
  bool m_com = false;
};

}  // namespace qv::basic::test
