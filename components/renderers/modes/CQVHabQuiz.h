#pragma once
// The quiz (CLSID_QVHabQuiz), shown over the whole central view: ten
// questions made from the base (QVQuiz.h), one at a time, with their
// answers as buttons. A click (or the keys 1 to 4, A to D) answers: the
// right answer turns green, a wrong one chosen red, and a line says which
// was right; "En savoir plus" opens the question's document in a popup
// and "Question suivante" (or Enter) goes on. After the last question the
// score shows, with "Recommencer".
//
// State text: "quiz=<question>,<score>,<answer>" (answer -1 while the
// question waits); the copy is the question and its answers as markup.

#include <vector>

#include "CQVHabOutil.h"
#include "QVQuiz.h"

class CQVHabQuiz : public CQVHabOutil {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabQuiz>(); }

  static constexpr COLORREF kRight = 0x00009600;  // RGB(0, 150, 0)
  static constexpr COLORREF kWrong = 0x000000C8;  // RGB(200, 0, 0)

  const std::vector<QVQuizQuestion>& Questions() const { return m_questions; }
  // The question shown (Questions().size() once the quiz is over).
  size_t Current() const { return m_nCurrent; }
  int Score() const { return m_nScore; }
  // The answer given to the question shown, -1 before.
  int Answer() const { return m_nAnswer; }
  BOOL IsOver() const { return !m_questions.empty() && m_nCurrent >= m_questions.size(); }

  // Answers the question shown (ignored once answered or over).
  void Choose(int choice);
  // The next question, or the score after the last; again from the first
  // once it is over.
  void Next();
  // Opens the document of the question shown.
  void TellMore();

  void Paint(HDC dc, const CRect& rect) override;
  void OnClick(CPoint point) override;
  void OnKey(UINT key) override;
  void OnCharacter(char c) override;

 protected:
  CQVHabQuiz();
  ~CQVHabQuiz() override;

  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT CopyText(CString& text) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;

 private:
  // Makes the questions from the base the first time they are needed.
  void Prepare();
  void PaintQuestion(HDC dc, const CRect& rect, const QVQuizQuestion& q);
  void PaintButton(HDC dc, const CRect& r, const CString& text);

  BOOL m_bPrepared = FALSE;
  std::vector<QVQuizQuestion> m_questions;
  size_t m_nCurrent = 0;
  int m_nScore = 0;
  int m_nAnswer = -1;
  // Where the last paint put the answers and buttons.
  std::vector<CRect> m_choiceRects;
  CRect m_moreRect;
  CRect m_nextRect;
};
