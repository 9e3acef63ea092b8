#pragma once
// CPanel: a child window that takes part in its parent's anchored layout as
// a panel, with its own anchor, minimum and maximum sizes (-1: no limit)
// that every move and resize respects, and an optional solid background.
// The limits are window sizes; the track sizes add the frame to them.

#include "layout/base/CLayoutAnchor.h"
#include "layout/base/CWndEx.h"

class CPanel : public CWndEx {
  DECLARE_DYNAMIC(CPanel)

 public:
  // crBack (COLORREF)-1: no background.
  CPanel(BYTE bTransparent, COLORREF crBack, CLayoutAnchor anchor);
  ~CPanel() override = default;

  virtual void DrawBackground(CDC* pDC);
  // When none of its children is a panel: TRUE makes its plain children fill it.
  virtual BOOL AnchorsPlainChildren() { return FALSE; }
  // The window region into rgn; TRUE when the window has one.
  virtual BOOL GetPanelRegion(CRgn& rgn, BOOL bRefresh);
  virtual BOOL DeferPosition(HDWP hdwp, const CRect* pRect, BOOL bRedraw);
  // The window rectangle in the parent's client coordinates after the size
  // limits; *pChanged: whether the limits changed it.
  virtual CRect GetLayoutRect(BOOL* pChanged);
  virtual CLayoutAnchor GetAnchor(const CRect* pLayoutRect);

  void SetBkColor(COLORREF cr);
  COLORREF GetBkColor() const { return m_crBack; }
  void SetAnchor(CLayoutAnchor anchor);
  void ApplyTransparentStyle(BOOL bTransparent);
  BOOL IsTransparent() const { return m_bTransparent; }
  CSize GetMinSize() const { return m_szMin; }
  CSize GetMaxSize() const { return m_szMax; }
  int GetMinCx() const { return m_szMin.cx; }
  int GetMinCy() const { return m_szMin.cy; }
  int GetMaxCx() const { return m_szMax.cx; }
  int GetMaxCy() const { return m_szMax.cy; }
  void SetMinSize(int cx, int cy) { m_szMin = CSize(cx, cy); }
  void SetMaxSize(int cx, int cy) { m_szMax = CSize(cx, cy); }
  void SetSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy);
  // The same with window sizes: the frame is taken off values that are set.
  void SetWindowSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy);
  CSize GetMinTrackSize() const;
  CSize GetMaxTrackSize() const;
  void ApplySizeLimits(CRect& rect) const;
  void EnforceSizeLimits(BOOL bRepaint);

 protected:
  void OnPaint() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;

  CSize m_szMin{-1, -1};
  CSize m_szMax{-1, -1};
  BYTE m_bTransparent;
  COLORREF m_crBack;
  CLayoutAnchor m_anchor;
};
