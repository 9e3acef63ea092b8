#pragma once
// The quiz's questions, made from the base: the year of each chronology
// entry ("<year> : <event>") and the author of each quotation, taken in
// turn. Each question offers the right answer among up to three others of
// the same kind (other entries' years or authors, never the same text
// twice), years in increasing order and authors in alphabetical order; a
// question with fewer than two different answers is left out.

#include <vector>

#include "QVItemData.h"

struct QVQuizQuestion {
  enum Kind { kYear, kAuthor };
  Kind kind = kYear;
  CString subject;               // the event, or the quotation (plain text)
  std::vector<CString> choices;  // 2 to 4
  int right = 0;                 // index of the right choice
  LONG idl = 0;                  // the document that tells more
};

class QVQuiz {
 public:
  static constexpr size_t kMaxQuestions = 10;
  static constexpr size_t kMaxChoices = 4;

  // The questions of chronology entries and quotations (their data
  // elements), alternately, at most kMaxQuestions.
  static std::vector<QVQuizQuestion> Make(const std::vector<QVItemData>& chronology,
                                          const std::vector<QVItemData>& quotations);
  // The year and event of a chronology title; FALSE when it has no year.
  static BOOL SplitYear(const CString& title, CString& year, CString& event);
  // The author's name: the plain text of the quotation's author up to its
  // first comma or parenthesis.
  static CString AuthorName(const CString& quotationMarkup);
};
