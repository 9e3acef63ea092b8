/*
 * Child window that holds one reference to a renderer, passes it size changes, hands wheel turns
 * to its own child windows and releases the renderer when destroyed or asked to.
 */
#include "display/CQVPopupHost.h"

#include "QVRendererText.h"
#include "interfaces/IQVHabilleur.h"

CQVPopupHost::~CQVPopupHost() {
  if (GetSafeHwnd()) DestroyWindow();
  ReleaseRenderer();
}

void CQVPopupHost::ReleaseRenderer() {
  if (!m_pHabilleur) return;
  IQVHabilleur* renderer = m_pHabilleur;
  // Cleared before Release, so that code re-entering during the release finds no renderer.
  m_pHabilleur = nullptr;
  renderer->Release();
}

void CQVPopupHost::RouteMouseWheel(WORD keys, short delta, int x, int y) {
  if (!m_pHabilleur || !GetSafeHwnd()) return;
  POINT pt{x, y};
  // Only pt is converted for the hit test; WM_MOUSEWHEEL carries screen coordinates, so x and y
  // are sent on unchanged.
  ScreenToClient(&pt);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(pt)) return;
  const WPARAM wParam = MAKEWPARAM(keys, static_cast<WORD>(delta));
  const LPARAM lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_MOUSEWHEEL, wParam, lParam);
}

void CQVPopupHost::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!m_pHabilleur) return;
  SHORT x = 0, y = 0, w = QVRendererExtent(cx), h = QVRendererExtent(cy);
  m_pHabilleur->ResizeWindow(&x, &y, &w, &h);
  m_pHabilleur->UpdateLayout();
}
