/*
 * Stores a borrowed skin pointer for derived windows and passes each message to CWnd.
 */
#include "skin/CQVSkinWnd.h"

CQVSkinWnd::CQVSkinWnd() = default;

CQVSkinWnd::~CQVSkinWnd() = default;

LRESULT CQVSkinWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CWnd::WindowProc(message, wParam, lParam);
}

void CQVSkinWnd::SetSkin(CQVSkin* skin) { m_pSkin = skin; }
