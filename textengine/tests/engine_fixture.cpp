#include "engine_fixture.h"

#include <cstring>

#include "gdi/font.h"
#include "gdi/gdi.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/QVTagCatalogues.h"
#include "dialogs/msgbox.h"

namespace qv::textengine::test {

COLORREF MemoryDC::Pixel(int x, int y) const { return GetPixel(dc(), x, y); }

std::vector<uint32_t> MemoryDC::Snapshot() const {
  GdiFlush();
  return std::vector<uint32_t>(m_world.bits(), m_world.bits() + static_cast<size_t>(width()) * height());
}

std::vector<CharEntry> DefaultChars() {
  return {{"alpha", 0x61, "Symbol", 2},  {"oelig", 0x9C, "News Gothic MT", 0}, {"schwa", 0, "News Gothic MT", 0},
          {"times", 0xB4, "Symbol", 2},  {"big", 0x42, "Arial", 0}};
}

std::vector<AbbrevEntry> DefaultAbbrevs() {
  return {{"OMS", "OMS", "Organisation mondiale de la santé"}, {"IV", "IV", "intraveineux"}};
}

void EngineTest::SetUp() {
  EngineWorldOptions options;
  options.width = 400;
  options.height = 300;
  options.installation = true;
  m_world = std::make_unique<EngineWorld>(options);
  m_prefix = m_world->prefix();
  m_mem = std::make_unique<MemoryDC>(*m_world);
  ASSERT_EQ(CQVTextEngine::GetLivingCount(), 0);
}

void EngineTest::TearDown() {
  m_mem.reset();
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
  m_prefix = nullptr;
  m_world.reset();
  qv::dialogs::clear_answered_message_boxes();
}

void EngineTest::WriteCatalogues(const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs,
                                 const CatalogueFaults& charFaults, const CatalogueFaults& abbrevFaults) {
  ASSERT_TRUE(m_world->WriteCatalogues(chars, abbrevs, charFaults, abbrevFaults));
  m_catalogues = true;
}

std::unique_ptr<CQVTextEngine> EngineTest::MakeEngine(const char* markup, int left, int top, int right, int bottom,
                                                       bool rectMode) {
  if (!m_catalogues) WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  auto e = std::make_unique<CQVTextEngine>(m_mem->dc(), FALSE);
  e->SetText(markup);
  if (rectMode) {
    e->SetRect(left, top, right, bottom);
  } else {
    e->SetVertexCount(4);
    e->SetVertex(0, left, top);
    e->SetVertex(1, right, top);
    e->SetVertex(2, right, bottom);
    e->SetVertex(3, left, bottom);
  }
  return e;
}

std::string EngineTest::LineText(const CQVTextEngine& e, int line) const {
  int s = static_cast<int>(e.m_arrLineStart[line]);
  int n = static_cast<int>(e.m_arrLineEnd[line]) - s;
  return std::string(static_cast<LPCSTR>(e.m_strText) + s, static_cast<size_t>(n));
}

}  // namespace qv::textengine::test
