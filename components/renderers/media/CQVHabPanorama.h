#pragma once
// The panorama renderer (CLSID_QVHabPanorama): the element's wide picture
// at the height of the window above the legend, turning slowly to the right
// on the layer's clock (it closes into a ring: the right end is followed by
// the left one); dragging it with the mouse turns it by hand and stops the
// turning, a click without a drag starts it again. The view's place is its
// state ("x=<pixels>" of the picture).

#include "CQVHabMedia.h"

class CQVHabPanorama : public CQVHabMedia {
 public:
  static constexpr UINT_PTR kPanTimer = 1;
  static constexpr UINT kPanMs = 50;
  static constexpr int kPanStep = 2;  // picture pixels a step

  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabPanorama>(); }

  void Paint(HDC dc, const CRect& rect) override;
  void OnTimerTick(UINT_PTR id) override;
  void OnDrag(CPoint point, BOOL down, BOOL up) override;
  void OnClick(CPoint point) override;

  int Offset() const { return m_nOffset; }
  BOOL IsTurning() const { return m_bTurning; }

 protected:
  void OnItemChanged() override;
  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;

 private:
  void Turn(BOOL on);
  void MoveBy(int dx);

  std::unique_ptr<CImage> m_picture;
  int m_nOffset = 0;
  BOOL m_bTurning = FALSE;
  BOOL m_bDragged = FALSE;
  BOOL m_bHeld = FALSE;  // the button went down in the window
  CPoint m_ptDrag;
};
