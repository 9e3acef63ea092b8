#pragma once
// CQVViewContainer: the main frame's central pane. It holds the central
// document view "HabView" and two auto-hiding side panels, docked left and
// right, in which the navigation panes place their two panels; it lays them
// out (the panels' widths follow its own), draws a thin band above and below
// itself in the non-client area, gives each panel's pin button its two
// tooltip texts, re-skins its children and passes the panels' notifications
// and the view's title changes on to the main frame.

#include "display/CQVHabView.h"
#include "display/CQVTipTexts.h"
#include "mfc/afxwin.h"
#include "panes/CQVNavPanes.h"

class CQVSidePanel;
class CQVSkin;

class CQVViewContainer : public CWnd {
 public:
  static constexpr UINT kViewId = 110;
  // The client area's distance from the window's top and bottom edges.
  static constexpr int kBand = 4;
  // The central view's minimum size.
  static constexpr int kCentralMinCx = 250;
  static constexpr int kCentralMinCy = 150;

  CQVViewContainer();
  ~CQVViewContainer() override;
  CQVViewContainer(const CQVViewContainer&) = delete;
  CQVViewContainer& operator=(const CQVViewContainer&) = delete;

  void SetSkin(CQVSkin* pSkin);
  // The smallest window the container can be (the main frame's limit).
  CSize GetMinTrackSize() const;
  CQVNavPanes* GetNavPanes() { return &m_navPanes; }
  CQVHabView* GetHabView() { return &m_habView; }
  CQVSidePanel* GetLeftPanel() const { return m_pLeftPanel; }
  CQVSidePanel* GetRightPanel() const { return m_pRightPanel; }
  CQVTipTexts& GetLeftTips() { return m_leftTips; }
  CQVTipTexts& GetRightTips() { return m_rightTips; }

  // Shares the width left beside the central view between the two panels as
  // their maximum widths; FALSE when nothing changed. bLayout lays the
  // children out after a change.
  BOOL UpdatePanelLimits(BOOL bLayout, int cx, int cy);

  // ---- The side panels, for the main frame's commands ----
  // Open (unless pinned) without changing the state.
  void ExpandLeftPanel();
  void ExpandRightPanel();
  void ExpandSidePanels();
  // Slides the left panel out and keeps it there until the pointer has been
  // in it (unless pinned).
  void SlideOutLeftPanel();
  // Lets the slid-out left panel hide again (unless pinned).
  void ResumeLeftPanelAutoHide();
  void UnpinSidePanels();
  // Shows or hides each panel's strip; nothing (no redraw) when both are
  // already so.
  void SetSidePanelsShown(BOOL bShowLeft, BOOL bShowRight);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params) override;
  void OnNcPaint() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The window's size less its client area's.
  CSize FrameSize() const;
  CQVSidePanel* CreatePanel(int side, BYTE bHoverOpen, int cx, int cy);
  BOOL HasPanels() const { return m_pLeftPanel && m_pRightPanel; }
  void LoadPanelSkin(CQVSidePanel* pPanel, BOOL bLeft, const CString& folder);

  CQVHabView m_habView;
  CQVNavPanes m_navPanes;
  CQVSidePanel* m_pLeftPanel = nullptr;   // owned
  CQVSidePanel* m_pRightPanel = nullptr;  // owned
  CQVTipTexts m_leftTips;
  CQVTipTexts m_rightTips;
  CQVSkin* m_pSkin = nullptr;  // not owned
  CSize m_szCentralMin{kCentralMinCx, kCentralMinCy};
  CSize m_szMinTrack{650, 450};
};
