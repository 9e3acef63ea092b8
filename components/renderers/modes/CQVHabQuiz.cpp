/*
 * Runs the quiz from three values: the question's index, the score and the answer given, -1
 * meaning none yet. Prepare makes the questions once, Choose records an answer, Next moves on, and
 * both ask for a repaint. Paint derives the screen from these values and notes the rectangles it
 * draws; OnClick tests those, so clicks follow the last painted layout. The same three values form
 * the saved state, which RestoreState checks against the questions before taking it.
 */
#include "CQVHabQuiz.h"

#include <algorithm>
#include <cstdio>

#include "QVWorldEntries.h"
#include "gdi/font.h"
#include "interfaces/IQVViewerAutomation.h"

namespace {

constexpr int kMargin = 12;
constexpr int kChoiceTop = 124;
constexpr int kChoiceStep = 36;
constexpr int kChoiceHeight = 28;
constexpr int kChoiceWidth = 440;
constexpr COLORREF kWhite = 0x00FFFFFF;

// The base's whole chronology and whole collection of quotations.
constexpr LONG kChronology = 3382;
constexpr LONG kQuotations = 3475;

char Letter(size_t i) { return static_cast<char>('A' + i); }

}  // namespace

CQVHabQuiz::CQVHabQuiz() = default;
CQVHabQuiz::~CQVHabQuiz() = default;

void CQVHabQuiz::Prepare() {
  if (m_bPrepared) return;
  // Set before the reads, so a base that gives nothing leaves an empty quiz and is not asked
  // again.
  m_bPrepared = TRUE;
  QVWorldEntries chronology, quotations;
  IQVContentServer* server = ContentServer();
  // A failed read leaves its list empty: the quiz is then made from the other list alone, or has
  // no questions if both fail.
  QVReadWorldEntries(server, "CHRONO", kChronology, chronology);
  QVReadWorldEntries(server, "CITATION", kQuotations, quotations);
  m_questions = QVQuiz::Make(chronology.entries, quotations.entries);
  m_nCurrent = 0;
  m_nScore = 0;
  m_nAnswer = -1;
}

void CQVHabQuiz::OnWindowCreated() {
  Prepare();
  CQVHabOutil::OnWindowCreated();
}

void CQVHabQuiz::PreferredSize(LONG& width, LONG& height) {
  width = 2 * kMargin + kChoiceWidth + 40;
  // 124 + 4 * 36 + 90 = 358: four rows of answers end at 268, and the verdict and buttons under
  // them reach down to 320.
  height = kChoiceTop + 4 * kChoiceStep + 90;
}

void CQVHabQuiz::Choose(int choice) {
  // Only the first answer to a question counts; later clicks or keys change neither the answer nor
  // the score.
  if (m_nCurrent >= m_questions.size() || m_nAnswer >= 0) return;
  const QVQuizQuestion& q = m_questions[m_nCurrent];
  if (choice < 0 || choice >= static_cast<int>(q.choices.size())) return;
  m_nAnswer = choice;
  if (choice == q.right) ++m_nScore;
  Redraw();
}

void CQVHabQuiz::Next() {
  if (m_questions.empty()) return;
  // Tested before the answer, because m_nAnswer is also -1 on the score screen and the next test
  // would block the restart.
  if (IsOver()) {
    m_nCurrent = 0;
    m_nScore = 0;
  } else if (m_nAnswer < 0) {
    return;
  } else {
    // After the last question the index equals the number of questions, which is the state IsOver
    // looks for.
    ++m_nCurrent;
  }
  m_nAnswer = -1;
  Redraw();
}

void CQVHabQuiz::TellMore() {
  // The index test also covers an empty quiz and the score screen, where there is no question to
  // open.
  if (m_nCurrent >= m_questions.size() || !Browser()) return;
  Browser()->PopupWithIdl(m_questions[m_nCurrent].idl, 1);
}

void CQVHabQuiz::PaintButton(HDC dc, const CRect& r, const CString& text) {
  Fill(dc, r, Colour(kSelBack));
  const int x = r.left + (r.Width() - TextWidth(dc, text)) / 2;
  Text(dc, x, r.top + (r.Height() - 14) / 2, text, Colour(kSelText));
}

void CQVHabQuiz::Paint(HDC dc, const CRect& rect) {
  Fill(dc, rect, Colour(kBack));
  HGDIOBJ oldFont = ::SelectObject(dc, m_title.GetSafeHandle());
  const CString title = QVPlainText(Title());
  Text(dc, rect.left + kMargin, rect.top + 8, title.IsEmpty() ? CString("Quiz") : title, Colour(kTitle));
  ::SelectObject(dc, m_font.GetSafeHandle());
  // Emptied at each paint because a screen sets only the rectangles it draws; otherwise a button
  // of the previous screen would still take clicks.
  m_choiceRects.clear();
  m_moreRect.SetRectEmpty();
  m_nextRect.SetRectEmpty();
  if (m_questions.empty()) {
    Text(dc, rect.left + kMargin, rect.top + 46,
         "Le quiz ne peut pas être préparé : la base de l'encyclopédie ne donne ni dates ni citations.",
         Colour(kText));
  } else if (IsOver()) {
    CString result;
    // The plural starts at 2, as in French: 0 and 1 give "bonne réponse", 3 gives "bonnes
    // réponses".
    result.Format("Résultat : %d bonne%s réponse%s sur %d.", m_nScore, m_nScore > 1 ? "s" : "",
                  m_nScore > 1 ? "s" : "", static_cast<int>(m_questions.size()));
    ::SelectObject(dc, m_bold.GetSafeHandle());
    Text(dc, rect.left + kMargin, rect.top + 50, result, Colour(kText));
    ::SelectObject(dc, m_font.GetSafeHandle());
    // The restart button uses m_nextRect too: a click on it reaches Next, which starts again once
    // the quiz is over.
    m_nextRect = CRect(rect.left + kMargin, rect.top + 80, rect.left + kMargin + 150, rect.top + 106);
    PaintButton(dc, m_nextRect, "Recommencer");
  } else {
    CString progress;
    progress.Format("Question %d sur %d     Score : %d", static_cast<int>(m_nCurrent) + 1,
                    static_cast<int>(m_questions.size()), m_nScore);
    TextRight(dc, rect.right - kMargin, rect.top + 12, progress, Colour(kText));
    PaintQuestion(dc, rect, m_questions[m_nCurrent]);
  }
  Fill(dc, CRect(rect.left + kMargin, rect.top + 36, rect.right - kMargin, rect.top + 37), Colour(kLine));
  ::SelectObject(dc, oldFont);
}

void CQVHabQuiz::PaintQuestion(HDC dc, const CRect& rect, const QVQuizQuestion& q) {
  ::SelectObject(dc, m_bold.GetSafeHandle());
  Text(dc, rect.left + kMargin, rect.top + 46,
       q.kind == QVQuizQuestion::kYear ? "En quelle année ?" : "De qui est cette citation ?", Colour(kTitle));
  ::SelectObject(dc, m_font.GetSafeHandle());
  // The box stops 6 pixels above the first answer, and DrawText clips to it, so a long quotation
  // is cut instead of running over the answers.
  CRect subject(rect.left + kMargin, rect.top + 66, rect.right - kMargin, rect.top + kChoiceTop - 6);
  const CString text = q.kind == QVQuizQuestion::kAuthor ? "\xAB " + q.subject + " \xBB" : q.subject;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Colour(kText));
  ::DrawText(dc, text, text.GetLength(), &subject, DT_WORDBREAK | DT_NOPREFIX);
  // Follows the window between 60 and 440 pixels: a rectangle 300 wide gives answers 276 wide.
  const int width = std::min(kChoiceWidth, std::max(rect.Width() - 2 * kMargin, 60));
  for (size_t i = 0; i < q.choices.size(); ++i) {
    const int top = rect.top + kChoiceTop + static_cast<int>(i) * kChoiceStep;
    const CRect r(rect.left + kMargin, top, rect.left + kMargin + width, top + kChoiceHeight);
    // Added in the order of the choices, so OnClick can pass the rectangle's index to Choose as it
    // is.
    m_choiceRects.push_back(r);
    const int index = static_cast<int>(i);
    COLORREF back = Colour(kField), fore = Colour(kText);
    // While m_nAnswer is -1 neither test holds and the answers look alike. The right one is tested
    // first, so it turns green whether or not it was chosen.
    if (m_nAnswer >= 0 && index == q.right) {
      back = kRight;
      fore = kWhite;
    } else if (m_nAnswer == index) {
      back = kWrong;
      fore = kWhite;
    }
    Fill(dc, r, back);
    Frame(dc, r, Colour(kLine));
    Text(dc, r.left + 8, r.top + (kChoiceHeight - 14) / 2, CString(Letter(i)) + ".  " + q.choices[i], fore);
  }
  // Before an answer the two button rectangles stay empty, so no click can reach them.
  if (m_nAnswer < 0) return;
  // Follows the real number of answers: three of them put the verdict at 124 + 108 + 2 = 234 below
  // the top.
  const int top = rect.top + kChoiceTop + static_cast<int>(q.choices.size()) * kChoiceStep + 2;
  const CString verdict = m_nAnswer == q.right ? CString("Bonne réponse !")
                                               : "Mauvaise réponse : la bonne réponse est " + q.choices[q.right] + ".";
  ::SelectObject(dc, m_bold.GetSafeHandle());
  Text(dc, rect.left + kMargin, top, verdict, m_nAnswer == q.right ? kRight : kWrong);
  ::SelectObject(dc, m_font.GetSafeHandle());
  m_moreRect = CRect(rect.left + kMargin, top + 24, rect.left + kMargin + 140, top + 50);
  m_nextRect = CRect(m_moreRect.right + 12, top + 24, m_moreRect.right + 172, top + 50);
  PaintButton(dc, m_moreRect, "En savoir plus");
  // On the last of 10 questions the index is 9, and 10 < 10 fails, so the button announces the
  // result.
  PaintButton(dc, m_nextRect, m_nCurrent + 1 < m_questions.size() ? "Question suivante" : "Voir le résultat");
}

void CQVHabQuiz::OnClick(CPoint point) {
  for (size_t i = 0; i < m_choiceRects.size(); ++i)
    if (m_choiceRects[i].PtInRect(point)) {
      Choose(static_cast<int>(i));
      return;
    }
  if (m_moreRect.PtInRect(point)) {
    TellMore();
  } else if (m_nextRect.PtInRect(point)) {
    Next();
  }
}

void CQVHabQuiz::OnKey(UINT key) {
  if (key == VK_RETURN) Next();
}

void CQVHabQuiz::OnCharacter(char c) {
  // '1', 'a' and 'A' give 0, '4', 'd' and 'D' give 3; Choose ignores an index beyond the
  // question's answers.
  if (c >= '1' && c <= '4') Choose(c - '1');
  if (c >= 'a' && c <= 'd') Choose(c - 'a');
  if (c >= 'A' && c <= 'D') Choose(c - 'A');
  if (c == ' ') Next();
}

HRESULT CQVHabQuiz::CopyText(CString& text) {
  // Makes the questions here if no window has done so yet.
  Prepare();
  if (m_questions.empty()) return S_FALSE;
  if (IsOver()) {
    text.Format("<B>Quiz</B><BR>Résultat : %d sur %d", m_nScore, static_cast<int>(m_questions.size()));
    return S_OK;
  }
  const QVQuizQuestion& q = m_questions[m_nCurrent];
  text = CString("<B>") + (q.kind == QVQuizQuestion::kYear ? "En quelle année ?" : "De qui est cette citation ?") +
         "</B><BR>" + q.subject + "<BR>";
  // The right answer is not marked in the copy, even once the question has been answered.
  for (size_t i = 0; i < q.choices.size(); ++i) text += CString(Letter(i)) + ". " + q.choices[i] + "<BR>";
  return S_OK;
}

CString CQVHabQuiz::SaveState() {
  CString state;
  state.Format("quiz=%d,%d,%d", static_cast<int>(m_nCurrent), m_nScore, m_nAnswer);
  return state;
}

HRESULT CQVHabQuiz::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  int current = 0, score = 0, answer = 0;
  char rest = 0;
  // The final %c detects trailing text: "quiz=2,1,0" converts three values and is accepted,
  // "quiz=2,1,0x" converts four and is refused.
  if (std::sscanf(state, "quiz=%d,%d,%d%c", &current, &score, &answer, &rest) != 3) return S_FALSE;
  // The limits checked below depend on the number of questions, so these must exist first.
  Prepare();
  const int n = static_cast<int>(m_questions.size());
  // The score may reach current + 1 because the question shown may already be answered: index 2
  // allows a score of 3. An index equal to n is the score screen, which holds no answer. The
  // quiz's own values change only after these checks pass.
  if (current < 0 || current > n || score < 0 || score > current + 1 || answer < -1 ||
      (current < n && answer >= static_cast<int>(m_questions[static_cast<size_t>(current)].choices.size())) ||
      (current == n && answer != -1))
    return S_FALSE;
  m_nCurrent = static_cast<size_t>(current);
  m_nScore = score;
  m_nAnswer = answer;
  Redraw();
  return S_OK;
}
