// The content server over the sample base: type ids, every search kind with
// its world masks and flags, the grouping a search for "cœur" fills,
// folding, dotted and spaced queries, hostile queries, look-ups, labels,
// data elements and renderers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CQVResultSet.h"
#include "contentserver/QVContentServerObjects.h"
#include "interfaces/IQVHabilleur.h"
#include "interfaces/IQVItemDescription.h"
#include "registry/COXRegistry.h"
#include "server_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::contentserver::test {
namespace {

// Asks the environment on each call instead of keeping the pointer, because the Lifecycle test
// replaces the server while the program runs.
IQVContentServer* Server() { return ServerEnvironment::Get().Server(); }

bool Has(const std::vector<LONG>& ids, LONG id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The world mask of a type index, as the viewer's world table gives it.
uint32_t WorldsOf(int type) {
  // The type table repeats with a period of 35, so both halves share one switch: type 67 becomes
  // 32 and lands in world 6, type 63 becomes 28 and lands in world 2.
  const int t = type % 35;
  // Must come before the switch: 68 % 35 is 33, which would put this type in worlds 1 and 6
  // instead of world 0.
  if (type == 68) return 1u << 0;
  switch (t) {
    case 0: case 32: return 1u << 6;
    case 19: return 1u << 3;
    case 20: case 21: case 22: case 23: case 24: case 26: case 27: case 34: return 1u << 1;
    case 28: return 1u << 2;
    case 29: return 1u << 4;
    case 30: return 1u << 5;
    case 31: return 1u << 7;
    // The one kind that belongs to two worlds, so callers test it with a bit mask; comparing for
    // equality with a single world would fail here.
    case 33: return (1u << 1) | (1u << 6);
    // Whatever is not listed counts as world 0, and that includes -1, which TypeIndex returns for
    // an id that is not valid.
    default: return 1u << 0;
  }
}

// Checks the id formula that TypeIndex in the fixture inverts. If the base or the step changes on
// one side only, this test fails before the grouping and world checks become misleading.
TEST(TypeIds, EveryViewerWordHasADistinctIdThatIsNoIndex) {
  std::set<LONG> ids;
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
    const LONG id = TypeId(g_szDocTypes[i]);
    EXPECT_EQ(id, QV_TYPEID_BASE + QV_TYPEID_STEP * i) << g_szDocTypes[i];
    EXPECT_GE(id, 1000);
    // insert reports false in second when the id was already there, so two words sharing one id
    // are caught at the later word.
    EXPECT_TRUE(ids.insert(id).second) << g_szDocTypes[i];
  }
  // Type words must match exactly: lower case, a bare prefix, a trailing blank and an accented
  // variant are each refused, as is the empty word.
  for (const char* bad : {"", "coeur", "cartes", "ACTU-", "IMAGE ", "NOM-COMMUN-NOM\xE9"}) {
    // Primed with 99 so that the 0 expected below proves the refused call cleared its output, and
    // did not just leave it alone.
    LONG id = 99;
    Bstr w = Bstr::Ansi(bad);
    EXPECT_EQ(Server()->GetTypeId(w, &id), E_INVALIDARG) << bad;
    EXPECT_EQ(id, 0) << bad;
  }
  LONG id = 99;
  EXPECT_EQ(Server()->GetTypeId(nullptr, &id), E_INVALIDARG);
  EXPECT_EQ(id, 0);
  Bstr w = Bstr::Ansi("IMAGE");
  EXPECT_EQ(Server()->GetTypeId(w, nullptr), E_POINTER);
}

TEST(TypeIds, NamesEveryTypeAndRefusesOtherIds) {
  Bstr name;
  EXPECT_EQ(Server()->GetBaseName(TypeId("VADOVUR"), name.put()), S_OK);
  EXPECT_EQ(name.Ansi(), "VADOVUR de Dalvigne");
  EXPECT_EQ(Server()->GetBaseName(TypeId("ACTU-ATLAS"), name.put()), S_OK);
  EXPECT_EQ(name.Ansi(), "Actualit\xE9 : Atlas");
  // The refused ids include small numbers that look like table indexes (0, 1, 12), 999 just below
  // the lowest id allowed, 1001 just above 1000, and 1000 + 7 * 70 = 1490.
  for (LONG bad : {0, 1, 12, 999, 1001, 1000 + 7 * 70, -1000}) {
    EXPECT_EQ(Server()->GetBaseName(bad, name.put()), E_INVALIDARG) << bad;
    // The conversion to BSTR is checked and not Ansi(), because Ansi() gives an empty string for a
    // null BSTR and for an empty one alike.
    EXPECT_EQ(static_cast<BSTR>(name), nullptr);
  }
}

// Every band and group of the results panel is filled by one search for
// "cœur" in world 0, run as the viewer runs it: the simple search, the
// thematic complement merged in, the full-text complement appended.
TEST(Search, CoeurFillsEveryBandAndGroup) {
  auto simple = RunSearch(Server(), Kind::Simple, "c\x9Cur", 1);
  auto thematic = RunSearch(Server(), Kind::Thematic, "c\x9Cur", 1);
  auto full = RunSearch(Server(), Kind::FullText, "c\x9Cur", 1);
  // Counted before the appends below, which add the other two sets to this same object.
  const size_t simpleCount = Items(simple.get()).size();
  EXPECT_GE(simpleCount, 25u);
  EXPECT_GE(Items(thematic.get()).size(), 200u);
  ASSERT_EQ(simple->Append(thematic.get()), S_OK);
  ASSERT_EQ(simple->EndMerge(), S_OK);
  // These items carry a relevance from 1 to 100 in place of flag bits, so GroupOf sends them to
  // group 22, which the flags of the other two searches do not reach.
  ASSERT_EQ(simple->Append(full.get()), S_OK);
  std::map<int, std::vector<std::string>> groups;
  for (const Item& i : Items(simple.get())) groups[GroupOf(i.flags, TypeIndex(i.base))].push_back(i.label);
  // Indexing the map creates an empty list for a group that got no hit, so a missing group shows
  // up as a failed expectation with its number.
  for (int g = 0; g <= 22; ++g) EXPECT_FALSE(groups[g].empty()) << "group " << g;
  // The exact headword has the best score: its band opens.
  const auto items = Items(simple.get());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().idArticle, 1001);
  EXPECT_EQ(items.front().flags, 0xFF0000);
  // Group 21 needs both low flag bits, as in 0x1F0003. The homonyms page must be the only hit that
  // has them, so a second label here means that another document was given these bits.
  EXPECT_EQ(groups[21], std::vector<std::string>{"C\x9Cur (homonymie)"});
}

// Pins the exact flags, because the results panel derives band and slot from them. The upper half
// falls with the quality of the match: 0xFF for an exact title, 0x7F for an exact alternate title,
// 0x1F or 0x0F for a word, 0x03 for an approximate hit, 0x01 for a mention. In the news case
// 0x0F0C04, bits 9 to 11 give 6 and bit 2 adds 7, so GroupOf answers 13. In 0x010880 the same bits
// give 4 and bit 7 adds 14, so it answers 18.
TEST(Search, FlagsOfEachKindOfHit) {
  struct Case {
    Kind kind;
    const char* query;
    LONG idArticle;
    LONG flags;
  } cases[] = {
      {Kind::Simple, "c\x9Cur", 1001, 0xFF0000},                      // exact title
      {Kind::Simple, "Richard C\x9Cur de Lion", 2021, 0x7F0004},       // exact alternate title
      {Kind::Simple, "c\x9Cur", 2020, 0x1F0000},                       // a word of the title
      {Kind::Simple, "c\x9Cur", 2090, 0x0F0004},                       // a word of an alternate title
      {Kind::Simple, "c\x9Cur", 2002, 0x0F0002},                       // prefix ("cœurs")
      {Kind::Simple, "c\x9Cur", 1150, 0x030100},                       // approximate ("chœur")
      {Kind::Simple, "c\x9Cur", 2022, 0x010080},                       // mentioned in the definition
      {Kind::Simple, "c\x9Cur", 2010, 0x1F0003},                       // homonyms page
      {Kind::Simple, "c\x9Cur", 7011, 0x0F0C04},                       // news, alternate title
      {Kind::Thematic, "c\x9Cur", 20012, 0x070800},                    // domain label
      {Kind::Thematic, "c\x9Cur", 2005, 0x030802},                     // domain label, prefix
      {Kind::Thematic, "c\x9Cur", 1140, 0x010880},                     // domain keywords
      {Kind::Simple, "alzeimer", 1070, 0x030100},
  };
  for (const Case& c : cases) {
    auto set = RunSearch(Server(), c.kind, c.query, 1);
    // Without this marker a document that the search missed altogether would pass, since the loop
    // would have nothing to compare.
    bool found = false;
    for (const Item& i : Items(set.get())) {
      // There is no break after a match, so if the article is listed more than once each of its
      // entries must carry the expected flags.
      if (i.idArticle != c.idArticle) continue;
      found = true;
      EXPECT_EQ(i.flags, c.flags) << c.query << " " << c.idArticle << " " << std::hex << i.flags;
    }
    EXPECT_TRUE(found) << c.query << " " << c.idArticle;
  }
}

TEST(Search, FullTextRelevanceRunsFromTheBestHit) {
  auto set = RunSearch(Server(), Kind::FullText, "maladie", 1);
  const auto items = Items(set.get());
  // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here if
  // nothing was found.
  ASSERT_GT(items.size(), 500u);
  EXPECT_EQ(items.front().flags, 100);
  // Starting at 100 makes the comparison with the previous item serve as the upper limit too.
  // Equal neighbours are allowed; only a rise in relevance fails.
  LONG previous = 100;
  for (const Item& i : items) {
    EXPECT_GE(i.flags, 1);
    EXPECT_LE(i.flags, previous);
    previous = i.flags;
  }
}

// Each pair spells one query in two ways, with and without accents, ligatures or capitals. The id
// lists are compared as vectors, so the order of the hits must agree as well as their content.
TEST(Search, FoldsAccentsAndLigaturesOnBothSides) {
  struct Case {
    Kind kind;
    const char* a;
    const char* b;
    LONG expected;
  } cases[] = {
      {Kind::Simple, "coeur", "c\x9Cur", 1001},      {Kind::Simple, "\x8C" "d\xE8me", "oedeme", 1080},
      {Kind::Simple, "HEMATOLOGIE", "h\xE9matologie", 1090}, {Kind::Simple, "diabete", "Diab\xE8te", 1050},
      {Kind::FullText, "coeur", "C\x8CUR", 1001},    {Kind::Thematic, "coeur", "c\x9Cur", 4001},
  };
  for (const Case& c : cases) {
    const auto a = IdArticles(RunSearch(Server(), c.kind, c.a, 0).get());
    const auto b = IdArticles(RunSearch(Server(), c.kind, c.b, 0).get());
    EXPECT_EQ(a, b) << c.a << " / " << c.b;
    // Two empty lists would also be equal, so one known article has to be among the hits.
    EXPECT_TRUE(Has(a, c.expected)) << c.a;
  }
}

// "S.I.D.A." is dotted for the viewer: the dots become blanks and forms 2
// and 5 become form 1 + "/"; "s i d a" is searched as it stands.
TEST(Search, DottedAndSpacedLettersFindTheAcronym) {
  // Replacing each dot of "S.I.D.A." by a blank gives "S I D A " with a blank at the end, which is
  // why the first query has one. The dotted text itself is analysed too.
  for (const char* q : {"S I D A ", "s i d a", "SIDA", "S.I.D.A."}) {
    Bstr query = Bstr::Ansi(q);
    Bstr f1, f2, f3, f4, f5;
    ASSERT_EQ(Server()->AnalyseQuery(query, f1.put(), f2.put(), f3.put(), f4.put(), f5.put()), S_OK);
    // Built from form 1 for all four queries and passed in the places of forms 2 and 5. Search
    // takes the forms in the order 1, 2, 5, 3, 4, so closed stands second and third in the call.
    Bstr closed(f1.Text() + u"/");
    ComPtr<IQVResultSet> set;
    ASSERT_EQ(Server()->Search(f1, closed, closed, f3, f4, 1, set.put()), S_OK);
    const auto ids = IdArticles(set.get());
    ASSERT_FALSE(ids.empty()) << q;
    EXPECT_EQ(ids.front(), 1060) << q;
  }
}

TEST(Search, WorldMasksKeepTheirWorldsOnly) {
  for (int w = 0; w < 8; ++w) {
    if (w == 6) continue;  // 64 alone is the keyword search
    for (Kind kind : {Kind::Simple, Kind::Thematic, Kind::FullText}) {
      // Each world needs a word its documents contain: a country for world 2, a year for world 4,
      // another word for world 7. The rest use the common query.
      const char* query = w == 2 ? "france" : w == 4 ? "1628" : w == 5 ? "c\x9Cur" : w == 7 ? "sant\xE9" : "c\x9Cur";
      auto set = RunSearch(Server(), kind, query, 1 << w);
      // An empty set passes this loop without a check. The expectations after it therefore show
      // that worlds 1, 3, 4, 5 and 7 really return hits.
      for (const Item& i : Items(set.get()))
        EXPECT_TRUE(WorldsOf(TypeIndex(i.base)) & (1u << w)) << "world " << w << ": " << i.text;
    }
  }
  // Each world has something to find.
  EXPECT_FALSE(Items(RunSearch(Server(), Kind::Simple, "c\x9Cur", 1 << 1).get()).empty());
  EXPECT_FALSE(Items(RunSearch(Server(), Kind::Simple, "c\x9Cur", 1 << 3).get()).empty());
  EXPECT_FALSE(Items(RunSearch(Server(), Kind::Simple, "1628", 1 << 4).get()).empty());
  EXPECT_FALSE(Items(RunSearch(Server(), Kind::Simple, "c\x9Cur", 1 << 5).get()).empty());
  EXPECT_FALSE(Items(RunSearch(Server(), Kind::Simple, "pasteur", 1 << 7).get()).empty());
  // Mask 0 keeps every world; flags above 255 are refused.
  EXPECT_GT(Items(RunSearch(Server(), Kind::Simple, "c\x9Cur", 0).get()).size(),
            Items(RunSearch(Server(), Kind::Simple, "c\x9Cur", 1).get()).size());
  HRESULT hr = S_OK;
  // 256 is the first value beyond the eight world bits. RunSearch hands the refusal back through
  // hr without failing the test itself, and the set stays null.
  auto refused = RunSearch(Server(), Kind::Simple, "c\x9Cur", 256, &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_FALSE(refused);
}

// The mask is 0, which keeps every world, so the restriction to world 2 must come from the
// analysed search itself. The check uses equality, so a type that belongs to a further world would
// fail.
TEST(Search, AnalysedSearchFindsAtlasPages) {
  auto set = RunSearch(Server(), Kind::Analysed, "France", 0);
  const auto items = Items(set.get());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().idArticle, 68501);
  for (const Item& i : items) EXPECT_EQ(WorldsOf(TypeIndex(i.base)), 1u << 2) << i.text;
}

// The maps world: the keyword search marks the hits that have maps (bit 0);
// the maps of the one kept hit come from its keyword links.
TEST(Search, KeywordSearchLeadsToMaps) {
  auto set = RunSearch(Server(), Kind::Simple, "paludisme", 64);
  const auto items = Items(set.get());
  ASSERT_FALSE(items.empty());
  // Points into items, so that vector has to stay alive and unchanged until the last use of kept.
  const Item* kept = nullptr;
  for (const Item& i : items)
    if (i.idArticle == 1102) kept = &i;
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->flags & 1);
  // Bit 8 marks an approximate hit. The query is spelled correctly here, so the bit must be clear;
  // the misspelled query at the end of the test expects it set.
  EXPECT_FALSE(kept->flags & 0x100);
  Bstr kind = Bstr::Ansi("KEYWORD");
  ComPtr<IQVResultSet> maps;
  // The link search is given the hit's idl, not its idArticle. The two can differ, as the fixed
  // rows with idl 1050 show in the look-up tests.
  ASSERT_EQ(Server()->FindByKeyword(kind, kept->idl, maps.put()), S_OK);
  int mapCount = 0;
  // The comparison yields 0 or 1, so the sum counts the documents of type 32, one of the types
  // WorldsOf places in world 6.
  for (const Item& m : Items(maps.get())) mapCount += TypeIndex(m.base) == 32;
  EXPECT_GE(mapCount, 1);
  // An approximate keyword hit carries bit 8.
  bool approximate = false;
  for (const Item& i : Items(RunSearch(Server(), Kind::Simple, "paludsime", 64).get()))
    approximate = approximate || (i.idArticle == 1102 && (i.flags & 0x100));
  EXPECT_TRUE(approximate);
}

// Query text is searched as text: quotes, operators and SQL never make an
// error, and the base answers normally afterwards.
TEST(Search, HostileQueriesAreSearchedAsText) {
  // The list mixes unbalanced quotes, full-text operators, column filters, SQL, the LIKE wildcards
  // % and _, control characters, and words such as OR that are operators only in some positions. A
  // new query syntax in the server should get its special characters added here.
  const char* queries[] = {"\"", "*", "NEAR(", "-", ":", "coeur\" OR \"sida", "c\x9Cur*", "coeur NEAR(sida, 2)",
                           "-coeur", "t:coeur", "'; DROP TABLE doc; --", "{t}: coeur", "coeur)", "^coeur",
                           "\x01\x02\x7F", "%", "_", "coeur AND", "OR", "\"\"\"", "[x]"};
  for (const char* q : queries) {
    for (Kind kind : {Kind::Simple, Kind::Thematic, Kind::FullText, Kind::Analysed}) {
      // Set to a failure in each round, so a result left over from the previous query cannot pass
      // for this one.
      HRESULT hr = E_FAIL;
      auto set = RunSearch(Server(), kind, q, 1, &hr);
      EXPECT_EQ(hr, S_OK) << q;
      EXPECT_TRUE(set) << q;
    }
    LONG n = -1;
    Bstr w = Bstr::Ansi(q);
    // LookupCount takes the raw word without a pass through AnalyseQuery, so it has to cope with
    // the same texts on its own.
    EXPECT_EQ(Server()->LookupCount(w, &n), S_OK) << q;
  }
  // Forms given directly, in any shape, are folded again and quoted.
  Bstr raw = Bstr::Ansi("coeur\" OR ftbody MATCH \"*");
  ComPtr<IQVResultSet> set;
  // Skips AnalyseQuery and puts the same raw text in all five places, which shows that the search
  // does not rely on its forms having been prepared.
  EXPECT_EQ(Server()->SearchFullText(raw, raw, raw, raw, raw, 0, set.put()), S_OK);
  EXPECT_TRUE(Has(IdArticles(RunSearch(Server(), Kind::Simple, "c\x9Cur", 1).get()), 1001));
}

TEST(Search, EverySearchGivesASetEvenWhenNothingMatched) {
  for (Kind kind : {Kind::Simple, Kind::Thematic, Kind::FullText, Kind::Analysed}) {
    HRESULT hr = E_FAIL;
    auto set = RunSearch(Server(), kind, "xqzwv", 1, &hr);
    EXPECT_EQ(hr, S_OK);
    // A search without hits still answers S_OK with a set whose count is 0, so callers may use the
    // set without a null test. The ASSERT protects the GetCount call below.
    ASSERT_TRUE(set);
    LONG n = -1;
    EXPECT_EQ(set->GetCount(&n), S_OK);
    EXPECT_EQ(n, 0);
  }
  ComPtr<IQVResultSet> set;
  // Null forms count as empty ones and give a set; only a null output pointer is an error.
  EXPECT_EQ(Server()->Search(nullptr, nullptr, nullptr, nullptr, nullptr, 0, set.put()), S_OK);
  EXPECT_TRUE(set);
  EXPECT_EQ(Server()->Search(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), E_POINTER);
}

TEST(Lookups, FindByIdPutsTheGeneralArticleBeforeItsMedicalSheet) {
  Bstr kind = Bstr::Ansi("ID");
  // Either number, the plain one or the one raised by QV_MEDICAL_OFFSET, must lead to the same
  // pair in the same order. The type indexes 11 and 12 tell the two documents apart.
  for (LONG id : {1050L, 1050L + QV_MEDICAL_OFFSET}) {
    ComPtr<IQVResultSet> set;
    ASSERT_EQ(Server()->FindById(kind, id, set.put()), S_OK);
    const auto items = Items(set.get());
    ASSERT_EQ(items.size(), 2u) << id;
    EXPECT_EQ(TypeIndex(items[0].base), 11);
    EXPECT_EQ(TypeIndex(items[1].base), 12);
    // The sheet reports the plain idl 1050 even when it was asked for by the raised number.
    EXPECT_EQ(items[1].idl, 1050);
  }
  // Two documents of one type under one idl, the later row with the smaller
  // number: by number.
  ComPtr<IQVResultSet> two;
  ASSERT_EQ(Server()->FindById(kind, 4072, two.put()), S_OK);
  const auto same = Items(two.get());
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].idArticle, 4071);
  EXPECT_EQ(same[1].idArticle, 4072);
  ComPtr<IQVResultSet> none;
  // An unknown number is a normal answer, S_OK with an empty set, while an unknown kind is an
  // argument error.
  ASSERT_EQ(Server()->FindById(kind, 123456789, none.put()), S_OK);
  EXPECT_TRUE(Items(none.get()).empty());
  // The kind word is case-sensitive, so "id" is refused although "ID" is accepted.
  Bstr wrong = Bstr::Ansi("id");
  EXPECT_EQ(Server()->FindById(wrong, 1050, none.put()), E_INVALIDARG);
  // The variable held a set from the call before, so this also shows that a refused call leaves no
  // old result behind.
  EXPECT_FALSE(none);
}

TEST(Lookups, FixedDocumentsExistWithTheirLabels) {
  // The type is part of the key because one number can belong to documents of different types.
  // Number 0 is an ordinary document number here, as the second URL row shows, and must not be
  // treated as missing.
  struct Case {
    const char* type;
    LONG idArticle;
    const char* label;
  } cases[] = {{"CHRONO", 3382, "3382"},   {"CITATION", 3475, "3475"},    {"URL", 2982, "2982"},
               {"ATLAS", 68569, "Atlas sanitaire du monde"}, {"URL", 0, "0"},
               {"NOM-COMMUN-NOM", 1001, "C\x9Cur"}};
  Bstr kind = Bstr::Ansi("ID");
  for (const Case& c : cases) {
    ComPtr<IQVResultSet> set;
    ASSERT_EQ(Server()->FindByIdInBase(kind, TypeId(c.type), c.idArticle, set.put()), S_OK);
    const auto items = Items(set.get());
    ASSERT_EQ(items.size(), 1u) << c.type << " " << c.idArticle;
    EXPECT_EQ(items[0].label, c.label);
    // No search was made, so there is no match quality to report and the flags stay 0.
    EXPECT_EQ(items[0].flags, 0);
  }
  ComPtr<IQVResultSet> set;
  ASSERT_EQ(Server()->FindByIdInBase(kind, TypeId("CHRONO"), 999999, set.put()), S_OK);
  EXPECT_TRUE(Items(set.get()).empty());
  // 5 is a plain type index, not a type id, and is refused before the article number can matter.
  EXPECT_EQ(Server()->FindByIdInBase(kind, 5, 1001, set.put()), E_INVALIDARG);
}

// The article "Cœur" has associated documents of every kind, one without a
// label among them.
TEST(Lookups, AssociatedDocumentsOfEveryKind) {
  Bstr kind = Bstr::Ansi("KEYWORD");
  ComPtr<IQVResultSet> set;
  ASSERT_EQ(Server()->FindByKeyword(kind, 1001, set.put()), S_OK);
  std::set<int> types;
  // Folding by 35 counts the two halves of the type table as one kind: a document of type 67
  // satisfies the entry for 32.
  for (const Item& i : Items(set.get())) types.insert(TypeIndex(i.base) % 35);
  for (int t : {10, 11, 19, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33}) EXPECT_TRUE(types.count(t)) << t;
  Bstr labels;
  ASSERT_EQ(Server()->GetLabels(set.get(), labels.put()), S_OK);
  // A document without a label gets this fixed text, so the list keeps its pairs of display and
  // key. The bar in the search string makes sure the text ends its field.
  EXPECT_NE(labels.Ansi().find("pas de Libell\xE9|"), std::string::npos);
  // Links go both ways: the picture leads back to its article.
  ComPtr<IQVResultSet> back;
  ASSERT_EQ(Server()->FindByKeyword(kind, 4001, back.put()), S_OK);
  EXPECT_TRUE(Has(IdArticles(back.get()), 1001));
}

// LookupText joins the entry numbers with bars, and LookupCount must agree with it. For
// "3303|3316|7029" the expectation counts two bars and adds 1, which makes 3.
TEST(Lookups, ChronologyLookUpByYearAndWord) {
  struct Case {
    const char* word;
    const char* text;
  } cases[] = {{"1628", "3301"}, {"harvey", "3301"}, {"c\x9Cur", "3303|3316|7029"}, {"Pasteur rage", "3305"}};
  for (const Case& c : cases) {
    Bstr w = Bstr::Ansi(c.word);
    LONG n = 0;
    Bstr text;
    EXPECT_EQ(Server()->LookupCount(w, &n), S_OK);
    EXPECT_EQ(Server()->LookupText(w, text.put()), S_OK) << c.word;
    EXPECT_EQ(text.Ansi(), c.text) << c.word;
    EXPECT_EQ(n, static_cast<LONG>(std::count(c.text, c.text + strlen(c.text), '|') + 1));
  }
  Bstr none = Bstr::Ansi("zzz");
  // Primed with 7 so that the 0 below must have been written by the call.
  LONG n = 7;
  Bstr text;
  EXPECT_EQ(Server()->LookupCount(none, &n), S_OK);
  EXPECT_EQ(n, 0);
  // The two look-ups differ when nothing matches: the count succeeds with 0, the text fails with a
  // not-found code and a null string.
  EXPECT_EQ(Server()->LookupText(none, text.put()), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(static_cast<BSTR>(text), nullptr);
  EXPECT_EQ(Server()->LookupCount(nullptr, &n), S_OK);
  EXPECT_EQ(n, 0);
}

TEST(Lookups, PlanBranchesHoldTheirDomainsDocuments) {
  Bstr kind = Bstr::Ansi("THEGPNATREF");
  for (const char* key : {"THEGP_CARDIO", "THEGP_VIRUS", "THEGP_COEURART", "THEGP_CANCER"}) {
    Bstr k = Bstr::Ansi(key);
    ComPtr<IQVResultSet> set;
    ASSERT_EQ(Server()->GetTreeChildren(kind, k, set.put()), S_OK) << key;
    const size_t n = Items(set.get()).size();
    // The lower limit shows that the branch is filled, the upper one that it did not take in a
    // large part of the base.
    EXPECT_GE(n, 5u) << key;
    EXPECT_LE(n, 300u) << key;
  }
  Bstr top = Bstr::Ansi("THEGP_MALADIES");
  ComPtr<IQVResultSet> set;
  EXPECT_EQ(Server()->GetTreeChildren(kind, top, set.put()), S_OK);
  // A branch that exists but holds no documents itself gives S_OK and an empty set. A key that
  // does not exist, tested next, gives an error and no set, so callers can tell the two apart.
  EXPECT_TRUE(Items(set.get()).empty());
  Bstr missing = Bstr::Ansi("THEGP_INEXISTANT");
  EXPECT_EQ(Server()->GetTreeChildren(kind, missing, set.put()), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_FALSE(set);
  Bstr other = Bstr::Ansi("KEYWORD");
  EXPECT_EQ(Server()->GetTreeChildren(other, top, set.put()), E_INVALIDARG);
}

TEST(Labels, DisplayAndKeyOfEveryItem) {
  auto set = RunSearch(Server(), Kind::Simple, "c\x9Cur", 0);
  Bstr labels;
  ASSERT_EQ(Server()->GetLabels(set.get(), labels.put()), S_OK);
  const std::string l = labels.Ansi();
  std::vector<std::string> fields;
  size_t start = 0, bar;
  // Splits the text at each bar. In "a|0|b|5" the loop stores a, 0 and b; the 5 has no bar after
  // it and is added below the loop.
  while ((bar = l.find('|', start)) != std::string::npos) {
    fields.push_back(l.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(l.substr(start));
  // Two fields per item, the display text and then the key. A label with a bar inside would break
  // this count and shift the pairs that follow.
  ASSERT_EQ(fields.size(), 2 * Items(set.get()).size());
  for (size_t i = 0; i < fields.size(); i += 2) {
    EXPECT_FALSE(fields[i].empty());
    EXPECT_FALSE(fields[i + 1].empty());
    EXPECT_EQ(fields[i + 1].find_first_not_of("0123456789"), std::string::npos) << fields[i + 1];
  }
  EXPECT_EQ(fields[0], "<B>C\x9Cur</B> (anatomie)");
  EXPECT_EQ(fields[1], "0");
}

// Sets the viewer builds itself: the numbers are read back from each text.
TEST(Labels, ReadsSetsTheViewerBuilt) {
  ComPtr<IQVResultSet> set;
  ASSERT_EQ(CreateResultSet(IID_IQVResultSet, set.put_void()), S_OK);
  // The five texts cover the ways a document is resolved. The second has idArticle 0 and is found
  // by its idl 3301; the third names 5 as type, which is no type id; the fourth has no fields at
  // all.
  const std::string texts[] = {
      "x|1001|1001|0|" + std::to_string(TypeId("NOM-COMMUN-NOM")) + "|0",   // by IdArticle and base
      "x|3301|0|0|" + std::to_string(TypeId("CHRONO")) + "|0",              // by IDL when IdArticle is 0
      "x|1001|1001|0|5|0",                                                   // no type: no document
      "garbage",
      "x|2990|0|0|" + std::to_string(TypeId("URL")) + "|0|42"};              // flags 42: full-text key
  for (const std::string& t : texts) {
    Bstr b = Bstr::Ansi(t);
    // Add accepts any text, "garbage" included. Whether it names a document is settled only when
    // the labels are read.
    ASSERT_EQ(set->Add(b), S_OK);
  }
  Bstr labels;
  ASSERT_EQ(Server()->GetLabels(set.get(), labels.put()), S_OK);
  // Each of the five texts gives one pair, in the order of the set. The two that name no document
  // get the placeholder with key 1000000 and are not left out, so pairs and items still correspond
  // by position.
  EXPECT_EQ(labels.Ansi(),
            "<B>C\x9Cur</B> (anatomie)|0|1628 : William Harvey d\xE9" "crit la circulation du sang|1628|"
            "pas de Libell\xE9|1000000|pas de Libell\xE9|1000000|Dossier web : le c\x9Cur|59");
  ComPtr<IQVResultSet> empty;
  ASSERT_EQ(CreateResultSet(IID_IQVResultSet, empty.put_void()), S_OK);
  // An empty set is no error: the call succeeds with S_FALSE, which SUCCEEDED also accepts, while
  // a null set is refused.
  EXPECT_EQ(Server()->GetLabels(empty.get(), labels.put()), S_FALSE);
  EXPECT_EQ(Server()->GetLabels(nullptr, labels.put()), E_INVALIDARG);
  EXPECT_EQ(Server()->GetLabels(set.get(), nullptr), E_POINTER);
}

// The labels of a set the server made, from what its search read, are the
// labels of the same texts read back by their numbers.
TEST(Labels, OfTheServersSetsAsOfTheirTextsReadBack) {
  // An empty set answers S_FALSE, so the expected code depends on whether the set has items.
  const auto labelsOf = [](IQVResultSet* set) {
    Bstr labels;
    EXPECT_EQ(Server()->GetLabels(set, labels.put()), Items(set).empty() ? S_FALSE : S_OK);
    return labels.Ansi();
  };
  // Copies only the texts into a new set through Add. Whatever the search remembered about its
  // documents is lost on the way, so the labels of the copy have to come from the numbers in the
  // texts.
  const auto readBack = [&](IQVResultSet* set) {
    ComPtr<IQVResultSet> copy;
    EXPECT_EQ(CreateResultSet(IID_IQVResultSet, copy.put_void()), S_OK);
    for (const auto& item : Items(set)) {
      Bstr b = Bstr::Ansi(item.text);
      EXPECT_EQ(copy->Add(b), S_OK);
    }
    return labelsOf(copy.get());
  };
  // The viewer's Enter: the simple search, the thematic one merged, then
  // the full text.
  auto merged = RunSearch(Server(), Kind::Simple, "c\x9Cur", 1);
  auto thematic = RunSearch(Server(), Kind::Thematic, "c\x9Cur", 1);
  auto fullText = RunSearch(Server(), Kind::FullText, "c\x9Cur", 1);
  ASSERT_TRUE(merged && thematic && fullText);
  ASSERT_EQ(merged->Append(thematic.get()), S_OK);
  ASSERT_EQ(merged->EndMerge(), S_OK);
  ASSERT_EQ(merged->Append(fullText.get()), S_OK);
  Bstr tree = Bstr::Ansi(QV_KIND_TREE), top = Bstr::Ansi("THEGP_CARDIO");
  ComPtr<IQVResultSet> children;
  ASSERT_EQ(Server()->GetTreeChildren(tree, top, children.put()), S_OK);
  Bstr id = Bstr::Ansi(QV_KIND_ID);
  ComPtr<IQVResultSet> byId;
  ASSERT_EQ(Server()->FindById(id, 1001, byId.put()), S_OK);
  // Plain pointers without ownership; the ComPtr variables above keep the sets alive until the
  // test ends.
  const IQVResultSet* const sets[] = {merged.get(), thematic.get(), fullText.get(), byId.get(), children.get()};
  // Exact, prefix, approximate and mentioned hits; the atlas's search.
  size_t searched = 0;
  for (const char* query : {"c\x9Cur", "poum", "alzeimer", "sang", "carte"})
    for (Kind kind : {Kind::Simple, Kind::Analysed}) {
      auto set = RunSearch(Server(), kind, query, 0);
      ASSERT_TRUE(set);
      // Counts the hits over all rounds, because two empty sets would also have equal labels. The
      // check after the loop asks for more than 20.
      searched += Items(set.get()).size();
      EXPECT_EQ(labelsOf(set.get()), readBack(set.get())) << query;
    }
  EXPECT_GT(searched, 20u);
  for (const IQVResultSet* set : sets) {
    auto* s = const_cast<IQVResultSet*>(set);
    ASSERT_FALSE(Items(s).empty());
    EXPECT_EQ(labelsOf(s), readBack(s));
  }
}

// What a search kept of a document serves its labels only while the base
// it read stays open: once the base is opened again, the document is read.
TEST(Labels, KeptOnlyWhileTheSameBaseIsOpen) {
  auto found = RunSearch(Server(), Kind::Simple, "c\x9Cur", 0);
  CQVResultSet* searched = CQVResultSet::FromInterface(found.get());
  ASSERT_TRUE(searched && !searched->Items().empty());
  const CQVResultSet::Item first = searched->Items()[0];
  // A generation and a row other than 0 show that the search did keep something about this
  // document; otherwise the rest of the test would prove nothing.
  ASSERT_NE(first.generation, 0u);
  ASSERT_NE(first.row, 0);
  ComPtr<IQVResultSet> set;
  ASSERT_EQ(CreateResultSet(IID_IQVResultSet, set.put_void()), S_OK);
  CQVResultSet* made = CQVResultSet::FromInterface(set.get());
  ASSERT_TRUE(made);
  made->AddResult("x", first.ref.idl, first.ref.idArticle, 0, first.ref.base, first.row);
  // Plants a label and a key that differ from those in the base. The answer then shows its source:
  // "Kept" with 7 comes from the set, the real title from the base. The generation is the one of
  // the base now open.
  made->KeepDocument("Kept", 7, first.generation);
  Bstr labels;
  ASSERT_EQ(Server()->GetLabels(set.get(), labels.put()), S_OK);
  EXPECT_EQ(labels.Ansi(), "Kept|7");
  ASSERT_EQ(Server()->CloseBase(), S_OK);
  // The kept label does not help while no base is open; the call is refused before it is used.
  EXPECT_EQ(Server()->GetLabels(set.get(), labels.put()), QV_E_BASENOTOPEN);
  Bstr name = Bstr::Ansi("VORNA_MEDICAL");
  // Opening the base again makes the generation kept in the set out of date, so the next call
  // reads the real title with key 0. It also restores the shared server for the tests that follow.
  ASSERT_EQ(Server()->OpenBase(name, 0, 0), S_OK);
  ASSERT_EQ(Server()->GetLabels(set.get(), labels.put()), S_OK);
  EXPECT_EQ(labels.Ansi(), "<B>C\x9Cur</B> (anatomie)|0");
}

TEST(Titles, RichPlainAndMissing) {
  const LONG article = TypeId("NOM-COMMUN-NOM");
  Bstr t;
  // The first argument chooses the form, 1 for the title with markup and 0 for plain text. Other
  // values are refused, as the call with 2 shows.
  EXPECT_EQ(Server()->GetTitle(1, 1001, article, t.put()), S_OK);
  EXPECT_EQ(t.Ansi(), "<B>C\x9Cur</B> (anatomie)");
  EXPECT_EQ(Server()->GetTitle(0, 1001, article, t.put()), S_OK);
  EXPECT_EQ(t.Ansi(), "C\x9Cur");
  EXPECT_EQ(Server()->GetTitle(1, 1080, article, t.put()), S_OK);
  // The literal is split after \x8C because the d that follows is a hex digit and would become
  // part of the escape.
  EXPECT_EQ(t.Ansi(), "<B>\x8C" "d\xE8me</B>");
  // S_FALSE with a null string means that the document exists but has no title. A document that
  // does not exist gives the not-found error instead.
  EXPECT_EQ(Server()->GetTitle(0, 1099, TypeId("NOM-COMMUN-AUTRE"), t.put()), S_FALSE);
  EXPECT_EQ(static_cast<BSTR>(t), nullptr);
  EXPECT_EQ(Server()->GetTitle(0, 424242, article, t.put()), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(Server()->GetTitle(2, 1001, article, t.put()), E_INVALIDARG);
  EXPECT_EQ(Server()->GetTitle(0, 1001, 3, t.put()), E_INVALIDARG);
  EXPECT_EQ(Server()->GetTitle(0, 1001, article, nullptr), E_POINTER);
}

TEST(Elements, DescribeTheirDocument) {
  ComPtr<IUnknown> element;
  ASSERT_EQ(Server()->GetDataElement2(4002, TypeId("IMAGE"), element.put()), S_OK);
  ComPtr<IQVItemDescription> item;
  // GetDataElement2 hands out a plain IUnknown, so the description interface has to be asked for
  // before anything can be read.
  ASSERT_EQ(element->QueryInterface(IID_IQVItemDescription, item.put_void()), S_OK);
  LONG idl = 0, idArticle = 0, base = 0;
  EXPECT_EQ(item->GetIdentity(&idl, &idArticle, &base), S_OK);
  EXPECT_EQ(idl, 4002);
  EXPECT_EQ(base, TypeId("IMAGE"));
  Bstr text;
  EXPECT_EQ(item->GetMediaPath(text.put()), S_OK);
  EXPECT_EQ(text.Ansi(), "media\\images\\coeur_coupe.jpg");
  EXPECT_EQ(item->GetTypeWord(text.put()), S_OK);
  EXPECT_EQ(text.Ansi(), "IMAGE");
  EXPECT_EQ(item->GetLegend(text.put()), S_OK);
  EXPECT_EQ(item->GetMarkup(text.put()), S_OK);
  EXPECT_NE(text.Ansi().find("<IMG SRC=\"media\\images\\coeur_coupe.jpg\">"), std::string::npos);
  // A picture has no definition text. This is reported as S_FALSE, a success code, so a caller
  // that tests only for failure must also expect no text.
  EXPECT_EQ(item->GetDefinitionText(text.put()), S_FALSE);
  EXPECT_EQ(item->GetDefinition(0), E_HANDLE);
  EXPECT_EQ(item->Unused07(), E_NOTIMPL);
  EXPECT_EQ(item->GetIdentity(nullptr, &idArticle, &base), E_POINTER);

  EXPECT_EQ(Server()->GetDataElement2(424242, TypeId("IMAGE"), element.put()), TYPE_E_ELEMENTNOTFOUND);
  // The failed call leaves element null although it held the picture before. The description stays
  // usable, since item has its own reference.
  EXPECT_FALSE(element);
  EXPECT_EQ(Server()->GetDataElement2(4002, 0, element.put()), E_INVALIDARG);
  EXPECT_EQ(Server()->GetDataElement2(4002, TypeId("IMAGE"), nullptr), E_POINTER);
}

// Served markup holds no line break, and every document of a text world
// has a title block.
TEST(Elements, MarkupHasNoLineBreak) {
  // Article numbers are paired with their type words because GetDataElement2 needs both to find a
  // document.
  const std::pair<const char*, LONG> docs[] = {{"NOM-COMMUN-NOM", 1001}, {"NOM-COMMUN-NOM", 1060},
                                              {"NOM-COMMUN-AUTRE", 20000}, {"PERSONNAGE", 2022},
                                              {"CHRONO", 3301},         {"CITATION", 3401},
                                              {"CHIFFRES", 3001},       {"ACTU-DIRECTOR", 7020}};
  for (const auto& [type, id] : docs) {
    ComPtr<IUnknown> element;
    ASSERT_EQ(Server()->GetDataElement2(id, TypeId(type), element.put()), S_OK) << type << " " << id;
    ComPtr<IQVItemDescription> item;
    ASSERT_EQ(element->QueryInterface(IID_IQVItemDescription, item.put_void()), S_OK);
    Bstr markup;
    ASSERT_EQ(item->GetMarkup(markup.put()), S_OK);
    const std::string m = markup.Ansi();
    EXPECT_EQ(m.find_first_of("\r\n"), std::string::npos) << type << " " << id;
    // With 0 as its second argument rfind tries only the start of the string, so this is a test
    // for a prefix: the title block must come first in the markup.
    EXPECT_EQ(m.rfind("<TITRE-ARTICLE ID=", 0), 0u) << type << " " << id;
  }
}

TEST(Renderers, ComeFromTheSettingOfTheType) {
  ComPtr<IUnknown> element;
  ASSERT_EQ(Server()->GetDataElement2(7022, TypeId("ACTU-IMAGE"), element.put()), S_OK);
  ComPtr<IQVItemDescription> item;
  ASSERT_EQ(element->QueryInterface(IID_IQVItemDescription, item.put_void()), S_OK);
  // Primed with an unrelated id, so a call that succeeds without writing the class id would be
  // noticed.
  CLSID clsid = IID_IQVResultSet;
  // The sample installation names the picture renderer for IMAGE, which
  // ACTU-IMAGE falls back to.
  CLSID picture = GUID_NULL;
  ASSERT_EQ(CLSIDFromString(reinterpret_cast<LPCOLESTR>(u"{71DADFDD-9047-4C17-8D87-BE6D2E9A5622}"), &picture), S_OK);
  EXPECT_EQ(Server()->GetHabOfElement(item.get(), &clsid), S_OK);
  EXPECT_EQ(clsid, picture);
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer", KEY_ALL_ACCESS));
    // The key is removed and rewritten between calls on the same server and the same item. Each
    // answer must follow the registry as it is at that moment, so the server may not cache the
    // renderer.
    ASSERT_TRUE(reg.DeleteSubKey("Renderers"));
  }
  EXPECT_EQ(Server()->GetHabOfElement(item.get(), &clsid), REGDB_E_CLASSNOTREG);
  // On failure the class id is cleared, so the picture renderer from the earlier call does not
  // remain in the variable.
  EXPECT_EQ(clsid, GUID_NULL);
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers"));
    // Writes a different class id under IMAGE only, with nothing for ACTU-IMAGE, so the fallback
    // is tested again with a value that cannot come from the sample registry file.
    ASSERT_TRUE(reg.SetStringValue("IMAGE", "{8B73316B-A7F9-4A0A-A328-C1320B5781FC}"));
  }
  EXPECT_EQ(Server()->GetHabOfElement(item.get(), &clsid), S_OK);
  EXPECT_EQ(clsid, IID_IQVHabilleur2);
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers", KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.SetStringValue("IMAGE", "not a class id"));
  }
  // A value that is no class id gives the same answer as a missing one.
  EXPECT_EQ(Server()->GetHabOfElement(item.get(), &clsid), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(Server()->GetHabOfElement(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(Server()->GetHabOfElement(item.get(), nullptr), E_POINTER);
  COXRegistry reg;
  ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer", KEY_ALL_ACCESS));
  // Leaves the shared prefix without the Renderers key, not with the value from the sample. A
  // later test that needs a renderer has to write its own setting.
  EXPECT_TRUE(reg.DeleteSubKey("Renderers"));
}

TEST(Params, AreKeptAndReadBack) {
  // Two different values, one of them negative, so that swapped parameters or a lost sign would
  // show in GetParams.
  EXPECT_EQ(Server()->SetParamA(12), S_OK);
  EXPECT_EQ(Server()->SetParamB(-7), S_OK);
  LONG a = 0, b = 0;
  EXPECT_EQ(Server()->GetParams(&a, &b), S_OK);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(Server()->GetParams(nullptr, &b), E_POINTER);
  // The unused slots of the interface still answer, with E_NOTIMPL.
  EXPECT_EQ(Server()->Unused09(), E_NOTIMPL);
  EXPECT_EQ(Server()->Unused37(), E_NOTIMPL);
}

// A server without a base, and one that was shut down: every call answers
// cleanly; the next creation makes a fresh server.
TEST(Lifecycle, NoBaseShutdownAndAFreshServer) {
  ComPtr<IQVContentServer> shared;
  ASSERT_EQ(CreateContentServer(IID_IQVContentServer, shared.put_void()), S_OK);
  EXPECT_EQ(shared.get(), Server());  // one server per process

  Bstr name = Bstr::Ansi("VORNA_MEDICAL");
  // Shuts down the object the whole program shares. From here on the calls through Server() are
  // expected to answer E_UNEXPECTED, until Replace at the end of the test installs a new one.
  EXPECT_EQ(Server()->Shutdown(), S_OK);
  ComPtr<IQVResultSet> set;
  Bstr text;
  LONG n = 0;
  Bstr q = Bstr::Ansi("coeur");
  EXPECT_EQ(Server()->OpenBase(name, 0, 0), E_UNEXPECTED);
  EXPECT_EQ(Server()->Search(q, q, q, q, q, 0, set.put()), E_UNEXPECTED);
  EXPECT_FALSE(set);
  EXPECT_EQ(Server()->GetTypeId(name, &n), E_UNEXPECTED);
  EXPECT_EQ(Server()->LookupText(q, text.put()), E_UNEXPECTED);
  EXPECT_EQ(Server()->SetParamA(1), E_UNEXPECTED);
  EXPECT_EQ(Server()->CloseBase(), E_UNEXPECTED);
  // Shutdown works once; a second call is refused like the others.
  EXPECT_EQ(Server()->Shutdown(), E_UNEXPECTED);
  Bstr f[5];
  EXPECT_EQ(Server()->AnalyseQuery(q, f[0].put(), f[1].put(), f[2].put(), f[3].put(), f[4].put()), E_UNEXPECTED);

  ComPtr<IQVContentServer> fresh;
  ASSERT_EQ(CreateContentServer(IID_IQVContentServer, fresh.put_void()), S_OK);
  // The environment still holds the old server, so its address cannot have been used again and the
  // comparison is meaningful.
  EXPECT_NE(fresh.get(), Server());
  // A server without a base answers QV_E_BASENOTOPEN, a server that was shut down answers
  // E_UNEXPECTED. Callers can recover from the first by opening a base, while the second needs a
  // new server.
  EXPECT_EQ(fresh->Search(q, q, q, q, q, 0, set.put()), QV_E_BASENOTOPEN);
  // Closing when nothing is open is harmless and reported as S_FALSE.
  EXPECT_EQ(fresh->CloseBase(), S_FALSE);
  Bstr unknown = Bstr::Ansi("AUTRE_BASE");
  EXPECT_EQ(fresh->OpenBase(unknown, 0, 0), TYPE_E_ELEMENTNOTFOUND);
  // The second argument of OpenBase must be 0 here; with 1 even the right base name is refused.
  EXPECT_EQ(fresh->OpenBase(name, 1, 0), E_INVALIDARG);
  EXPECT_EQ(fresh->OpenBase(nullptr, 0, 0), E_INVALIDARG);
  ASSERT_EQ(fresh->OpenBase(name, 0, 0), S_OK);
  // Passes fresh explicitly, because Server() still returns the server that was shut down. The
  // search proves that the new one works before it is handed to the environment.
  EXPECT_TRUE(Has(IdArticles(RunSearch(fresh.get(), Kind::Simple, "sang", 1).get()), 1002));
  // Later tests use this server.
  ServerEnvironment::Get().Replace(fresh);
}

}  // namespace
}  // namespace qv::contentserver::test
