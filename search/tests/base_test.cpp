// The search client over the sample installation: its content server and
// base, its spelling engine and lexicons, created and loaded as the viewer
// does, with a frame window as the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/objbase.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/winbase.h"
#include "search/CQVSearchClient.h"
#include "search_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::search::test {
namespace {

const bool g_environment = UseSearchEnvironment(true);

using Lines = std::vector<std::string>;

class BaseTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // The viewer runs in its program folder, where the spelling engine is.
    ASSERT_TRUE(SetCurrentDirectoryA(kBin));
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, 7, IID_IQVContentServer,
                               reinterpret_cast<void**>(&m_server)),
              S_OK);
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(u"VORNA_MEDICAL"));
    ASSERT_EQ(m_server->OpenBase(name, 0, 0), S_OK);
    SysFreeString(name);
    // The type table, as the application maps it at start-up.
    for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
      BSTR word = CString(g_szDocTypes[i]).AllocSysString();
      LONG id = 0;
      m_server->GetTypeId(word, &id);
      SysFreeString(word);
      m_frame.m_typeIds[static_cast<size_t>(i)] = id;
    }
    m_frame.m_pServer = m_server;
  }
  void TearDown() override {
    client.reset();
    if (m_server) {
      m_server->CloseBase();
      m_server->Release();
    }
    m_server = nullptr;
    SearchTest::TearDown();
  }
  const CQVDocRef* Record(int i) const {
    return static_cast<const CQVDocRef*>(client->GetResultArray()[i]);
  }
  // Labels of the results, in order.
  Lines Labels() const {
    Lines out;
    for (int i = 0; i < client->GetResultArray().GetSize(); ++i) out.push_back(std::string(Record(i)->m_strLabel));
    return out;
  }
  bool HasLabel(const char* label) const {
    for (const std::string& l : Labels())
      if (l == label) return true;
    return false;
  }

  IQVContentServer* m_server = nullptr;
  std::unique_ptr<CQVSearchClient> client = std::make_unique<CQVSearchClient>();
};

// "cœur": hits of the simple search, of the thematic complement (band 4)
// and of the full-text complement (a relevance below 0x100), grouped.
TEST_F(BaseTest, HeartGivesGroupedHitsOfEveryPass) {
  client->Search("c\x9Cur", CQVSearchClient::kSimple, 0);
  EXPECT_TRUE(m_frame.m_results.IsGrouped());
  EXPECT_TRUE(m_prompts.empty());
  int simple = 0, thematic = 0, fullText = 0;
  for (int i = 0; i < client->GetResultArray().GetSize(); ++i) {
    const LONG flags = Record(i)->m_nFlags;
    if (flags < 0x100) {
      ++fullText;
    } else if (((flags >> 9) & 7) == 4) {
      ++thematic;
    } else {
      ++simple;
    }
  }
  EXPECT_GT(simple, 0);
  EXPECT_GT(thematic, 0);
  EXPECT_GT(fullText, 0);
  // The headword first: the best key of the labels.
  EXPECT_EQ(std::string(Record(0)->m_strLabel), "C\x9Cur");
  EXPECT_EQ(std::string(Record(0)->m_strTitle), "<B>C\x9Cur</B> (anatomie)");
  EXPECT_EQ(Record(0)->m_nBase, m_frame.GetTypeId(11));
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"c\x9Cur"});
  EXPECT_EQ(m_frame.m_statuses.back(), V2_ISREADY);
  EXPECT_TRUE(m_frame.m_corrections.empty());
}

TEST_F(BaseTest, DottedAbbreviationFindsItsWord) {
  client->Search("S.I.D.A.", CQVSearchClient::kSimple, 0);
  ASSERT_GT(client->GetResultArray().GetSize(), 0);
  EXPECT_EQ(std::string(Record(0)->m_strLabel), "Sida");
  EXPECT_TRUE(m_frame.m_corrections.empty());
}

// A full-text search of a misspelled word: no hit, the engine's suggestions
// from the articles' lexicon in the list dialog, the pick searched.
TEST_F(BaseTest, MisspelledWordCorrectedAfterTheSuggestionList) {
  Answer({1});
  client->Search("alzeimer", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(m_frame.m_corrections, Lines{"alzeimer / alzeimer/"});
  ASSERT_EQ(m_prompts.size(), 1u);
  EXPECT_EQ(m_prompts[0].rfind("list:alzeimer|alzheimer", 0), 0u) << m_prompts[0];
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"alzheimer"});
  EXPECT_TRUE(HasLabel("Maladie d'Alzheimer"));
  // Closing the list keeps the word: nothing is found.
  Answer({0});
  client->Search("alzeimer", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(m_frame.m_queryTexts.back(), "alzeimer");
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
}

TEST_F(BaseTest, WordWithoutItsAccentFindsIt) {
  client->Search("diabete", CQVSearchClient::kSimple, 0);
  ASSERT_GT(client->GetResultArray().GetSize(), 0);
  EXPECT_EQ(std::string(Record(0)->m_strLabel), "Diab\xE8te");
  // The lexicon knows the word with its accent, and offers it first.
  Answer({0});
  EXPECT_EQ(std::string(m_frame.CorrectSpelling("Diabete", "diabete/")), "diabete");
  EXPECT_EQ(m_frame.m_suggestions.back().rfind("diab\xE8te|", 0), 0u) << m_frame.m_suggestions.back();
  ASSERT_EQ(m_prompts.size(), 1u);
  EXPECT_EQ(m_prompts[0].rfind("list:diabete|diab\xE8te", 0), 0u);
}

TEST_F(BaseTest, YearInTheChronologyGivesItsRecord) {
  client->Search("1928", CQVSearchClient::kSimple, 4);
  ASSERT_EQ(client->GetResultArray().GetSize(), 1);
  const CQVDocRef* record = Record(0);
  EXPECT_EQ(std::string(record->m_strTitle), "Chronologie : 1928");
  EXPECT_EQ(std::string(record->m_strLabel), "3309");
  EXPECT_EQ(record->m_nIDL, 3382);
  EXPECT_EQ(record->m_nBase, m_frame.GetTypeId(29));
  // What the chronology renderer is given exists in the base.
  CQVDocRef entry;
  EXPECT_TRUE(client->LoadDocRef(3382, &entry, FALSE));
}

}  // namespace
}  // namespace qv::search::test
