// Reading results into records, the sort, the look-ups by identifier, the
// plan-tree branches and the associated documents, against a recording
// content server.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_server.h"
#include "search/CQVSearchClient.h"
#include "search_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::search::test {
namespace {

using Lines = std::vector<std::string>;

std::string Id(LONG n) { return std::to_string(n); }

class ResultTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    setClass = std::make_unique<FakeSetClass>(&server);
    m_frame.m_pServer = &server;
  }
  void TearDown() override {
    client.reset();
    EXPECT_EQ(server.liveSets, 0) << "result sets left unreleased";
    setClass.reset();
    SearchTest::TearDown();
  }
  static Lines Titles(const CQVDocRefArray& records) {
    Lines out;
    for (int i = 0; i < records.GetSize(); ++i) out.push_back(std::string(static_cast<CQVDocRef*>(records[i])->m_strTitle));
    return out;
  }
  static CQVDocRef* Titled(const char* title) {
    auto* r = new CQVDocRef;
    r->m_strTitle = title;
    return r;
  }

  FakeServer server;
  std::unique_ptr<FakeSetClass> setClass;
  std::unique_ptr<CQVSearchClient> client = std::make_unique<CQVSearchClient>();
};

TEST(SortDocRefs, ByKeyThenTitleThenCut) {
  const struct {
    Lines titles, sorted;
  } cases[] = {
      {{"b|2", "a|10", "c|2"}, {"b", "c", "a"}},
      {{"5x", "abc", "10"}, {"abc", "5x", "10"}},       // no "|": atoi of the whole title, left whole
      {{"b|1", "A|1", "\xE9|1"}, {"A", "b", "\xE9"}},   // equal keys: collation without case
      {{"seul|7|8"}, {"seul"}},                        // one record is cut too
      {{"x|99999999999", "y|-3"}, {"y", "x"}},        // keys beyond the int range stay in order
  };
  for (const auto& c : cases) {
    CQVDocRefArray records;
    for (const std::string& t : c.titles) {
      auto* r = new CQVDocRef;
      r->m_strTitle = t.c_str();
      records.Add(r);
    }
    CQVSearchClient::SortDocRefs(records);
    Lines got;
    for (int i = 0; i < records.GetSize(); ++i) {
      got.push_back(std::string(static_cast<CQVDocRef*>(records[i])->m_strTitle));
      delete static_cast<CQVDocRef*>(records[i]);
    }
    EXPECT_EQ(got, c.sorted);
  }
}

TEST_F(ResultTest, TitlesFromTheLabelsText) {
  server.SetHits(Kind::Simple, "os", {"A|1|1|65536|1007|0", "B|2|2|65536|1007|0", "C|3|3|65536|1007|0"});
  server.SetLabel("A|1|1|65536|1007|0", "<B>Os</B> long", "5");
  server.SetLabel("B|2|2|65536|1007|0", "Os court", "1");
  // The labels text ends before the third item.
  server.labelItems = 2;
  client->Search("os", CQVSearchClient::kSimple, 3);
  EXPECT_EQ(Titles(client->GetResultArray()), (Lines{"", "Os court", "<B>Os</B> long"}));
  CQVDocRef record;
  ASSERT_TRUE(client->GetResult(2, &record));
  EXPECT_EQ(std::string(record.m_strLabel), "A");
  EXPECT_EQ(record.m_nIDL, 1);
  EXPECT_EQ(record.m_nFlags, 65536);
  EXPECT_EQ(record.m_nBase, 1007);
}

TEST_F(ResultTest, CopyingRecordsOutAndClearingPlaceholders) {
  server.SetHitCount(Kind::Simple, "os", 2);
  client->Search("os", CQVSearchClient::kSimple, 0);
  // The panes put one placeholder at every title line.
  auto* ghost = new CQVDocRef;
  ghost->MakeGhost();
  CQVDocRefArray& results = client->GetResultArray();
  results.InsertAt(0, ghost);
  results.InsertAt(2, ghost);
  CQVDocRef out;
  out.m_strTitle = "untouched";
  EXPECT_FALSE(client->GetResult(0, &out));
  EXPECT_FALSE(client->GetResult(2, &out));
  EXPECT_FALSE(client->GetResult(-1, &out));
  EXPECT_FALSE(client->GetResult(4, &out));
  EXPECT_FALSE(client->GetResult(1, nullptr));
  EXPECT_EQ(std::string(out.m_strTitle), "untouched");
  EXPECT_TRUE(client->GetResult(1, &out));
  EXPECT_TRUE(client->GetResult(3, &out));
  // The placeholder standing twice is deleted once.
  client->ClearResults();
  EXPECT_EQ(results.GetSize(), 0);
}

TEST_F(ResultTest, LoadDocRefAndTheMedicalCheck) {
  const LONG general = TypeIdOf(11), medical = TypeIdOf(12);
  server.byId[77] = {"Sida|77|770|0|" + Id(general) + "|0", "Sida|77|771|0|" + Id(medical) + "|0"};
  server.byId[78] = {"Rien|78|780|0|" + Id(general) + "|0"};
  server.titles[{0, 770}] = "Sida";
  CQVDocRef record;
  ASSERT_TRUE(client->LoadDocRef(77, &record, FALSE));
  EXPECT_EQ(record.m_nIdArticle, 770);
  EXPECT_EQ(std::string(record.m_strTitle), "Sida");
  // The medical reading takes the second item; it has no title here.
  ASSERT_TRUE(client->LoadDocRef(77, &record, TRUE));
  EXPECT_EQ(record.m_nIdArticle, 771);
  EXPECT_EQ(std::string(record.m_strTitle), "Base : Type" + Id(medical) + ", Libell\xE9 inexistant.");
  // One item that is no medical sheet: refused, silently without Debug.
  EXPECT_FALSE(client->LoadDocRef(78, &record, TRUE));
  EXPECT_TRUE(m_prompts.empty());
  m_frame.m_bDebug = TRUE;
  EXPECT_FALSE(client->LoadDocRef(78, &record, TRUE));
  EXPECT_EQ(m_prompts, Lines{"plain:Un renvoi m\xE9" "dical pointe sur de l'inexistant."});
  // Nothing found: the record stays as it was.
  CQVDocRef untouched;
  untouched.m_nIDL = 5;
  EXPECT_FALSE(client->LoadDocRef(79, &untouched, FALSE));
  EXPECT_EQ(untouched.m_nIDL, 5);
  CQVDocRefArray records;
  EXPECT_FALSE(client->AppendDocRef(79, records));
  EXPECT_EQ(records.GetSize(), 0);
  EXPECT_TRUE(client->AppendDocRef(77, records));
  ASSERT_EQ(records.GetSize(), 1);
  delete static_cast<CQVDocRef*>(records[0]);
}

// A branch's records are sorted among themselves and added after what the
// panel already holds, which keeps its order and titles.
TEST_F(ResultTest, BranchChildren) {
  server.branches["THEGP_CARDIO"] = {"c|3|3|0|1007|0", "a|1|1|0|1007|0", "b|2|2|0|1154|0"};
  server.SetLabel("c|3|3|0|1007|0", "Coeur", "2");
  server.SetLabel("a|1|1|0|1007|0", "Aorte", "1");
  server.labelItems = 2;  // the labels run out before b
  CQVDocRefArray children;
  children.Add(Titled("zz"));
  children.Add(Titled("5"));
  int count = -1;
  ASSERT_TRUE(client->GetBranchChildren("THEGP_CARDIO", children, &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Titles(children), (Lines{"zz", "5", " Base : Type1154, Libell\xE9 inexistant.", "Aorte", "Coeur"}));
  EXPECT_EQ(server.Calls("Branch"), Lines{"THEGP_CARDIO"});
  EXPECT_NE(std::find(server.log.begin(), server.log.end(), "Prepare"), server.log.end());
  EXPECT_EQ(m_frame.m_statuses, (std::vector<UINT>{V2_ISLOADING, V2_ISREADY}));
  // A branch that does not exist.
  m_frame.m_statuses.clear();
  EXPECT_FALSE(client->GetBranchChildren("NOPE", children, &count));
  EXPECT_EQ(m_frame.m_statuses, (std::vector<UINT>{V2_ISLOADING, V2_ISREADY}));
  EXPECT_EQ(children.GetSize(), 5);
  for (int i = 0; i < children.GetSize(); ++i) delete static_cast<CQVDocRef*>(children[i]);
}

// World 2: the flag first, the anthem second, the others by key, the
// documents without a label last under the current document's title.
TEST_F(ResultTest, AssociatedDocumentsOfACountry) {
  m_frame.m_nWorld = 2;
  const std::string t = Id(TypeIdOf(11));
  server.byKeyword[50] = {"a|60|60|0|" + t + "|0", "b|61|61|0|" + t + "|0", "c|62|62|0|" + t + "|0",
                          "d|63|63|0|" + t + "|0", "e|64|64|0|" + t + "|0"};
  server.SetLabel("a|60|60|0|" + t + "|0", "Un hymne", "5");
  server.SetLabel("b|61|61|0|" + t + "|0", "Le drapeau", "9");
  server.SetLabel("c|62|62|0|" + t + "|0", "Relief", "3");
  server.SetLabel("d|63|63|0|" + t + "|0", "pas de Libell\xE9", "1000000");
  server.SetLabel("e|64|64|0|" + t + "|0", "pas de Libell\xE9", "1000000");
  server.byId[50] = {"France|50|500|0|" + Id(TypeIdOf(14)) + "|0"};
  server.titles[{1, 500}] = "<B>France</B>";
  client->SetAssociatedSource(50, nullptr);
  client->FindAssociatedDocuments();
  EXPECT_EQ(Titles(client->GetAssocArray()),
            (Lines{"Le drapeau", "Un hymne", "Relief", "<B>France</B>", "<B>France</B>"}));
  // The current document's title is fetched once.
  EXPECT_EQ(server.Calls("FindById"), Lines{"50"});
  EXPECT_EQ(m_frame.m_statuses, (std::vector<UINT>{V2_ISASSOCSEARCHING, V2_ISREADY}));
}

TEST_F(ResultTest, AssociatedMapsOfTheCurrentDocumentComeFirst) {
  const std::string cartes = Id(TypeIdOf(32));
  server.byKeyword[40] = {"m|41|1|0|" + cartes + "|0", "n|40|2|0|" + cartes + "|0", "o|42|3|0|1007|0"};
  server.SetLabel("m|41|1|0|" + cartes + "|0", "Autre carte", "1");
  server.SetLabel("n|40|2|0|" + cartes + "|0", "Sa carte", "7");
  server.SetLabel("o|42|3|0|1007|0", "Article", "2");
  client->SetAssociatedSource(40, nullptr);
  client->FindAssociatedDocuments();
  EXPECT_EQ(Titles(client->GetAssocArray()), (Lines{"Sa carte", "Autre carte", "Article"}));
  CQVDocRef map;
  ASSERT_TRUE(client->FindAssociatedOfWorld(6, &map));
  EXPECT_EQ(map.m_nIDL, 40);
}

// A renderer's set of documents: each is looked up by its identifier and
// added to the keyword set; the document itself can be the source.
TEST_F(ResultTest, AssociatedDocumentsFromASourceSet) {
  const std::string t = Id(TypeIdOf(1));
  server.byIdInBase[{1007, 700}] = {"Self|70|700|0|" + t + "|0"};
  server.byId[70] = {"Self|70|700|0|" + t + "|0"};
  client->LoadAssociatedDocuments(1, 700, 1007, TRUE);
  EXPECT_EQ(server.log, (Lines{"FindByIdInBase 1007 700", "NewSet", "Add Self|70|700|0|" + t + "|0",
                               "FindByKeyword 70", "FindById 70", "Add x|70|700|0|" + t + "|0", "EndAdd", "Labels 1"}));
  EXPECT_EQ(client->GetCurrentId(), 70);
  EXPECT_EQ(client->GetAssocArray().GetSize(), 1);

  // In world 2 the source's first document with an IDL names the current
  // one by its IdArticle.
  m_frame.m_nWorld = 2;
  IQVResultSet* source = server.NewSet({"Pays|0|9|0|1007|0", "Pays|33|330|0|1007|0"});
  client->SetAssociatedSource(12, source);
  source->Release();
  EXPECT_EQ(client->GetCurrentId(), 330);

  // Nothing current and no source: nothing asked, no status.
  CQVSearchClient empty;
  server.log.clear();
  m_frame.m_statuses.clear();
  empty.FindAssociatedDocuments();
  EXPECT_TRUE(server.log.empty());
  EXPECT_TRUE(m_frame.m_statuses.empty());
}

}  // namespace
}  // namespace qv::search::test
