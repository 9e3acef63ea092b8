#pragma once
// Set-up shared by the tagged-text engine benchmarks: a test prefix whose
// shared data folder holds the two catalogues, real faces, and a 32-bit
// memory DC of the view's size; and the long article made of the markup
// corpus (QV_CORPUS_DIR) repeated to a given size.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "registry/winreg.h"

namespace qv::bench {

// The catalogue entries the corpus articles use.
inline const std::vector<qv::textengine::CharEntry> kCorpusEntities = {
    {"alpha", 0x61, "Symbol", 2},         {"beta", 0x62, "Symbol", 2},
    {"oelig", 0x9C, "News Gothic MT", 0}, {"nbsp", 0xA0, "News Gothic MT", 0},
    {"times", 0xB4, "Symbol", 2},         {"hellip", 0x85, "News Gothic MT", 0},
    {"ndash", 0x96, "News Gothic MT", 0}, {"schwa", 0, "News Gothic MT", 0}};
inline const std::vector<qv::textengine::AbbrevEntry> kCorpusAbbrevs = {
    {"ECG", "ECG", "\xE9lectrocardiogramme"},
    {"HTA", "HTA", "hypertension"},
    {"NFS", "NFS", "num\xE9ration formule sanguine"},
    {"VS", "VS", "vitesse"}};

struct EngineBenchWorld {
  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;

  EngineBenchWorld(int width, int height, const std::vector<qv::textengine::CharEntry>& entities,
                   const std::vector<qv::textengine::AbbrevEntry>& abbrevs) {
    // Real faces, chosen once for the process rather than read from the
    // settings at every font creation.
    qv::gdi::set_test_font(false);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    HKEY h = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    const char data[] = "C:\\data\\";
    RegSetValueExA(h, "DATA_PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
    RegCloseKey(h);
    prefix->write("C:\\data\\GUI\\keep.txt", "");
    qv::textengine::WriteCharCatalogue("C:\\data\\Tag.Cat", entities);
    qv::textengine::WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", abbrevs);
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(width, height);
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bmp);
  }
};

#ifdef QV_CORPUS_DIR
// The corpus articles repeated to `bytes`, ending before any cut tag; with
// keepTables false, without their tables (from "<TABLE" to "</TABLE>"), for
// the layout of plain running text.
inline std::string CorpusArticle(size_t bytes, bool keepTables = true) {
  std::string one;
  for (const char* f : {"coeur.txt", "sang.txt", "coupures.txt"}) {
    std::ifstream in(std::string(QV_CORPUS_DIR) + "/" + f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    one += ss.str();
  }
  for (size_t at; !keepTables && (at = one.find("<TABLE")) != std::string::npos;) {
    const size_t end = one.find("</TABLE>", at);
    one.erase(at, end == std::string::npos ? std::string::npos : end + 8 - at);
  }
  if (one.empty()) {
    // Repeating nothing would never reach the size.
    std::fprintf(stderr, "the markup corpus is missing from %s\n", QV_CORPUS_DIR);
    std::exit(1);
  }
  std::string text;
  while (text.size() < bytes) text += one;
  text.resize(bytes);
  size_t lt = text.rfind('<'), gt = text.rfind('>');
  if (lt != std::string::npos && (gt == std::string::npos || gt < lt)) text.resize(lt);
  return text;
}
#endif

}  // namespace qv::bench
