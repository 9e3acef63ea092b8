#pragma once
// CQVInstanceId: the program number a main window of the product family
// answers for. Programs find each other's main windows by sending
// GET_WINDOW__VORNA_MSG (wParam a number, lParam the asked window's own
// handle): the window whose number it is answers its own handle.

#include "base/windef.h"

class CQVInstanceId {
 public:
  explicit CQVInstanceId(UINT nProgram) : m_nProgram(nProgram) {}

  UINT GetProgram() const { return m_nProgram; }

  // TRUE when the message is the query: *pResult is then lParam when lParam
  // is hWnd itself and wParam this number, else 0. FALSE (result untouched)
  // for any other message and for a null window.
  BOOL AnswerInstanceQuery(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) const;

 private:
  UINT m_nProgram;
};
