/*
 * Picks the instance query out of a window's messages and answers it with the window's handle or
 * 0.
 */
#include "shell/instance/CQVInstanceId.h"

#include "shell/common/QVConstants.h"

BOOL CQVInstanceId::AnswerInstanceQuery(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT* pResult) const {
  // An unregistered query number (0) would take WM_NULL.
  if (!hWnd || !GET_WINDOW__VORNA_MSG || message != GET_WINDOW__VORNA_MSG) return FALSE;
  // A wrong number or a foreign handle still counts as handled, but with the answer 0.
  const bool mine = lParam == reinterpret_cast<LPARAM>(hWnd) && wParam == m_nProgram;
  if (pResult) *pResult = mine ? lParam : 0;
  return TRUE;
}
