// The plan outlines of the sample installation (data/plans) against the
// base: every key they name leads where the tree takes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "server_fixture.h"

namespace qv::contentserver::test {
namespace {

// One line of an outline. The branch flag is not in the text: it is set when the next line read
// lies deeper.
struct Entry {
  int depth;
  std::string key;
  std::string label;  // Windows-1252
  bool branch = false;
};

// Reads an outline into a flat list in file order. A line has two spaces per level, the key, a tab
// and a UTF-8 label, so four leading spaces mean depth 2. Empty lines and lines starting with #
// are skipped.
std::vector<Entry> ReadOutline(const char* name) {
  const char* source = std::getenv("QV_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(source ? source : ".") / "data" / "plans" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::vector<Entry> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t spaces = line.find_first_not_of(' ');
    EXPECT_EQ(spaces % 2, 0u) << line;
    const size_t tab = line.find('\t', spaces);
    EXPECT_NE(tab, std::string::npos) << line;
    bool lossy = false;
    // The label must fit in Windows-1252. A character that does not would become "?" and set
    // lossy, which fails the test.
    Entry e{static_cast<int>(spaces / 2), line.substr(spaces, tab - spaces),
            qv::utf8_to_cp1252(line.substr(tab + 1), '?', &lossy)};
    EXPECT_FALSE(lossy) << line;
    EXPECT_EQ(e.key.find_first_of(" \t"), std::string::npos) << line;
    if (!out.empty()) {
      // A line may go down one level at most but may come up by any number.
      EXPECT_LE(e.depth, out.back().depth + 1) << line;
      // At this point out.back() is still the line before, so this has to run before the new entry
      // is pushed.
      if (e.depth > out.back().depth) out.back().branch = true;
    } else {
      EXPECT_EQ(e.depth, 0);
    }
    out.push_back(e);
  }
  return out;
}

// The number after the second "@" of a key.
LONG NumberOf(const std::string& key) {
  // "A@7@42" gives 42. A key with fewer than two "@", or with no number after the second, gives 0,
  // which callers take as "no document".
  const size_t first = key.find('@');
  const size_t second = first == std::string::npos ? first : key.find('@', first + 1);
  return second == std::string::npos ? 0 : std::atol(key.c_str() + second + 1);
}

size_t Children(const std::string& key) {
  Bstr kind = Bstr::Ansi("THEGPNATREF");
  Bstr k = Bstr::Ansi(key);
  ComPtr<IQVResultSet> set;
  EXPECT_EQ(ServerEnvironment::Get().Server()->GetTreeChildren(kind, k, set.put()), S_OK) << key;
  return Items(set.get()).size();
}

size_t ById(LONG idl) {
  Bstr kind = Bstr::Ansi("ID");
  ComPtr<IQVResultSet> set;
  EXPECT_EQ(ServerEnvironment::Get().Server()->FindById(kind, idl, set.put()), S_OK);
  return Items(set.get()).size();
}

TEST(Plans, ThematicPlanLeadsToBranchesDocumentsAndLinks) {
  const auto plan = ReadOutline("CODETHEGP_THEGP.outline");
  EXPECT_GE(plan.size(), 55u);
  int deepest = 0, documents = 0, links = 0, missingLinks = 0;
  bool wide = false;
  std::map<std::string, bool> keys;
  // All keys are gathered before the walk, because a link may name a key that comes later in the
  // outline.
  for (const Entry& e : plan) keys[e.key] = true;
  for (const Entry& e : plan) {
    deepest = std::max(deepest, e.depth);
    // The label is in Windows-1252, one byte to a character, so its size is its length in
    // characters.
    wide = wide || e.label.size() > 60;
    if (e.key.rfind("ID", 0) == 0) {
      EXPECT_GE(ById(std::atol(e.key.c_str() + 2)), 1u) << e.key;
      ++documents;
    } else if (e.key[0] == '*') {
      ++links;
      // A link is "*" followed by the key it leads to. The comparison adds 1 when the outline has
      // no such key, and exactly one of the two links is expected to be like that.
      missingLinks += !keys.count(e.key.substr(1));
    } else if (!e.branch) {
      const size_t n = Children(e.key);
      EXPECT_GE(n, 5u) << e.key;
      EXPECT_LE(n, 300u) << e.key;
    } else {
      // The count is ignored, but the call still checks that the server answers S_OK for the key.
      Children(e.key);  // a domain, possibly without documents of its own
    }
  }
  EXPECT_GE(deepest, 3);
  EXPECT_GE(documents, 10);
  EXPECT_EQ(links, 2);
  EXPECT_EQ(missingLinks, 1);
  EXPECT_TRUE(wide);
}

TEST(Plans, MediaPlanLeavesAreMediaDocuments) {
  for (const Entry& e : ReadOutline("MEDIA_DOMAINESMEDIA1.outline")) {
    if (e.branch) continue;
    const LONG idl = NumberOf(e.key);
    // Stops at a key without a document number. It also guarantees that the key has an "@", on
    // which the image number check below relies.
    ASSERT_GT(idl, 0) << e.key;
    Bstr kind = Bstr::Ansi("ID");
    ComPtr<IQVResultSet> set;
    ASSERT_EQ(ServerEnvironment::Get().Server()->FindById(kind, idl, set.put()), S_OK);
    const auto items = Items(set.get());
    ASSERT_EQ(items.size(), 1u) << e.key;
    EXPECT_TRUE(TypeIndex(items[0].base) % 35 >= 20) << e.key;
    EXPECT_GT(std::atoi(e.key.c_str() + e.key.find('@') + 1), 1) << e.key;  // an image number
  }
}

TEST(Plans, FiguresPlanHasItsTwoFixedBranches) {
  const auto plan = ReadOutline("CHIFFRES.outline");
  // ASSERT because entry 396 is read below, which needs at least 397 entries.
  ASSERT_GE(plan.size(), 397u);
  EXPECT_TRUE(plan[0].branch);
  EXPECT_TRUE(plan[396].branch);
  EXPECT_EQ(plan[396].depth, 0);
  const LONG figures = TypeId("CHIFFRES");
  for (const Entry& e : plan) {
    if (e.branch) continue;
    ComPtr<IUnknown> element;
    EXPECT_EQ(ServerEnvironment::Get().Server()->GetDataElement2(NumberOf(e.key), figures, element.put()), S_OK)
        << e.key;
  }
}

TEST(Plans, AtlasAndSchoolTreesLeadToTheirDocuments) {
  for (const Entry& e : ReadOutline("ATLAS.outline")) {
    if (e.key.rfind("ID", 0) == 0) {
      EXPECT_EQ(ById(std::atol(e.key.c_str() + 2)), 1u) << e.key;
    } else {
      Children(e.key);
    }
  }
  EXPECT_GE(Children("ATLAS_AFRIQUE"), 3u);
  int tables = 0;
  for (const Entry& e : ReadOutline("ARBRE_PERISCOLAIRE.outline")) {
    if (e.branch) continue;
    // A leaf leads either to a document, by the number after its second "@", or to a table page,
    // where that part is a name and reads as 0.
    if (NumberOf(e.key) >= 1) {
      EXPECT_EQ(ById(NumberOf(e.key)), 1u) << e.key;
    } else {
      // A table page: the key's text after its second "@", then ".htm".
      EXPECT_EQ(e.key.substr(e.key.find('@', e.key.find('@') + 1) + 1) + ".htm", "calendrier_vaccinal.htm");
      ++tables;
    }
  }
  EXPECT_EQ(tables, 1);
}

}  // namespace
}  // namespace qv::contentserver::test
