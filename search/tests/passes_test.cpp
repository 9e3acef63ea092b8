// The query passes against a recording content server: what is asked in
// which order, the dotted rule, the corrected retry, the thematic merge and
// its prompt, the result limit, the full-text pass, the analysed and
// chronology worlds, the hidden phrases, the keyword search and the word
// look-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_server.h"
#include "search/CQVSearchClient.h"
#include "search_fixture.h"
#include "shell/common/QVConstants.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qv::search::test {
namespace {

const bool g_environment = UseSearchEnvironment(false);

using Lines = std::vector<std::string>;

class PassTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    setClass = std::make_unique<FakeSetClass>(&server);
    m_frame.m_pServer = &server;
    // No correction unless a test gives one: the query comes back as it was.
    m_frame.m_correctHook = [](const CString& query, const CString&) { return query; };
  }
  void TearDown() override {
    client.reset();
    EXPECT_EQ(server.liveSets, 0) << "result sets left unreleased";
    setClass.reset();
    SearchTest::TearDown();
  }

  static std::vector<std::string> Titles(const CQVDocRefArray& records) {
    std::vector<std::string> out;
    for (int i = 0; i < records.GetSize(); ++i) out.push_back(std::string(static_cast<CQVDocRef*>(records[i])->m_strTitle));
    return out;
  }
  bool Ready() const { return !m_frame.m_statuses.empty() && m_frame.m_statuses.back() == V2_ISREADY; }

  FakeServer server;
  std::unique_ptr<FakeSetClass> setClass;
  std::unique_ptr<CQVSearchClient> client = std::make_unique<CQVSearchClient>();
};

TEST_F(PassTest, SimpleSearchRunsSimpleThematicAndFullText) {
  server.SetHitCount(Kind::Simple, "coeur", 3);
  server.SetHitCount(Kind::Thematic, "coeur", 2, 0x10800, 1007, 10);
  server.SetHitCount(Kind::FullText, "coeur", 1, 40, 1007, 20);
  client->Search("coeur", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(server.log, (Lines{"Analyse coeur [||||]",
                               "Search coeur|coeur/|coeur/||coeur flags=1",
                               "Thematic coeur|coeur/|coeur/||coeur flags=1",
                               "Append 2",
                               "EndMerge",
                               "Analyse coeur [||||]",
                               "FullText coeur|coeur/|coeur/||coeur flags=1",
                               "Append 1",
                               "Labels 6"}));
  EXPECT_EQ(client->GetResultArray().GetSize(), 6);
  EXPECT_EQ(m_frame.m_statuses, (std::vector<UINT>{V2_ISSEARCHING, V2_ISSEARCHING, V2_ISSEARCHING, V2_ISREADY}));
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"coeur"});
  EXPECT_TRUE(m_frame.m_results.IsGrouped());
  EXPECT_FALSE(client->IsMergeAsked());
  EXPECT_EQ(server.liveSets, 1);  // the current set only
  // Forms 1, 2, 4 and 5 of the simple analysis are kept; a thematic search
  // then starts from them.
  EXPECT_EQ(std::string(client->GetStoredForm(2)), "coeur/");
  server.log.clear();
  client->Search("coeur", CQVSearchClient::kThematic, 3);
  EXPECT_EQ(server.log.at(0), "Analyse coeur [coeur|coeur/||coeur|coeur/]");
  EXPECT_EQ(server.log.at(1), "Thematic coeur|coeur/|coeur/||coeur flags=8");
}

// The dotted rule: a query at least half of whose characters are full stops
// is searched with blanks, then without them, then corrected.
TEST_F(PassTest, DottedRuleAndItsBoundaries) {
  const struct {
    const char* query;
    Lines searches;  // form 1 of each simple search
  } cases[] = {
      {"s.i.d.a.", {"s i d a ", "sida", "sida"}},  // 4 stops in 8
      {"a.b.c", {"a b c", "abc", "abc"}},          // 2 in 5
      {"a.b", {"a b", "ab", "ab"}},                 // 1 in 3
      {"ab.cd", {"ab.cd", "ab.cd"}},                // 1 in 5: not dotted
      {"x", {"x", "x", "x"}},                       // one character: dotted even without a stop
  };
  for (const auto& c : cases) {
    server.log.clear();
    client->Search(c.query, CQVSearchClient::kSimple, 0);
    Lines searches;
    for (const std::string& call : server.Calls("Search")) searches.push_back(call.substr(0, call.find('|')));
    EXPECT_EQ(searches, c.searches) << c.query;
  }
  // Dotted: forms 2 and 5 become form 1 and "/"; the second round passes
  // form 2 in the place of form 5.
  server.log.clear();
  client->Search("a.b", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(server.Calls("Search").at(0), "a b|a b/|a b/||a b flags=1");
  EXPECT_EQ(server.Calls("Search").at(1), "ab|ab/|ab/||ab flags=1");
  // A one-character query: form 1 and "/".
  server.log.clear();
  client->Search("x", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(server.Calls("Search").at(0), "x|x/|x/||x flags=1");
}

TEST_F(PassTest, DottedQueryFoundWithoutBlanksIsNotCorrected) {
  server.SetHitCount(Kind::Simple, "SIDA", 2);
  client->Search("S.I.D.A.", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(server.Calls("Search").size(), 2u);
  EXPECT_TRUE(m_frame.m_corrections.empty());
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"S.I.D.A."});
  EXPECT_EQ(client->GetResultArray().GetSize(), 2);
}

TEST_F(PassTest, NoHitRetriesOnceWithTheCorrection) {
  m_frame.m_correctHook = [](const CString&, const CString&) { return CString("alzheimer"); };
  server.SetHitCount(Kind::Simple, "alzheimer", 1);
  client->Search("alzeimer", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(m_frame.m_corrections, Lines{"alzeimer / alzeimer/"});
  EXPECT_EQ(server.Calls("Search"), (Lines{"alzeimer|alzeimer/|alzeimer/||alzeimer flags=1",
                                            "alzheimer|alzheimer/|alzheimer/||alzheimer flags=1"}));
  // The corrected text is the query text; the full-text complement of the
  // pass searches the query as given and leaves that text.
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"alzheimer"});
  EXPECT_EQ(server.Calls("FullText").at(0).substr(0, 9), "alzeimer|");
  EXPECT_EQ(client->GetResultArray().GetSize(), 1);
  // No second retry when the correction finds nothing either.
  server.log.clear();
  m_frame.m_corrections.clear();
  client->Search("zzz", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(m_frame.m_corrections.size(), 1u);
  EXPECT_EQ(server.Calls("Search").size(), 2u);
}

// MAX_RES 500: when the thematic pass runs, when it asks, what the answers do.
TEST_F(PassTest, ThematicMergeAndItsPrompt) {
  const struct {
    int simple, thematic;
    std::vector<int> answers;
    bool thematicRuns, asked;
    int shown;  // records read
  } cases[] = {
      {300, 250, {1}, true, true, 300},   // 550 > 500: asked; Yes keeps the thematic hits out
      {300, 250, {2}, true, true, 550},   // No merges them, and the limit prompt does not follow
      {250, 250, {}, true, false, 500},   // 500: merged without asking
      {500, 250, {}, false, false, 500},  // the simple count at the limit: no thematic pass
      {0, 900, {1}, true, false, 900},    // nothing simple: merged without asking; then the limit prompt
  };
  for (const auto& c : cases) {
    server.SetHitCount(Kind::Simple, "os", c.simple);
    server.SetHitCount(Kind::Thematic, "os", c.thematic, 0x10800, 1007, 2000);
    server.log.clear();
    m_prompts.clear();
    Answer(c.answers);
    client->Search("os", CQVSearchClient::kSimple, 0);
    SCOPED_TRACE(std::to_string(c.simple) + " + " + std::to_string(c.thematic));
    EXPECT_EQ(server.Calls("Thematic").size(), c.thematicRuns ? 1u : 0u);
    EXPECT_EQ(client->IsMergeAsked(), c.asked ? TRUE : FALSE);
    EXPECT_EQ(client->GetResultArray().GetSize(), c.shown);
    EXPECT_EQ(m_prompts.size(), c.answers.size());
    if (c.asked) {
      ASSERT_FALSE(m_prompts.empty());
      EXPECT_NE(m_prompts[0].find("550"), std::string::npos) << m_prompts[0];
    }
    const Lines merges = [&] {
      Lines out;
      for (const std::string& l : server.log)
        if (l.rfind("Append", 0) == 0 || l == "EndMerge") out.push_back(l);
      return out;
    }();
    Lines expected;
    if (c.thematicRuns) {
      if (!(c.asked && c.answers[0] == 1)) expected.push_back("Append " + std::to_string(c.thematic));
      expected.push_back("EndMerge");
    }
    expected.push_back("Append 0");  // the full-text complement
    EXPECT_EQ(merges, expected);
  }
}

// The result limit of the reader: world 0 asks above the limit, never in
// world 3; a refusal leaves the results empty and the flag set.
TEST_F(PassTest, ResultLimitPrompt) {
  server.SetHitCount(Kind::Simple, "a", 501, 0x10000);
  server.SetHitCount(Kind::Simple, "b", 500, 0x10000);
  Answer({2});
  client->Search("a", CQVSearchClient::kSimple, 0);
  ASSERT_EQ(m_prompts.size(), 1u);
  EXPECT_NE(m_prompts[0].find("501"), std::string::npos);
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
  EXPECT_TRUE(m_frame.m_bCancelled);
  EXPECT_FALSE(Ready()) << "a refused read ends without the ready status";
  EXPECT_TRUE(server.Calls("Thematic").empty());

  Answer({1});
  client->Search("a", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(client->GetResultArray().GetSize(), 501);
  EXPECT_FALSE(m_frame.m_bCancelled);
  EXPECT_TRUE(Ready());

  m_prompts.clear();
  client->Search("b", CQVSearchClient::kSimple, 0);
  client->Search("a", CQVSearchClient::kSimple, 3);
  EXPECT_TRUE(m_prompts.empty());
  EXPECT_EQ(client->GetResultArray().GetSize(), 501);
}

TEST_F(PassTest, FullTextSearch) {
  server.SetHits(Kind::FullText, "coeur", {"Coeur|1|1|80|1007|0", "Poumon|2|2|37|1007|0"});
  server.SetLabel("Coeur|1|1|80|1007|0", "C\x9Cur", "21");
  server.SetLabel("Poumon|2|2|37|1007|0", "Poumon", "64");
  client->Search("coeur", CQVSearchClient::kFullText, 0);
  EXPECT_FALSE(m_frame.m_results.IsGrouped());
  EXPECT_EQ(Titles(client->GetResultArray()), (Lines{"C\x9Cur (pertinence 80)", "Poumon (pertinence 37)"}));
  CQVDocRef first;
  ASSERT_TRUE(client->GetResult(0, &first));
  EXPECT_EQ(first.m_nFlags, 0);
  // Stored form 2 gains a copy with the words' first letters swapped.
  EXPECT_EQ(std::string(client->GetStoredForm(2)), "coeur/Coeur/");
  // The world is the frame's, not the caller's.
  m_frame.m_nWorld = 5;
  server.log.clear();
  client->Search("coeur", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(server.log.at(0), "Analyse coeur [|coeur/Coeur/|||]");
  EXPECT_EQ(server.Calls("FullText").at(0), "coeur|coeur/|coeur/||coeur flags=32");
}

TEST_F(PassTest, FullTextAsksAboveTheLimitEvenAfterAMergePrompt) {
  server.SetHitCount(Kind::Simple, "os", 300);
  server.SetHitCount(Kind::Thematic, "os", 250, 0x10800, 1007, 2000);
  Answer({1});
  client->Search("os", CQVSearchClient::kSimple, 0);
  ASSERT_TRUE(client->IsMergeAsked());
  server.SetHitCount(Kind::FullText, "os", 501, 50);
  Answer({2});
  client->Search("os", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(m_prompts.size(), 2u);
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
  EXPECT_TRUE(m_frame.m_bCancelled);
}

TEST_F(PassTest, FullTextRetriesAloneButNeverAsAComplement) {
  m_frame.m_correctHook = [](const CString&, const CString&) { return CString("coeur"); };
  server.SetHitCount(Kind::FullText, "coeur", 2, 60);
  client->Search("ceur", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(m_frame.m_corrections.size(), 1u);
  EXPECT_EQ(server.Calls("FullText").size(), 2u);
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"coeur"});
  EXPECT_EQ(client->GetResultArray().GetSize(), 2);

  // As the complement of a simple search with hits: one full-text call.
  server.SetHitCount(Kind::Simple, "ceur", 1);
  m_frame.m_corrections.clear();
  server.log.clear();
  client->Search("ceur", CQVSearchClient::kSimple, 0);
  EXPECT_TRUE(m_frame.m_corrections.empty());
  EXPECT_EQ(server.Calls("FullText").size(), 1u);
}

TEST_F(PassTest, AnalysedSearchOfTheAtlas) {
  m_frame.m_correctHook = [](const CString&, const CString&) { return CString("france"); };
  server.SetHitCount(Kind::Analysed, "france", 2, 0x10000, TypeIdOf(28));
  client->Search("frnace", CQVSearchClient::kSimple, 2);
  EXPECT_EQ(server.Calls("Analysed"),
            (Lines{"frnace|frnace/|frnace/||frnace flags=0", "france|france/|france/||france flags=0"}));
  EXPECT_TRUE(server.Calls("Thematic").empty());
  EXPECT_TRUE(server.Calls("FullText").empty());
  EXPECT_EQ(m_frame.m_queryTexts, Lines{"frnace"});
  EXPECT_EQ(client->GetResultArray().GetSize(), 2);
  EXPECT_TRUE(client->GetStoredForm(1).IsEmpty());
  EXPECT_TRUE(Ready());
}

TEST_F(PassTest, ChronologyLookUpMakesOneRecord) {
  server.chronology["1928"] = {1, "4007"};
  client->Search("1928", CQVSearchClient::kSimple, 4);
  EXPECT_EQ(server.log, (Lines{"LookupCount 1928", "LookupText 1928"}));
  ASSERT_EQ(client->GetResultArray().GetSize(), 1);
  CQVDocRef record;
  ASSERT_TRUE(client->GetResult(0, &record));
  EXPECT_EQ(std::string(record.m_strTitle), "Chronologie : 1928");
  EXPECT_EQ(std::string(record.m_strLabel), "4007");
  EXPECT_EQ(record.m_nIDL, 3382);
  EXPECT_EQ(record.m_nIdArticle, 3382);
  EXPECT_EQ(record.m_nBase, TypeIdOf(29));
  EXPECT_EQ(record.m_nFlags, 0);
  EXPECT_EQ(m_frame.m_statuses, (std::vector<UINT>{V2_ISSEARCHING}));
  // Nothing in the chronology: the simple search, with the world's flags.
  server.log.clear();
  client->Search("1927", CQVSearchClient::kSimple, 4);
  EXPECT_EQ(server.Calls("Search").at(0), "1927|1927/|1927/||1927 flags=16");
}

TEST_F(PassTest, HiddenPhrasesAndEmptyQueries) {
  client->Search("open quarrystones", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(m_frame.m_movies, Lines{"GE\\util.inf"});
  EXPECT_EQ(server.Calls("Search").at(0).substr(0, 8), "pignouf|");
  client->Search("showcar marbled to lynx", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(m_frame.m_movies, (Lines{"GE\\util.inf", "GE\\defaut.inf"}));
  server.log.clear();
  client->Search("Open quarrystones", CQVSearchClient::kSimple, 0);
  EXPECT_EQ(m_frame.m_movies.size(), 2u);
  EXPECT_EQ(server.Calls("Search").at(0).substr(0, 18), "Open quarrystones|");

  server.SetHitCount(Kind::Simple, "os", 2);
  client->Search("os", CQVSearchClient::kSimple, 0);
  m_frame.m_statuses.clear();
  server.log.clear();
  client->Search("", CQVSearchClient::kFullText, 0);
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
  EXPECT_TRUE(server.log.empty());
  EXPECT_TRUE(m_frame.m_statuses.empty());
  EXPECT_FALSE(m_frame.m_results.IsGrouped());
}

TEST_F(PassTest, KeywordSearch) {
  const LONG cartes = TypeIdOf(32);
  // Two kept hits with maps, one approximate: the approximate one goes.
  server.SetHits(Kind::Simple, "rhin", {"Rhin|10|10|65537|1126|0", "Rhone|11|11|65793|1126|0", "Rien|12|12|65536|1126|0"});
  client->SearchKeyword("rhin");
  EXPECT_EQ(server.Calls("Search").at(0), "rhin|rhin/|rhin/||rhin flags=64");
  // One hit left: its maps replace it.
  EXPECT_EQ(server.Calls("FindByIdInBase"), Lines{"1126 10"});
  EXPECT_EQ(client->GetKeywordArray().GetSize(), 0) << "a hit without maps leaves nothing";
  EXPECT_FALSE(m_frame.m_results.IsGrouped());

  server.byIdInBase[{1126, 10}] = {"Rhin|10|10|0|1126|0"};
  server.byKeyword[10] = {"Carte A|10|300|0|" + std::to_string(cartes) + "|0",
                          "Carte B|31|301|0|" + std::to_string(cartes) + "|0", "Photo|32|302|0|1154|0"};
  m_frame.m_results.SetGrouped(FALSE);
  client->SearchKeyword("rhin");
  std::vector<LONG> flags;
  for (int i = 0; i < client->GetKeywordArray().GetSize(); ++i)
    flags.push_back(static_cast<CQVDocRef*>(client->GetKeywordArray()[i])->m_nFlags);
  EXPECT_EQ(flags, (std::vector<LONG>{1, 2}));
  EXPECT_FALSE(m_frame.m_results.IsGrouped()) << "one hit leaves the grouping as it was";
  EXPECT_EQ(std::string(client->GetStoredForm(1)), "rhin");

  // Two approximate hits with maps: both go, the list is empty and grouped.
  server.SetHits(Kind::Simple, "rone", {"Rhone|11|11|65793|1126|0", "Rome|13|13|65793|1126|0"});
  client->SearchKeyword("rone");
  EXPECT_EQ(client->GetKeywordArray().GetSize(), 0);
  EXPECT_TRUE(m_frame.m_results.IsGrouped());
}

// The records a keyword search drops are deleted: repeating an identical
// search does not make the program hold more memory.
TEST_F(PassTest, KeywordSearchFreesWhatItDrops) {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("Doc " + std::to_string(i) + "|" + std::to_string(i) + "|1|65536|1126|0");
  many.push_back("Kept|900|900|65537|1126|0");
  many.push_back("Kept2|901|901|65537|1126|0");
  many.push_back("Approx|902|902|65793|1126|0");
  server.SetHits(Kind::Simple, "doc", many);
  auto run = [&] {
    client->SearchKeyword("doc");
    client->ClearKeywordResults();
    server.log.clear();
    server.log.shrink_to_fit();
    m_frame.m_statuses.clear();
    m_frame.m_statuses.shrink_to_fit();
    m_frame.m_queryTexts.clear();
    m_frame.m_queryTexts.shrink_to_fit();
  };
  run();
  // Other threads of the process allocate too, so the count is allowed a
  // little drift; 200 records kept per search would be far above it.
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int i = 0; i < 10; ++i) run();
  const size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after, before + 4096) << after - before;
#else
  GTEST_SKIP() << "needs AddressSanitizer's allocator statistics";
#endif
}

TEST_F(PassTest, WordLookUp) {
  server.SetHitCount(Kind::Simple, "os", 2);
  client->LookUpWord("os");
  EXPECT_EQ(server.Calls("Search"), Lines{"os|os/|os/||os flags=0"});
  EXPECT_TRUE(m_frame.m_corrections.empty());
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
  CQVDocRef record;
  EXPECT_TRUE(client->GetLookupResult(1, &record));
  EXPECT_EQ(std::string(client->GetLookupForm(2)), "os/");
  // The pop-up takes the records; the array is empty afterwards.
  CQVDocRefArray taken;
  client->TakeLookupResults(taken);
  EXPECT_EQ(taken.GetSize(), 2);
  EXPECT_FALSE(client->GetLookupResult(0, &record));
  for (int i = 0; i < taken.GetSize(); ++i) delete static_cast<CQVDocRef*>(taken[i]);
  // A dotted word of two characters or more: the second round in world 0.
  server.log.clear();
  client->LookUpWord("a.b");
  EXPECT_EQ(server.Calls("Search"), (Lines{"a b|a b/|a b/||a b flags=0", "ab|ab/|ab/||ab flags=1"}));
  // A one-character word is not dotted.
  server.log.clear();
  client->LookUpWord("x");
  EXPECT_EQ(server.Calls("Search"), Lines{"x|x/|x/||x flags=0"});
  // Records not taken are the client's: a new look-up deletes them.
  client->LookUpWord("os");
  client->LookUpWord("os");
}

TEST_F(PassTest, NoServerNoHostNoCrash) {
  m_frame.m_pServer = nullptr;
  client->Search("coeur", CQVSearchClient::kSimple, 0);
  client->SearchKeyword("coeur");
  client->LookUpWord("coeur");
  EXPECT_EQ(client->GetResultArray().GetSize(), 0);
  EXPECT_TRUE(Ready());
  QVSetSearchHost(nullptr);
  client->Search("coeur", CQVSearchClient::kSimple, 0);
  CQVDocRef record;
  EXPECT_FALSE(client->LoadDocRef(1, &record, FALSE));
  QVSetSearchHost(&m_frame);
}

TEST_F(PassTest, WorldOutsideTheRangeSearchesWorldZero) {
  client->Search("os", CQVSearchClient::kSimple, -1);
  client->Search("os", CQVSearchClient::kSimple, 40);
  for (const std::string& call : server.Calls("Search")) EXPECT_EQ(call.substr(call.size() - 8), " flags=1") << call;
}

}  // namespace
}  // namespace qv::search::test
