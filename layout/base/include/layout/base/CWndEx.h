#pragma once
// CWndEx: the base of the layout windows. When its size changes it places
// its direct children by their anchors (panels by their own anchor, size
// limits and region, see CPanel) and tells them before and after with
// the registered messages CWndExMsg_ParentSizeChanged_First and _Last
// (wParam a flag, lParam MAKELONG(cx, cy)), sent to direct children only.
//
// The static forms work on any window (the view container calls them on a
// plain CWnd). A layout of a window whose layout is already running returns
// FALSE at once: that ends the recursion between a parent's layout and its
// children's own WM_WINDOWPOSCHANGED.

#include "mfc/afxwin.h"

class CWndEx : public CWnd {
 public:
  CWndEx() = default;
  ~CWndEx() override = default;

  // Whether a change of this window's own place re-lays out its children.
  virtual BOOL IsAutoLayout() { return TRUE; }
  virtual void OnParentSizeChangedFirst(UINT nFlag, int cx, int cy);
  // Lays out the children.
  virtual void OnParentSizeChangedLast(UINT nFlag, int cx, int cy);

  static BOOL LayoutChildren(CWnd* wnd, BOOL bRedraw, BOOL bUpdateRegions);
  static BOOL LayoutParent(CWnd* wnd, BOOL bRedraw, BOOL bUpdateRegions);
  // From a WM_SIZE handler: _First to the children, then the layout.
  static void OnParentSized(CWnd* wnd, UINT nType, int cx, int cy, BOOL bRedraw);
  // Clips the plain children against the shapes of the panel children.
  static void UpdateChildRegions(CWnd* wnd);

  BOOL LayoutChildren(BOOL bRedraw, BOOL bUpdateRegions) { return LayoutChildren(this, bRedraw, bUpdateRegions); }
  BOOL LayoutParent(BOOL bRedraw, BOOL bUpdateRegions) { return LayoutParent(this, bRedraw, bUpdateRegions); }
  void OnParentSized(UINT nType, int cx, int cy, BOOL bRedraw) { OnParentSized(this, nType, cx, cy, bRedraw); }
  void UpdateChildRegions() { UpdateChildRegions(this); }

  // Geometry helpers.
  CWnd* GetParentWnd() const { return GetParent(); }
  CRect GetWindowRectOf() const;
  // In the parent's client coordinates (the window rectangle without a parent).
  CRect GetWindowRectInParent() const;
  CRect GetClientRectInParent() const;
  int GetClientRightInParent() const { return GetClientRectInParent().right; }
  int GetClientBottomInParent() const { return GetClientRectInParent().bottom; }
  CRect GetClientRectOnScreen() const;
  CRect GetWindowSizeRect() const;
  // The non-client extent: window size minus client size.
  CSize GetFrameSize() const;
  void MoveBy(int dx, int dy, int dw, int dh);
  void SetLeft(int x);
  void SetTop(int y);
  void SetWidth(int cx);
  void SetHeight(int cy);

  // A window whose LayoutChildren is running.
  static BOOL IsLayoutRunning(HWND hwnd);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;

  static void SendToChildren(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
  void MoveTo(const CRect& r);
};
