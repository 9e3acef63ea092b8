/*
 * Turns entries of the base into multiple-choice questions. Make reduces them to facts (subject,
 * answer, document), dropping those that lack a part; Questions gives each fact wrong answers
 * taken from the facts after it; Make then deals out the two kinds in turn. Nothing is random, so
 * the same entries in the same order give the same quiz, which a saved question index relies on.
 */
#include "QVQuiz.h"

#include <algorithm>
#include <cstdlib>

#include "QVWorldEntries.h"

namespace {

struct Fact {
  CString subject;
  CString answer;
  LONG idl;
};

// The questions of one kind: each fact's answer with the answers of the
// facts 1, 2, 3... places after it, as long as they differ.
std::vector<QVQuizQuestion> Questions(const std::vector<Fact>& facts, QVQuizQuestion::Kind kind) {
  std::vector<QVQuizQuestion> out;
  const size_t n = facts.size();
  for (size_t i = 0; i < n; ++i) {
    QVQuizQuestion q;
    q.kind = kind;
    q.subject = facts[i].subject;
    q.idl = facts[i].idl;
    q.choices.push_back(facts[i].answer);
    for (size_t k = 1; k < n && q.choices.size() < QVQuiz::kMaxChoices; ++k) {
      // The index wraps round, so the last facts borrow from the first: with 5 facts, fact 4 looks
      // at 0, 1, 2 and 3.
      const CString& other = facts[(i + k) % n].answer;
      if (std::find(q.choices.begin(), q.choices.end(), other) == q.choices.end()) q.choices.push_back(other);
    }
    if (q.choices.size() < 2) continue;
    // Copied before the sort moves it; it is found again by its text, which occurs once among the
    // choices.
    const CString right = q.choices[0];
    // Years sort as numbers: as text, "1492" would come before "800".
    if (kind == QVQuizQuestion::kYear)
      std::sort(q.choices.begin(), q.choices.end(),
                [](const CString& a, const CString& b) { return std::atol(a) < std::atol(b); });
    else
      std::sort(q.choices.begin(), q.choices.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    q.right = static_cast<int>(std::find(q.choices.begin(), q.choices.end(), right) - q.choices.begin());
    out.push_back(std::move(q));
  }
  return out;
}

}  // namespace

BOOL QVQuiz::SplitYear(const CString& title, CString& year, CString& event) {
  const int colon = title.Find(" : ");
  if (colon <= 0) return FALSE;
  CString y = title.Left(colon);
  TrimText(y);
  // Digits with an optional leading minus are accepted: "-52" passes, "vers 1500" does not.
  int digits = 0;
  for (int i = 0; i < y.GetLength(); ++i) {
    const char c = y[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (!(i == 0 && c == '-'))
      return FALSE;
  }
  if (digits == 0 || digits > 6) return FALSE;
  year = y;
  event = title.Mid(colon + 3);
  // With an empty event both outputs are already written although the result is FALSE, so callers
  // must test the result.
  TrimText(event);
  return !event.IsEmpty();
}

CString QVQuiz::AuthorName(const CString& quotationMarkup) {
  CString author = QVPlainText(QVMarkupPart(quotationMarkup, "<AUTEUR>", "</AUTEUR>"));
  // "Voltaire, Candide" gives "Voltaire"; an author starting with a comma or parenthesis gives an
  // empty name, and Make drops the quotation.
  const int cut = author.FindOneOf(",(");
  if (cut >= 0) author = author.Left(cut);
  TrimText(author);
  return author;
}

std::vector<QVQuizQuestion> QVQuiz::Make(const std::vector<QVItemData>& chronology,
                                         const std::vector<QVItemData>& quotations) {
  std::vector<Fact> years, authors;
  for (const QVItemData& e : chronology) {
    CString year, event;
    if (SplitYear(e.strTitle, year, event)) years.push_back({event, year, e.nIDL});
  }
  for (const QVItemData& e : quotations) {
    const CString text = QVPlainText(QVMarkupPart(e.strMarkup, "<TEXTE>", "</TEXTE>"));
    const CString author = AuthorName(e.strMarkup);
    if (!text.IsEmpty() && !author.IsEmpty()) authors.push_back({text, author, e.nIDL});
  }
  const std::vector<QVQuizQuestion> a = Questions(years, QVQuizQuestion::kYear);
  const std::vector<QVQuizQuestion> b = Questions(authors, QVQuizQuestion::kAuthor);
  std::vector<QVQuizQuestion> out;
  // When one kind runs out the other fills the rest: 2 year questions and 20 author questions give
  // 2 and 8.
  for (size_t i = 0; out.size() < kMaxQuestions && (i < a.size() || i < b.size()); ++i) {
    if (i < a.size()) out.push_back(a[i]);
    if (i < b.size() && out.size() < kMaxQuestions) out.push_back(b[i]);
  }
  return out;
}
