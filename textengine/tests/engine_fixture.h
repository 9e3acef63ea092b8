#pragma once
// Shared fixture of the engine tests: an engine world with an installation
// (a fresh prefix whose registry names a data folder holding small
// catalogues built in code), the fixed-metric test face, and a 32-bit memory
// DC for pixel probes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "QVEngineWorld.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textengine::test {

// The world's memory DC (a top-down 32-bit DIB section, filled white).
class MemoryDC {
 public:
  explicit MemoryDC(EngineWorld& world) : m_world(world) {}
  HDC dc() const { return m_world.dc(); }
  COLORREF Pixel(int x, int y) const;
  void Clear(COLORREF cr = 0xFFFFFF) { m_world.Clear(cr); }
  std::vector<uint32_t> Snapshot() const;
  int width() const { return m_world.width(); }
  int height() const { return m_world.height(); }

 private:
  EngineWorld& m_world;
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

  // An installation: the world's prefix, registry and catalogue files.
  std::unique_ptr<EngineWorld> m_world;
  qv::ScopedTestPrefix* m_prefix = nullptr;
  std::unique_ptr<MemoryDC> m_mem;
  bool m_catalogues = false;
};

}  // namespace qv::textengine::test
