// The world of every document type, the first associated document of a
// world, and the separator masks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_server.h"
#include "search/CQVSearchClient.h"
#include "search_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::search::test {
namespace {

class WorldTest : public SearchTest {
 protected:
  int WorldOf(LONG typeId) {
    int world = -1;
    client.GetWorldOfType(typeId, &world);
    return world;
  }
  CQVSearchClient client;
};

// The world of type index i (0 to 34; the twin i + 35 has the same one but
// for ACTU-FLASHFIXE), FLASHFIXE as in any world but the maps'.
int ExpectedWorld(int i) {
  if (i >= 35) return i == 68 ? 0 : ExpectedWorld(i - 35);
  if (i == 0 || i == 32) return 6;
  if (i == 19) return 3;
  if ((i >= 20 && i <= 24) || i == 26 || i == 27 || i == 33 || i == 34) return 1;
  if (i == 28) return 2;
  if (i == 29) return 4;
  if (i == 30) return 5;
  if (i == 31) return 7;
  return 0;
}

TEST_F(WorldTest, EverySeventyTypes) {
  for (int current : {0, 1, 3, 6, -1}) {
    m_frame.m_nWorld = current;
    for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
      const int expected = i == 33 && current == 6 ? 6 : ExpectedWorld(i);
      EXPECT_EQ(WorldOf(TypeIdOf(i)), expected) << g_szDocTypes[i] << " in world " << current;
    }
  }
  m_frame.m_nWorld = 0;
  EXPECT_EQ(WorldOf(TypeIdOf(68)), 0);  // ACTU-FLASHFIXE
  EXPECT_EQ(WorldOf(TypeIdOf(69)), 1);  // ACTU-QTVR
  EXPECT_EQ(WorldOf(5), 0);             // no type's
  EXPECT_EQ(WorldOf(0), 0);
}

TEST_F(WorldTest, EarlierTestsWinAndUnmappedTypesMatchNothing) {
  // Atlas is tested before media: an id both hold is the atlas's.
  m_frame.m_typeIds[20] = TypeIdOf(28);
  EXPECT_EQ(WorldOf(TypeIdOf(28)), 2);
  // A word the server did not map has id 0: a document of base 0 is no
  // COPILOTE document.
  m_frame.m_typeIds[0] = 0;
  m_frame.m_typeIds[35] = 0;
  EXPECT_EQ(WorldOf(0), 0);
  int world = 9;
  QVSetSearchHost(nullptr);
  client.GetWorldOfType(TypeIdOf(28), &world);
  EXPECT_EQ(world, 0);
  QVSetSearchHost(&m_frame);
}

TEST_F(WorldTest, FirstAssociatedDocumentOfAWorld) {
  FakeServer server;
  FakeSetClass setClass(&server);
  m_frame.m_pServer = &server;
  auto item = [](int idl, int type) {
    return "d|" + std::to_string(idl) + "|" + std::to_string(idl) + "|0|" + std::to_string(TypeIdOf(type)) + "|0";
  };
  server.byKeyword[1] = {item(10, 19), item(11, 64), item(12, 29), item(13, 30), item(14, 67), item(15, 31),
                         item(16, 63)};
  for (int i = 10; i <= 16; ++i) server.SetLabel(server.byKeyword[1][static_cast<size_t>(i - 10)], "d", std::to_string(i));
  client.SetAssociatedSource(1, nullptr);
  client.FindAssociatedDocuments();
  const struct {
    int world;
    LONG idl;  // 0: none
  } cases[] = {{2, 16}, {4, 11}, {5, 13}, {6, 14}, {7, 15}, {3, 0}, {0, 0}, {1, 0}, {8, 0}};
  for (const auto& c : cases) {
    CQVDocRef found;
    EXPECT_EQ(client.FindAssociatedOfWorld(c.world, &found), c.idl != 0) << c.world;
    if (c.idl) {
      EXPECT_EQ(found.m_nIDL, c.idl) << c.world;
    }
  }
  EXPECT_FALSE(client.FindAssociatedOfWorld(2, nullptr));
  client.ClearAssociatedDocuments();
  m_frame.m_pServer = nullptr;
}

TEST(Separators, MaskedAndBack) {
  CString word = "l'\xE9t\xE9 de s.a./x";
  CQVSearchClient::MaskSeparators(word);
  EXPECT_EQ(std::string(word), "l\x03\xE9t\xE9\x04" "de\x04s\x02" "a\x02\x01x");
  EXPECT_EQ(word.FindOneOf(" './"), -1);
  CStringArray words;
  words.Add(word);
  words.Add("");
  words.Add("d\x03" "abord");
  CQVSearchClient::UnmaskSeparators(words);
  EXPECT_EQ(std::string(words[0]), "l'\xE9t\xE9 de s.a./x");
  EXPECT_EQ(std::string(words[1]), "");
  EXPECT_EQ(std::string(words[2]), "d'abord");
}

}  // namespace
}  // namespace qv::search::test
