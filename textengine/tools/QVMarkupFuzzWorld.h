#pragma once
// What every markup fuzz target needs once per process: a test prefix whose
// shared data folder holds the two catalogues, the fixed-metric test face,
// a 320×240 memory DC, and one engine kept alive so the catalogues stay
// loaded between inputs.

#include <memory>
#include <vector>

#include "QVCatalogueWriter.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textengine {

struct MarkupFuzzWorld {
  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  std::unique_ptr<CQVTextEngine> keeper;

  explicit MarkupFuzzWorld(const std::vector<CharEntry>& entities) {
    qv::gdi::set_test_font(true);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    HKEY h = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    const char data[] = "C:\\data\\";
    RegSetValueExA(h, "DATA_PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
    RegCloseKey(h);
    prefix->write("C:\\data\\GUI\\keep.txt", "");
    WriteCharCatalogue("C:\\data\\Tag.Cat", entities);
    WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", {{"OMS", "OMS", "Organisation mondiale"}});
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, 320, 240);
    SelectObject(dc, bmp);
    keeper = std::make_unique<CQVTextEngine>(dc, FALSE);
  }
};

}  // namespace qv::textengine
