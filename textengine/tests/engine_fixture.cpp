#include "engine_fixture.h"

#include <cstring>

#include "gdi/font.h"
#include "gdi/gdi.h"
#include "registry/winreg.h"
#include "shell/QVConstants.h"
#include "textengine/QVTagCatalogues.h"
#include "dialogs/msgbox.h"

namespace qv::textengine::test {

MemoryDC::MemoryDC(int w, int h) : m_w(w), m_h(h) {
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
  m_dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<uint32_t*>(bits);
  m_old = SelectObject(m_dc, m_bmp);
  Clear();
}

MemoryDC::~MemoryDC() {
  SelectObject(m_dc, m_old);
  DeleteObject(m_bmp);
  DeleteDC(m_dc);
}

void MemoryDC::Clear(COLORREF cr) {
  RECT rc{0, 0, m_w, m_h};
  HBRUSH br = CreateSolidBrush(cr);
  FillRect(m_dc, &rc, br);
  DeleteObject(br);
}

COLORREF MemoryDC::Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

std::vector<uint32_t> MemoryDC::Snapshot() const {
  GdiFlush();
  return std::vector<uint32_t>(m_bits, m_bits + static_cast<size_t>(m_w) * m_h);
}

std::vector<CharEntry> DefaultChars() {
  return {{"alpha", 0x61, "Symbol", 2},  {"oelig", 0x9C, "News Gothic MT", 0}, {"schwa", 0, "News Gothic MT", 0},
          {"times", 0xB4, "Symbol", 2},  {"big", 0x42, "Arial", 0}};
}

std::vector<AbbrevEntry> DefaultAbbrevs() {
  return {{"OMS", "OMS", "Organisation mondiale de la santé"}, {"IV", "IV", "intraveineux"}};
}

void EngineTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const char data[] = "C:\\data\\";
  RegSetValueExA(h, QV_VAL_DATA_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
  RegCloseKey(h);
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_ENGINE, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const char engine[] = "C:\\engine\\";
  RegSetValueExA(h, QV_VAL_DATA_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(engine), sizeof(engine));
  RegCloseKey(h);
  m_prefix->write("C:\\data\\GUI\\placeholder.txt", "");
  m_mem = std::make_unique<MemoryDC>(400, 300);
  ASSERT_EQ(CQVTextEngine::GetLivingCount(), 0);
}

void EngineTest::TearDown() {
  m_mem.reset();
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
  m_prefix.reset();
  qv::gdi::set_test_font(false);
  qv::dialogs::clear_answered_message_boxes();
}

void EngineTest::WriteCatalogues(const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs,
                                 const CatalogueFaults& charFaults, const CatalogueFaults& abbrevFaults) {
  ASSERT_TRUE(WriteCharCatalogue("C:\\data\\Tag.Cat", chars, charFaults));
  ASSERT_TRUE(WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", abbrevs, abbrevFaults));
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
