#pragma once
// CQVPopupHost: the child window "HabviewPopUp" of a renderer popup that
// holds the renderer shown there and keeps its window filling the host.

#include "mfc/afxwin.h"

struct IQVHabilleur;

class CQVPopupHost : public CWnd {
 public:
  CQVPopupHost() = default;
  ~CQVPopupHost() override;
  CQVPopupHost(const CQVPopupHost&) = delete;
  CQVPopupHost& operator=(const CQVPopupHost&) = delete;

  // The renderer (one reference held; null when none).
  IQVHabilleur* GetRenderer() const { return m_pHabilleur; }
  // Where a new renderer is created (after ReleaseRenderer).
  IQVHabilleur** RendererSlot() { return &m_pHabilleur; }
  void ReleaseRenderer();
  // A wheel turn at a screen point, to the direct children, when a renderer
  // is shown and the point lies in the host.
  void RouteMouseWheel(WORD keys, short delta, int x, int y);

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  IQVHabilleur* m_pHabilleur = nullptr;
};
