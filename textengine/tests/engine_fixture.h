#pragma once
// Shared fixture of the engine tests: a fresh prefix whose registry names a
// data folder holding small catalogues built in code, the fixed-metric test
// face, and a 32-bit memory DC for pixel probes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textengine::test {

// A top-down 32-bit DIB selected into a memory DC, filled white.
class MemoryDC {
 public:
  MemoryDC(int w, int h);
  ~MemoryDC();
  HDC dc() const { return m_dc; }
  COLORREF Pixel(int x, int y) const;
  void Clear(COLORREF cr = 0xFFFFFF);
  std::vector<uint32_t> Snapshot() const;
  int width() const { return m_w; }
  int height() const { return m_h; }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  int m_w, m_h;
};

// Catalogue entries every test can rely on.
std::vector<CharEntry> DefaultChars();
std::vector<AbbrevEntry> DefaultAbbrevs();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes catalogues into the data folder (before the first engine).
  void WriteCatalogues(const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs,
                       const CatalogueFaults& charFaults = {}, const CatalogueFaults& abbrevFaults = {});
  // An engine with text laid out in a page-mode rectangle.
  std::unique_ptr<CQVTextEngine> MakeEngine(const char* markup, int left, int top, int right, int bottom,
                                             bool rectMode = false);
  std::string LineText(const CQVTextEngine& e, int line) const;
  static RECT Line(const CQVTextEngine& e, int i) { return *static_cast<RECT*>(e.m_arrLineRects[i]); }

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<MemoryDC> m_mem;
  bool m_catalogues = false;
};

}  // namespace qv::textengine::test
