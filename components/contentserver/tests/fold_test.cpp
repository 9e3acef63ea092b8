// Folding, words, lemmas and distances, and the five analysed forms of a
// query (AnalyseQuery).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QVQuery.h"
#include "base/codepage.h"
#include "contentserver/QVFold.h"
#include "server_fixture.h"

namespace qv::contentserver {
namespace {

using test::Analyse;
using test::Bstr;
using test::ServerEnvironment;

// Literals here are Windows-1252; the folding works on UTF-8.
std::string U(std::string_view cp1252) { return qv::cp1252_to_utf8(cp1252); }

TEST(Fold, FoldsCaseAccentsAndLigatures) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"C\x9Cur", "coeur"},                       // cœur
      {"\x8C" "d\xE8me", "oedeme"},               // Œdème
      {"H\xC9MATOLOGIE", "hematologie"},          // HÉMATOLOGIE
      {"\xC6sthetique na\xEFve", "aesthetique naive"},
      {"Stra\xDF" "e", "strasse"},
      {"\x8Aimon \x8E" "\x9F", "simon zy"},       // Š, Ž, Ÿ
      {"  l'\x9C" "il--droit  ", "l oeil droit"},
      {"2\xD7" "3 \xF7 4", "2 3 4"},              // × and ÷ separate
      {"\xB5g", "mug"},                           // µ
      {"", ""},
  };
  // The key has one space between words and none at the ends, however many separators the text
  // holds: "  l'œil--droit  " gives "l oeil droit". A ligature becomes two letters, so a key can
  // be longer than its text.
  for (const Case& c : cases) EXPECT_EQ(FoldedKey(U(c.text)), c.key) << c.text;
  EXPECT_EQ(FoldedWords(U("Maladie d'Alzheimer")), (std::vector<std::string>{"maladie", "d", "alzheimer"}));
}

TEST(Fold, InvalidUtf8NeverStopsTheWords) {
  // Bytes that are not valid UTF-8 act as separators: \xFF\xC3 parts "ab" from "cd", and the cut
  // sequence at the end adds no word.
  EXPECT_EQ(FoldedKey("ab\xFF\xC3" "cd\xE2\x82"), "ab cd");
  size_t pos = 0;
  // A four-byte sequence cut after two bytes gives U+FFFD and moves on by one byte only. The
  // position therefore advances even on bad input, which keeps a loop over the text from hanging.
  EXPECT_EQ(NextChar("\xF0\x9F", pos), U'\xFFFD');
  EXPECT_EQ(pos, 1u);
}

TEST(Fold, StopWordsAreSortedForTheirSearch) {
  for (const char* w : {"le", "la", "les", "de", "du", "des", "d", "l", "et", "a", "au", "aux", "un", "une"})
    EXPECT_TRUE(IsStopWord(w)) << w;
  // The empty word sorts before any other and "lez" soon after "les", so both try the edges of a
  // search that relies on sorted order.
  for (const char* w : {"coeur", "sida", "", "lez"}) EXPECT_FALSE(IsStopWord(w)) << w;
}

TEST(Fold, LemmasTakeFrenchPluralsOff) {
  struct Case {
    const char* word;
    const char* lemma;
  } cases[] = {{"coeurs", "coeur"}, {"maladies", "maladie"}, {"chevaux", "cheval"}, {"genoux", "genou"},
               {"chapeaux", "chapeau"}, {"virus", "virus"}, {"os", "os"},         {"pancreas", "pancreas"},
               {"coeur", "coeur"},     {"abces", "abce"},   {"stress", "stress"}};
  // The ending decides the rule: "chevaux" turns -aux into -al, while "chapeaux" and "genoux" only
  // lose the x. Words such as "virus", "os" and "stress" keep their s. A lemma need not be a real
  // word, as "abces" giving "abce" shows.
  for (const Case& c : cases) EXPECT_EQ(Lemma(c.word), c.lemma) << c.word;
}

TEST(Fold, EditDistanceCountsTranspositionsOnceAndStopsEarly) {
  struct Case {
    const char* a;
    const char* b;
    int limit;
    int distance;
  } cases[] = {{"alzeimer", "alzheimer", 2, 1}, {"coeur", "choeur", 1, 1}, {"coeur", "ceour", 1, 1},
               {"diabete", "diabete", 1, 0},    {"coeur", "sang", 1, 2},    {"abc", "abcdefgh", 2, 3},
               {"", "ab", 2, 2}};
  // A distance above the limit comes back as limit + 1, not as its true value: "abc" and
  // "abcdefgh" are 5 apart, but with a limit of 2 the answer is 3. Two swapped neighbours, as in
  // "ceour", cost 1.
  for (const Case& c : cases) EXPECT_EQ(EditDistance(c.a, c.b, c.limit), c.distance) << c.a << " " << c.b;
  // The tolerance grows with the length of the word: none at 3 letters, one edit at 5 and two at
  // 9.
  EXPECT_EQ(ApproximateLimit(3), 0);
  EXPECT_EQ(ApproximateLimit(5), 1);
  EXPECT_EQ(ApproximateLimit(9), 2);
  // Each result lacks one letter of the word. They come sorted and without repeats, so "aa", which
  // loses either letter to the same effect, gives a single "a".
  EXPECT_EQ(Deletions("abca"), (std::vector<std::string>{"aba", "abc", "aca", "bca"}));
  EXPECT_EQ(Deletions("aa"), (std::vector<std::string>{"a"}));
}

TEST(Fold, LetterRunsJoinIntoOneWord) {
  // Only neighbouring one-letter words join, and it takes at least two of them: the "a" of
  // "vitamine a" stays alone, and in "x coeur y z" the longer word keeps "x" apart from "yz".
  EXPECT_EQ(JoinLetterRuns({"s", "i", "d", "a"}), (std::vector<std::string>{"sida"}));
  EXPECT_EQ(JoinLetterRuns({"vitamine", "a"}), (std::vector<std::string>{"vitamine", "a"}));
  EXPECT_EQ(JoinLetterRuns({"a", "b", "x", "c", "d"}), (std::vector<std::string>{"abxcd"}));
  EXPECT_EQ(JoinLetterRuns({"x", "coeur", "y", "z"}), (std::vector<std::string>{"x", "coeur", "yz"}));
}

// The five forms, as IQVContentServer.h documents them.
TEST(AnalyseQuery, GivesTheFiveForms) {
  struct Case {
    const char* query;
    test::Forms forms;
  } cases[] = {
      {"C\x9Cur", {"c\x9Cur", "c\x9Cur/", "coeur/", "coeur", "coeur/"}},
      {"\x8C" "d\xE8me", {"\x9C" "d\xE8me", "\x9C" "d\xE8me/", "oedeme/", "oedeme", "oedeme/"}},
      {"Maladie d'Alzheimer",
       {"maladie d alzheimer", "maladie/d/alzheimer/", "maladie/alzheimer/", "maladie d alzheimer", "maladie/alzheimer/"}},
      {"S.I.D.A.", {"sida", "s/i/d/a/", "sida/", "sida", "sida/"}},
      {"s i d a", {"sida", "s/i/d/a/", "sida/", "sida", "sida/"}},
      {"les C\x8C" "URS du c\x9Cur", {"les c\x9Curs du c\x9Cur", "les/c\x9Curs/du/c\x9Cur/", "coeur/coeur/",
                                       "les coeurs du coeur", "coeurs/coeur/"}},
      {"le", {"le", "le/", "le/", "le", "le/"}},
      {"a/b|c", {"abc", "a/b/c/", "abc/", "abc", "abc/"}},
  };
  IQVContentServer* server = ServerEnvironment::Get().Server();
  // Forms one and two keep accents, while the other three are folded. Forms three and five drop
  // stop words, and only form three uses lemmas: "les CŒURS du cœur" gives "coeur/coeur/" in form
  // three but "coeurs/coeur/" in form five. A query made of stop words alone, such as "le", keeps
  // them. Lone letters join in every form but the second, which has "s/i/d/a/" where the others
  // have "sida".
  for (const Case& c : cases) {
    const test::Forms f = Analyse(server, c.query);
    EXPECT_EQ(f.f1, c.forms.f1) << c.query;
    EXPECT_EQ(f.f2, c.forms.f2) << c.query;
    EXPECT_EQ(f.f3, c.forms.f3) << c.query;
    EXPECT_EQ(f.f4, c.forms.f4) << c.query;
    EXPECT_EQ(f.f5, c.forms.f5) << c.query;
  }
}

TEST(AnalyseQuery, FormTwoHoldsExactlyTheWordsOfTheLowerCasedQuery) {
  IQVContentServer* server = ServerEnvironment::Get().Server();
  for (const char* q : {"Maladie d'Alzheimer", "C\x9Cur artificiel", "  L'\x8C" "D\xC8ME  aigu ", "ABC-def 12"}) {
    std::string lower = q;
    // Lower-casing is done byte by byte in Windows-1252, the code page of form two, so its words
    // can be sought as plain substrings. The cast to unsigned char keeps accented letters from
    // turning negative.
    for (char& c : lower) c = static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(c)));
    const std::string f2 = Analyse(server, q).f2;
    size_t start = 0, slash;
    while ((slash = f2.find('/', start)) != std::string::npos) {
      const std::string word = f2.substr(start, slash - start);
      EXPECT_FALSE(word.empty()) << q;
      EXPECT_NE(lower.find(word), std::string::npos) << word << " in " << q;
      start = slash + 1;
    }
    // A slash closes every word, the last one included, so nothing may be left after the final
    // slash.
    EXPECT_EQ(start, f2.size()) << q;
  }
}

TEST(AnalyseQuery, WithoutWordsOrArgumentsAnswersCleanly) {
  IQVContentServer* server = ServerEnvironment::Get().Server();
  Bstr f[5];
  // None of these holds a word: spaces, punctuation and characters with a meaning in FTS5
  // expressions all count as separators.
  for (const char* q : {"", "  ", "\"*:-()", "..."}) {
    Bstr query = Bstr::Ansi(q);
    EXPECT_EQ(server->AnalyseQuery(query, f[0].put(), f[1].put(), f[2].put(), f[3].put(), f[4].put()), S_FALSE) << q;
    for (Bstr& b : f) EXPECT_EQ(b.Text(), u"") << q;
  }
  // A null query counts as an empty one, but a null out pointer is an error even then.
  EXPECT_EQ(server->AnalyseQuery(nullptr, f[0].put(), f[1].put(), f[2].put(), f[3].put(), f[4].put()), S_FALSE);
  EXPECT_EQ(server->AnalyseQuery(nullptr, nullptr, f[1].put(), f[2].put(), f[3].put(), f[4].put()), E_POINTER);
  // In-out forms: the values given are replaced (and freed).
  BSTR in[5];
  // The old values must come from SysAllocString, because the server frees them when it replaces
  // them.
  for (BSTR& b : in) b = SysAllocString(reinterpret_cast<const OLECHAR*>(u"old"));
  Bstr query = Bstr::Ansi("Sang");
  EXPECT_EQ(server->AnalyseQuery(query, &in[0], &in[1], &in[2], &in[3], &in[4]), S_OK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(in[4])), u"sang/");
  for (BSTR b : in) SysFreeString(b);
  // A long query is analysed on its first characters.
  const std::string longQuery(100000, 'a');
  // The letters fill the whole allowance, so the " b" is cut off and form one is exactly
  // kMaxQueryChars long.
  Bstr q = Bstr::Ansi(longQuery + " b");
  EXPECT_EQ(server->AnalyseQuery(q, f[0].put(), f[1].put(), f[2].put(), f[3].put(), f[4].put()), S_OK);
  EXPECT_EQ(f[0].Text().size(), kMaxQueryChars);
}

}  // namespace
}  // namespace qv::contentserver
