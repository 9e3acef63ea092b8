// The lexicon reader and the scores of the suggestion search.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ssce/QVLexicon.h"

namespace qv::ssce {
namespace {

constexpr QVSuggestOptions kViewer{true, true, false};  // the options the viewer sets

TEST(Lexicon, ReadsEntriesWithSeparatorsAndFrequencies) {
  QVLexicon lex;
  std::string error;
  ASSERT_TRUE(lex.Read("QVLEX 1\r\nmaladie d'alzheimer\t10\r\ns.i.d.a./x\t3\ncoeur\t2147483647", &error)) << error;
  ASSERT_EQ(lex.Size(), 3u);
  EXPECT_EQ(lex.Entry(0), "maladie d'alzheimer");
  EXPECT_EQ(lex.Frequency(0), 10u);
  EXPECT_EQ(lex.Entry(1), "s.i.d.a./x");
  EXPECT_EQ(lex.Entry(2), "coeur");
  EXPECT_EQ(lex.Frequency(2), 2147483647u);
  // A header alone is an empty lexicon.
  ASSERT_TRUE(lex.Read("QVLEX 1\n", &error));
  EXPECT_EQ(lex.Size(), 0u);
}

TEST(Lexicon, RefusesBadInputNamingTheLine) {
  const std::string longEntry(256, 'a');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "line 1: not a lexicon"},
      {"QVLEX 2\n", "line 1: not a lexicon"},
      {"QVLEX 1\ncoeur 3\n", "line 2: no tab"},
      {"QVLEX 1\ncoeur\t3\n\n", "line 3: no tab"},
      {"QVLEX 1\n\t3\n", "line 2: empty entry"},
      {"QVLEX 1\n" + longEntry + "\t1\n", "line 2: entry longer"},
      {"QVLEX 1\nco\x01ur\t1\n", "line 2: control character"},
      {"QVLEX 1\ncoeur\t0\n", "line 2: frequency"},
      {"QVLEX 1\ncoeur\t2147483648\n", "line 2: frequency"},
      {"QVLEX 1\ncoeur\t12x\n", "line 2: frequency"},
      {"QVLEX 1\ncoeur\t\n", "line 2: frequency"},
      {"QVLEX 1\nok\t1\ncoeur\t-1\n", "line 3: frequency"},
  };
  for (const auto& c : cases) {
    QVLexicon lex;
    std::string error;
    EXPECT_FALSE(lex.Read(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " -> " << error;
    EXPECT_EQ(lex.Size(), 0u);
  }
  // Exactly 255 bytes is an entry.
  QVLexicon lex;
  EXPECT_TRUE(lex.Read("QVLEX 1\n" + std::string(255, 'a') + "\t1\n", nullptr));
}

TEST(Lexicon, ScoreTable) {
  const struct {
    const char* word;
    const char* entry;
    int score;
  } cases[] = {
      {"alzheimer", "alzheimer", 100},       // exact
      {"diabete", "diab\xE8te", 98},         // one accent in 7 letters
      {"coeur", "c\x9Cur", 96},              // a ligature: two letters, each 1
      {"Coeur", "coeur", 98},                // case only
      {"alzeimer", "alzheimer", 88},         // one letter missing in 9
      {"alzhiemer", "alzheimer", 88},        // two neighbours swapped: one edit
      {"alzeimr", "alzheimer", 77},          // two edits in 9
      {"diabte", "diab\xE8te", 85},          // one letter missing in 7
      {"d\x03" "alzheimer", "d'alzheimer", 100},  // a masked separator is the separator
      {"qqq", "alzheimer", 0},               // nothing in common
  };
  for (const auto& c : cases) EXPECT_EQ(ScoreOf(c.word, c.entry, kViewer), c.score) << c.word << " / " << c.entry;
  // Without the options, case and accents are whole edits.
  EXPECT_EQ(ScoreOf("diabete", "diab\xE8te", QVSuggestOptions{}), 85);
  EXPECT_EQ(ScoreOf("Coeur", "coeur", QVSuggestOptions{}), 80);
  EXPECT_EQ(ScoreOf("", "coeur", kViewer), -1);
}

TEST(Suggester, BestByScoreThenFrequencyWithinTheFloor) {
  QVLexicon lex;
  ASSERT_TRUE(lex.Read("QVLEX 1\n"
                       "alzheimer\t5\n"
                       "alzheimers\t50\n"    // two edits
                       "alsheimer\t7\n"
                       "alzeimer\t1\n"       // exact
                       "diabete\t9\n"
                       "zzzzzzzz\t1000\n",
                       nullptr));
  std::vector<QVFoldedChar> word;
  ASSERT_TRUE(FoldText("alzeimer", word));
  QVSuggester suggester;
  std::vector<QVSuggestion> best;
  suggester.Collect(lex, 0, word, 60, kViewer, 5, best);
  std::vector<std::string> got;
  for (const QVSuggestion& s : best) got.push_back(std::string(lex.Entry(s.entry)) + ":" + std::to_string(s.score));
  EXPECT_EQ(got, (std::vector<std::string>{"alzeimer:100", "alzheimer:88", "alzheimers:80", "alsheimer:77"}));

  // Equal scores: the more frequent first; at most max kept.
  ASSERT_TRUE(lex.Read("QVLEX 1\nbac\t1\nbat\t9\nbal\t5\n", nullptr));
  ASSERT_TRUE(FoldText("bax", word));
  best.clear();
  suggester.Collect(lex, 0, word, 60, kViewer, 2, best);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(lex.Entry(best[0].entry), "bat");
  EXPECT_EQ(lex.Entry(best[1].entry), "bal");
  EXPECT_EQ(best[0].score, 66);

  // A floor above every score gives nothing.
  best.clear();
  suggester.Collect(lex, 0, word, 90, kViewer, 5, best);
  EXPECT_TRUE(best.empty());
}

}  // namespace
}  // namespace qv::ssce
