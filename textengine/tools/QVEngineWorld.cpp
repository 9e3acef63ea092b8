#include "QVEngineWorld.h"

#include <cstring>
#include <utility>

#include "gdi/font.h"
#include "dialogs/msgbox.h"
#include "gdi/gdi.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/QVTagCatalogues.h"

namespace qv::textengine {

namespace {

void SetDataPath(LPCSTR key, const char* value) {
  HKEY h = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
  RegSetValueExA(h, QV_VAL_DATA_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(std::strlen(value) + 1));
  RegCloseKey(h);
}

}  // namespace

void FillCatalogues(SharedData& d, const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs) {
  ++d.generation;
  for (const AbbrevEntry& e : abbrevs) {
    d.abbrevNames.Add(CString("&") + e.name.c_str() + ";");
    d.abbrevs.Add(CString(e.abbreviation.c_str()));
    d.abbrevTexts.Add(CString(e.text.c_str()));
  }
  for (const CharEntry& e : chars) {
    d.charNames.Add(CString("&") + e.name.c_str() + ";");
    d.charCodes.Add(static_cast<WORD>(e.code));
    auto* lf = new LOGFONT(EntryFont(e));
    d.charFonts.Add(lf);
    d.charFaces.Add(CString(lf->lfFaceName));
  }
}

EngineWorld::EngineWorld(EngineWorldOptions options) : m_options(std::move(options)) {
  qv::gdi::set_test_font(m_options.testFace);
  if (m_options.installation) {
    m_prefix = std::make_unique<qv::ScopedTestPrefix>();
    SetDataPath(QV_KEY_SHARED, "C:\\data\\");
    SetDataPath(QV_KEY_ENGINE, "C:\\engine\\");
    m_prefix->write("C:\\data\\GUI\\placeholder.txt", "");
    if (!m_options.chars.empty() || !m_options.abbrevs.empty()) WriteCatalogues(m_options.chars, m_options.abbrevs);
  } else {
    SetHost(this);
  }
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(m_options.width, m_options.height);
  m_dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<uint32_t*>(bits);
  m_old = SelectObject(m_dc, m_bmp);
  Clear();
}

EngineWorld::~EngineWorld() {
  SelectObject(m_dc, m_old);
  DeleteObject(m_bmp);
  DeleteDC(m_dc);
  if (!m_options.installation) SetHost(nullptr);
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

void EngineWorld::Clear(COLORREF cr) {
  RECT rc{0, 0, m_options.width, m_options.height};
  HBRUSH br = CreateSolidBrush(cr);
  FillRect(m_dc, &rc, br);
  DeleteObject(br);
}

bool EngineWorld::WriteCatalogues(const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs,
                                  const CatalogueFaults& charFaults, const CatalogueFaults& abbrevFaults) {
  return m_prefix && WriteCharCatalogue("C:\\data\\Tag.Cat", chars, charFaults) &&
         WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", abbrevs, abbrevFaults);
}

CString EngineWorld::DataPath() {
  return m_options.installation ? TextEngineHost::DataPath() : CString(m_options.dataPath.c_str());
}

void EngineWorld::LoadCatalogues(SharedData& d) {
  if (m_options.installation) {
    TextEngineHost::LoadCatalogues(d);
    return;
  }
  FillCatalogues(d, m_options.chars, m_options.abbrevs);
}

int EngineWorld::ReportError(LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  if (m_options.installation) return TextEngineHost::ReportError(pszText, pszCaption, nType);
  m_reports.emplace_back(pszText ? pszText : "");
  return IDOK;
}

}  // namespace qv::textengine
