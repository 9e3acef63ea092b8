// The quiz's questions made from chronology entries and quotations, and the
// markup helpers the world pages read entries with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "QVQuiz.h"
#include "QVWorldEntries.h"

namespace {

// The one number goes into both nIDL and nIdArticle, so a check on a question's idl does not tell
// which of the two it was taken from.
QVItemData Entry(LONG idl, const char* title, const char* markup = "") {
  QVItemData d;
  d.bValid = TRUE;
  d.nIDL = d.nIdArticle = idl;
  d.strTitle = title;
  d.strMarkup = markup;
  return d;
}

// The text and the author go in as written, so a test can pass entities and tags. An empty author
// still leaves an empty AUTEUR element in the markup.
QVItemData Quote(LONG idl, const char* text, const char* author) {
  return Entry(idl, "q",
               (CString("<TITRE-ARTICLE>q</TITRE-ARTICLE><BR><CONTRIBUTION ID=\"c1\"><TEXTE>") + text +
                "</TEXTE><BR><AUTEUR>" + author + "</AUTEUR></CONTRIBUTION>"));
}

// Plain strings let a whole list be compared with literals in one check, which then prints both
// lists when they differ.
std::vector<std::string> Choices(const QVQuizQuestion& q) {
  std::vector<std::string> out;
  for (const CString& c : q.choices) out.emplace_back(static_cast<LPCSTR>(c));
  return out;
}

TEST(Quiz, YearsAndAuthorsTakenInTurnWithOtherEntriesAnswersSorted) {
  // Entry 3 has no year and entry 5 repeats the year of entry 1: the first must give no question,
  // the second must not put 1628 twice among the choices.
  const std::vector<QVItemData> chronology = {
      Entry(1, "1628 : Harvey décrit la circulation"), Entry(2, "1796 : Jenner vaccine"),
      Entry(3, "Sans année"),                          Entry(4, "1885 : Pasteur et la rage"),
      Entry(5, "1628 : la même année"),                Entry(6, "1928 : Fleming")};
  // Quotation 13 has an empty AUTEUR element, so four quotations give three author questions.
  const std::vector<QVItemData> quotations = {
      Quote(11, "D'abord, ne pas&nbsp;nuire.", "Précepte attribué à Hippocrate (<I>Primum</I>)"),
      Quote(12, "Le poumon, vous dis-je.", "Molière, <I>Le Malade imaginaire</I>"),
      Quote(13, "Sans auteur.", ""), Quote(14, "Je le pansai.", "Ambroise Paré")};
  const std::vector<QVQuizQuestion> quiz = QVQuiz::Make(chronology, quotations);
  // Five years (the title without one left out) and three authors, in turn.
  ASSERT_EQ(quiz.size(), 8u);
  // Years and authors alternate while both last. After the third author two years are left, which
  // is why the list ends with two kYear in a row.
  const QVQuizQuestion::Kind kinds[] = {QVQuizQuestion::kYear, QVQuizQuestion::kAuthor, QVQuizQuestion::kYear,
                                        QVQuizQuestion::kAuthor, QVQuizQuestion::kYear, QVQuizQuestion::kAuthor,
                                        QVQuizQuestion::kYear, QVQuizQuestion::kYear};
  for (size_t i = 0; i < quiz.size(); ++i) EXPECT_EQ(quiz[i].kind, kinds[i]) << i;
  // The right year among the next entries' years, never twice, in order.
  EXPECT_EQ(quiz[0].subject, "Harvey décrit la circulation");
  // Five dated entries hold four different years, so the repeated 1628 takes up no second choice.
  EXPECT_EQ(Choices(quiz[0]), (std::vector<std::string>{"1628", "1796", "1885", "1928"}));
  // The right answer is an index into the sorted choices: 1628 comes first here, and 1796 comes
  // second in the question on Jenner below.
  EXPECT_EQ(quiz[0].right, 0);
  EXPECT_EQ(quiz[0].idl, 1);
  EXPECT_EQ(quiz[2].subject, "Jenner vaccine");
  EXPECT_EQ(quiz[2].right, 1);
  // The author's name up to its comma or parenthesis; the quotation plain.
  EXPECT_EQ(quiz[1].subject, "D'abord, ne pas nuire.");
  // "Molière" is cut at its comma and "Précepte attribué à Hippocrate" at its parenthesis, without
  // the blank before it. Sorted by name, the right one stands last, at index 2.
  EXPECT_EQ(Choices(quiz[1]), (std::vector<std::string>{"Ambroise Paré", "Molière", "Précepte attribué à Hippocrate"}));
  EXPECT_EQ(quiz[1].right, 2);
  EXPECT_EQ(quiz[1].idl, 11);
}

TEST(Quiz, QuestionsWithoutTwoDifferentAnswersAndTheLimit) {
  // One entry, or entries that all share a year: nothing to choose from.
  EXPECT_TRUE(QVQuiz::Make({Entry(1, "1628 : Harvey")}, {}).empty());
  // Two entries with one year between them still leave a single distinct answer, so neither
  // becomes a question.
  EXPECT_TRUE(QVQuiz::Make({Entry(1, "1628 : a"), Entry(2, "1628 : b")}, {}).empty());
  EXPECT_TRUE(QVQuiz::Make({}, {}).empty());
  std::vector<QVItemData> many;
  // Thirty different years, 1900 to 1929, give more candidates than the quiz may hold.
  for (int i = 0; i < 30; ++i) many.push_back(Entry(i + 1, CString(std::to_string(1900 + i).c_str()) + " : x"));
  const std::vector<QVQuizQuestion> quiz = QVQuiz::Make(many, {});
  ASSERT_EQ(quiz.size(), QVQuiz::kMaxQuestions);
  for (const QVQuizQuestion& q : quiz) {
    ASSERT_EQ(q.choices.size(), QVQuiz::kMaxChoices);
    // The choices are compared as numbers, not as text: in text order "1628" would come before
    // "900".
    EXPECT_TRUE(std::is_sorted(q.choices.begin(), q.choices.end(),
                               [](const CString& a, const CString& b) { return atol(a) < atol(b); }));
  }
}

TEST(Quiz, YearsOfTitles) {
  // A year is digits with an optional minus sign, then a blank, a colon and an event that is not
  // empty. "1628: Harvey" fails for the missing blank, and eight digits are too many.
  const struct {
    const char* title;
    bool ok;
    const char* year;
    const char* event;
  } cases[] = {{"1628 : Harvey", true, "1628", "Harvey"},
               {"-400 : Hippocrate", true, "-400", "Hippocrate"},
               {"Vers 1628 : Harvey", false, "", ""},
               {"1628 :", false, "", ""},
               {"1628: Harvey", false, "", ""},
               {" : Harvey", false, "", ""},
               {"12345678 : trop long", false, "", ""}};
  for (const auto& c : cases) {
    CString year, event;
    EXPECT_EQ(QVQuiz::SplitYear(c.title, year, event) != FALSE, c.ok) << c.title;
    // What the two strings hold after a refusal is left open; they are checked on success alone.
    if (c.ok) {
      EXPECT_EQ(year, c.year);
      EXPECT_EQ(event, c.event);
    }
  }
}

TEST(WorldEntries, MarkupHelpers) {
  EXPECT_EQ(QVMarkupPart("a<X>b</X>c", "<X>", "</X>"), "b");
  EXPECT_EQ(QVMarkupPart("a<X>b", "<X>", "</X>"), "");
  EXPECT_EQ(QVMarkupPart("ab</X>", "<X>", "</X>"), "");
  // The non-breaking space becomes a common blank and is folded like the others, the unknown
  // entity stays as written, and the lone "<" at the end is dropped with the blank before it. The
  // \xAB escape ends at the "r" because that is no hexadecimal digit; a word starting with a to f
  // would need a split literal.
  EXPECT_EQ(QVPlainText("  <B>Le&nbsp;cœur</B>\n a  ses &laquo;raisons&raquo; &amp; &zz; <"), "Le cœur a ses \xABraisons\xBB & &zz;");
  EXPECT_EQ(QVContribution("<T>t</T><CONTRIBUTION ID=\"c1\">texte</CONTRIBUTION>"), "texte");
  // Without a close tag the part runs to the end of the markup, unlike QVMarkupPart, which gives
  // "" in that case.
  EXPECT_EQ(QVContribution("<CONTRIBUTION ID=\"c1\">sans fin"), "sans fin");
  // An open tag that has no ">" has no content either, so the result is empty and not the whole
  // markup.
  EXPECT_EQ(QVContribution("<CONTRIBUTION"), "");
  EXPECT_EQ(QVContribution("sans élément"), "sans élément");
}

}  // namespace
