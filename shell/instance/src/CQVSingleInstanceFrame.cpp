/*
 * Offers each message to the instance query first, and passes on to CFrameWnd only what that
 * declines.
 */
#include "shell/instance/CQVSingleInstanceFrame.h"

CQVSingleInstanceFrame::~CQVSingleInstanceFrame() = default;

LRESULT CQVSingleInstanceFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (m_instanceId.AnswerInstanceQuery(m_hWnd, message, wParam, lParam, &result)) return result;
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
