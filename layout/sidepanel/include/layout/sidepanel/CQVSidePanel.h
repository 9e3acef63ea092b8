#pragma once
// CQVSidePanel: an auto-hiding panel docked to one edge of its parent. Closed,
// only its strip (the skinned frame band facing the parent's interior) shows;
// hovering the strip slides it out over the parent's content (floating), it
// slides back once the cursor has stayed away, and its pin button docks it
// open (pinned) so the parent's layout gives it its own space. Pinned, its
// inner edge can be dragged to resize it. The whole non-client frame is drawn
// from skin bitmaps (sixteen parts, one set per state), which also give the
// window its shape: pixels of the key colour are cut out.
//
// Everything is timed by window timer 1: the slide period while sliding, the
// poll period otherwise.

#include <functional>
#include <vector>

#include "layout/base/CPanel.h"
#include "layout/sidepanel/CQVFileBitmap.h"

class CQVTipSource;

// Dock sides.
#define SIDEPANEL_LEFT 0
#define SIDEPANEL_TOP 1
#define SIDEPANEL_RIGHT 2
#define SIDEPANEL_BOTTOM 3

// States.
#define SIDEPANEL_CLOSED 0
#define SIDEPANEL_FLOATING 1
#define SIDEPANEL_PINNED 2

// Non-client hit codes.
#define SPHT_STRIP 1000
#define SPHT_SIZE_H 1010
#define SPHT_SIZE_V 1011
#define SPHT_BUTTON 1020  // + button index, up to 1029

class CQVSidePanel : public CPanel {
 public:
  static constexpr int kButtons = 1;  // the pin button
  static constexpr int kParts = 16;
  static constexpr UINT_PTR kTimerId = 1;

  CQVSidePanel(int side, BYTE bHoverOpen, CRect rect, int state, COLORREF crKey, COLORREF crBack);
  ~CQVSidePanel() override;

  // Layout ------------------------------------------------------------------
  BOOL IsAutoLayout() override;
  // A floating panel snaps back closed before the parent lays out.
  void OnParentSizeChangedFirst(UINT nFlag, int cx, int cy) override;
  // The frame is non-client and the children cover the client area.
  void DrawBackground(CDC*) override {}
  BOOL AnchorsPlainChildren() override { return TRUE; }
  BOOL GetPanelRegion(CRgn& rgn, BOOL bRefresh) override;
  BOOL DeferPosition(HDWP hdwp, const CRect* pRect, BOOL bRedraw) override;
  CRect GetLayoutRect(BOOL* pChanged) override;
  CLayoutAnchor GetAnchor(const CRect* pLayoutRect) override;

  // Settings ----------------------------------------------------------------
  // Periods in ms, step in pixels. Non-positive periods and steps are
  // refused (the hide countdown divides by the poll period and a slide of
  // step 0 would never end); the value held stays.
  void SetSlideTiming(int slidePeriod, int pollPeriod, int step, int hideDelay);
  void SetFlushRetract(BOOL bFlush, BOOL bRelayout);
  void SetOpenRect(CRect rect, BOOL bRelayout);
  void SetSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy);
  void SetBkColor(COLORREF cr);
  void SetKeyColor(COLORREF cr);
  void SetTrackerInset(CRect inset) { m_rcTrackerInset = inset; }
  // The sources stay the caller's.
  void SetTipSources(CQVTipSource* const sources[kButtons]);
  void MarkUserSized() { m_bUserSized = TRUE; }

  // State -------------------------------------------------------------------
  void SetPinned(BOOL bPin, BOOL bRelayout);
  // Opens floating with the slide; bHold keeps it open until the cursor has
  // entered it once.
  void SlideOut(BOOL bHold);
  void SlideIn();
  void ResetHideDelay();
  void ShowFloating(BOOL bAnimate, BOOL bForce, BOOL bUpdate);
  void Close(BOOL bAnimate, BOOL bForce, BOOL bRepaint);
  void CancelSlide(BOOL bClose, BOOL bRepaint);
  BOOL IsPinned() const { return m_nState == SIDEPANEL_PINNED; }
  BOOL IsFlushRetract() const { return m_bFlushRetract; }
  int GetState() const { return m_nState; }
  int GetSide() const { return m_nSide; }
  BOOL IsSliding() const { return m_nSlideRemaining >= 0; }
  int GetHideCountdown() const { return m_nHideCountdown; }
  int GetPollPeriod() const { return m_nPollPeriod; }
  BOOL IsResizing() const { return m_bDragging; }
  // The anchor margins of the open (TRUE) or closed state for a rectangle
  // of the panel's size (the window rectangle when null).
  CRect GetStateMargins(BOOL bOpen, const CRect* rect) const;
  void ApplyStateMargins(BOOL bOpen, BOOL bRelayout);

  // Skin frame --------------------------------------------------------------
  // parts[part * 3 + state], buttons[look] (off, on, off hovered, on
  // hovered). TRUE when every file loaded.
  BOOL LoadSkinBitmaps(const CString parts[kParts * 3], const CString buttons[4], BOOL bRepaint);
  // Button origin: left from the left edge when >= 0, else right from the
  // right edge; top likewise. (-1, -1, -1, -1): no button.
  void SetButtonPlacement(CRect placement, BOOL bRepaint);
  // edge: 0 top, 1 left, 2 right, 3 bottom.
  void SetCaption(BOOL bRepaint, CString text, COLORREF colour, int edge, CString face, int height, int weight);
  // Brings the window's shape up to date; with bPaint, also composes the
  // frame picture if it is out of date and paints the frame.
  void ComposeFrame(BOOL bPaint);
  void RedrawFrame() { ComposeFrame(TRUE); }
  // The shape read back from the composed colour frame, pixel by pixel, as
  // the picture the paint shows it. Slow; the window's shape is built from
  // the parts' key masks instead and must equal this.
  BOOL GetComposedShape(CRgn& rgn);
  // Frame thicknesses L, T, R, B.
  CRect GetFrameThickness() const { return CRect(-m_rcInsets.left, -m_rcInsets.top, -m_rcInsets.right, -m_rcInsets.bottom); }
  int GetButtonState() const { return m_nButtonState; }
  // The pin button's rectangle on screen; empty when there is none.
  CRect GetButtonRect(int index) const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnNcPaint() override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
  void OnNcMouseMove(UINT nHitTest, CPoint point) override;
  void OnNcLButtonUp(UINT nHitTest, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;

 private:
  // Behaviour (CQVSidePanel.cpp).
  void StartTimer(int period);
  void StopTimer();
  void StartClosing();
  int GetSlideDistance(BOOL bOpening) const;
  // The left (left/right panels) or top (top/bottom panels) coordinate of
  // the open or closed place in the parent.
  int SlidePosition(BOOL bOpen) const;
  void SlideStep(BOOL bOpening, int remaining, BOOL bUpdate);
  void HideTips(BOOL bResetHover);
  BOOL HoverButton(int index);
  BOOL UnhoverButtons();
  BOOL IsButtonOn(int index) const { return index == 0 && (m_nButtonState == 1 || m_nButtonState == 3); }
  void ToggleButton(int index);
  BOOL IsHorizontal() const { return m_nSide == SIDEPANEL_LEFT || m_nSide == SIDEPANEL_RIGHT; }
  int ClampDrag(int coordinate) const;
  void DrawResizeTracker();
  void EndResizeDrag();
  void MarkFrameDirty() { m_bFrameDirty = m_bShapeDirty = TRUE; }
  CRect ParentClient() const;

  // Frame (CQVSidePanelFrame.cpp).
  // What the frame is composed from, taken when its shape is built so that
  // the picture a later paint composes matches that shape.
  struct FrameLook {
    int state;
    COLORREF key;
    COLORREF back;
    CRect open;
  };
  // Where the frame's areas lie in a W x H window.
  struct FramePlaces {
    CRect client;  // the client area
    CRect inner;   // the window less the open margins
    CRect outer;   // the client area plus the open margins
    CRect base;    // always in the shape, whatever the frame holds there
    BOOL background;  // key pixels inside inner take the background colour
  };
  // Draws one part: at (x, y), cx x cy (negative: the part's size), mode as
  // DrawSkinPart.
  using PartDrawer = std::function<void(int x, int y, const CQVFileBitmap& part, int cx, int cy, int mode)>;
  // The part for the state of m_look.
  const CQVFileBitmap& GetPartBitmap(int part) const;
  const CQVFileBitmap& GetButtonBitmap() const;
  // key: the transparent colour, CLR_INVALID for an opaque copy.
  static void DrawSkinPart(HDC dc, int x, int y, const CQVFileBitmap& part, int cx, int cy, int mode, COLORREF key);
  void DrawHorizontalEdge(const PartDrawer& draw, int x, int y, int cx, int cy, int first, int middle, int last) const;
  void DrawVerticalEdge(const PartDrawer& draw, int x, int y, int cx, int cy, int first, int middle, int last) const;
  void ComposeSkinParts(const PartDrawer& draw, int W, int H) const;
  FramePlaces GetFramePlaces(int W, int H) const;
  // The areas (x, y, cx, cy, unclipped) whose key pixels take the background
  // colour.
  static void ForEachBackgroundArea(const FramePlaces& p, const std::function<void(int, int, int, int)>& area);
  // The colour frame of m_look into a W x H 32-bit canvas selected in mem.
  void ComposeColours(HDC mem, DWORD* bits, int W, int H) const;
  // Takes m_look and gives the window its shape, from the parts' masks.
  BOOL UpdateShape();
  HRGN BuildShapeFromMasks(int W, int H);
  CPoint ButtonOrigin(int W, int H) const;
  void DrawButtons(HDC dc, int W, int H) const;
  void DrawCaption(HDC dc, int W, int H) const;
  void DeleteCaches();
  void DeleteCanvas();

  BYTE m_bFlushRetract = FALSE;
  BYTE m_bUserSized = FALSE;
  int m_nSide;
  CRect m_rcOpen;
  CRect m_rcSaved{0, 0, 0, 0};
  BYTE m_bHoverOpen;
  // Resize drag.
  BYTE m_bDragging = FALSE;
  int m_nDragMin = 0;
  int m_nDragMax = 0;
  int m_nDragHit = 0;
  int m_nDragStart = 0;
  int m_nDragCurrent = 0;
  UINT_PTR m_nTimer = 0;
  // Poll ticks before a floating panel closes; -1: held open until the
  // cursor has entered it once.
  int m_nHideCountdown = 0;
  int m_nHideDelay = 2000;
  int m_nSlidePeriod = 50;
  int m_nPollPeriod = 400;
  int m_nSlideStep = 1;
  int m_nSlideRemaining = -1;
  BYTE m_bHeldOpen = FALSE;
  BYTE m_bOpening = FALSE;
  BYTE m_bCursorOnFrame = FALSE;
  CRect m_rcInsets{0, 0, 0, 0};
  CRect m_rcTrackerInset{0, 0, 0, 0};
  COLORREF m_crKey;
  int m_nState;

  // Frame.
  CQVFileBitmap m_parts[kParts * 3];
  int m_nButtonState = 0;
  CQVFileBitmap m_buttonLooks[4];
  BYTE m_bFrameDirty = TRUE;
  HBITMAP m_hCache[4] = {};  // left, top, right, bottom bands
  // The off-screen frame, kept while the window keeps its size so that each
  // recomposition does not allocate and clear a window-sized picture.
  HBITMAP m_hCanvas = nullptr;
  DWORD* m_pCanvasBits = nullptr;
  CSize m_szCanvas{0, 0};
  BYTE m_bCacheDirty = TRUE;
  BYTE m_bShapeDirty = TRUE;
  FrameLook m_look{SIDEPANEL_CLOSED, CLR_INVALID, CLR_INVALID, CRect(0, 0, 0, 0)};
  // Key masks of the frame while its shape is built (opaque 1), kept
  // between builds.
  std::vector<BYTE> m_shapeMask;
  std::vector<int> m_shapeMap;
  std::vector<int> m_shapeRuns[2];
  CRect m_rcButtonPlacement{0, 0, -1, -1};
  CString m_strCaption;
  COLORREF m_crCaption = 0;
  int m_nCaptionEdge = 0;
  CString m_strCaptionFace{"Comic Sans MS"};
  int m_nCaptionHeight = 18;
  int m_nCaptionWeight = 600;

  CQVTipSource* m_pTipSources[kButtons] = {};
  int m_nHoveredButton = -1;
  int m_nTipThreshold = 0;
  int m_nTipCounter = 0;
};
