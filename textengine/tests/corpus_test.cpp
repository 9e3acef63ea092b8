// The markup corpus of data/corpus: together its articles use every tag kind,
// and each lays out and draws in both area modes.

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class CorpusTest : public EngineTest {
 protected:
  static std::string Read(const char* name) {
    const char* src = std::getenv("QV_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : QV_SOURCE_ROOT) + "/data/corpus/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(CorpusTest, EveryKindOccursAndEveryArticleLaysOutAndDraws) {
  WriteCatalogues({{"oelig", 0x9C, "News Gothic MT", 0}, {"times", 0xB4, "Symbol", 2}, {"alpha", 0x61, "Symbol", 2},
                   {"schwa", 0, "News Gothic MT", 0}, {"nbsp", 0xA0, "News Gothic MT", 0}},
                  {{"HTA", "HTA", "hypertension artérielle"}, {"ECG", "ECG", "électrocardiogramme"}});
  std::set<int> kinds;
  for (const char* name : {"coeur.txt", "sang.txt", "malformed.txt", "coupures.txt", "tableaux.txt"}) {
    std::string text = Read(name);
    ASSERT_FALSE(text.empty()) << name;
    for (bool rect : {false, true}) {
      auto e = MakeEngine(text.c_str(), 10, 10, 390, 290, rect);
      for (int p = 0; p < e->m_nTextLen; ++p) {
        int index;
        WORD kind;
        if (e->ParseTagAt(p, &index, &kind)) kinds.insert(kind);
      }
      EXPECT_EQ(e->Layout(m_mem->dc()), 0) << name;
      EXPECT_EQ(e->Draw(m_mem->dc()), 0) << name;
      WORD pages = 0;
      e->GetPageCount(&pages);
      EXPECT_GE(pages, 1) << name;
    }
  }
  for (int k = 0; k <= 25; ++k) EXPECT_TRUE(kinds.count(k)) << "kind " << k;
}

}  // namespace
}  // namespace qv::textengine::test
