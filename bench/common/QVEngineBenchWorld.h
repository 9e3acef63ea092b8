#pragma once
// Set-up shared by the tagged-text engine benchmarks: the engine world
// (textengine/tools/QVEngineWorld.h) with real faces and catalogues made in
// memory, a 32-bit memory DC of the view's size; and the long article made
// of the markup corpus (QV_CORPUS_DIR) repeated to a given size.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QVEngineWorld.h"
#include "gdi/wingdi.h"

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

// The engine world of the benchmarks: no installation, real faces.
struct EngineBenchWorld {
  qv::textengine::EngineWorld world;
  HDC dc;

  EngineBenchWorld(int width, int height, const std::vector<qv::textengine::CharEntry>& entities,
                   const std::vector<qv::textengine::AbbrevEntry>& abbrevs)
      : world(qv::textengine::EngineWorldOptions{width, height, false, false, entities, abbrevs, ""}),
        dc(world.dc()) {}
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
