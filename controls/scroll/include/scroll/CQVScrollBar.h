#pragma once
// CQVScrollBar: the custom-drawn scroll bar of the skinned controls. A child
// window with two 15-pixel arrows, a track and a thumb; it keeps a position
// between 0 and a maximum (total - page), repeats line steps (arrows, every
// 10 ms) and page steps (track, every 200 ms) on window timers while the
// button is held, lets the thumb be dragged, and reports to its parent as
// WM_COMMAND with wParam = one of the registered numbers WM_USER_START,
// WM_USER_CHANGEPOS, WM_USER_CHANGEPAGE, WM_USER_END (shell/QVConstants.h,
// registered at start-up by RegisterCommonMessages) and lParam = the bar's
// window handle.
//
// Every operation works before the window exists: it then only changes the
// values (nothing is invalidated, nothing is reported).

#include "mfc/afxwin.h"

class CQVSkin;

class CQVScrollBar : public CWnd {
 public:
  // Timer ids and periods.
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT_PTR kDragTimer = 2;
  static constexpr UINT kPageRepeatMs = 200;
  static constexpr UINT kDragPeriodMs = 100;
  // Length of each arrow along the bar.
  static constexpr int kArrowLength = 15;

  CQVScrollBar();
  ~CQVScrollBar() override;

  using CWnd::Create;
  // A visible child window named "scrollbar" at (x, y); length runs along
  // the bar, thickness across it.
  BOOL Create(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness);
  // The same without WS_VISIBLE.
  BOOL CreateHidden(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness);

  // SetWindowPos on top of the z-order with SWP_SHOWWINDOW: 1 without a
  // window, else 0.
  virtual int Move(int x, int y, int* length, int* thickness);
  // As Move with SWP_HIDEWINDOW.
  int MoveHidden(int x, int y, int* length, int* thickness);

  // Sets the position (clamped); reported as WM_USER_CHANGEPOS when it changed.
  virtual void ScrollTo(int pos);
  // Sets the position (clamped); reported as WM_USER_CHANGEPAGE, also when a
  // value outside the range is clamped to the current position.
  virtual void SetPos(int pos);
  virtual void GetRange(int* page, int* total);
  // maximum = total - page; lays out again and redraws.
  virtual void SetRange(int page, int total);
  // The owner's way to scroll: WM_USER_START, ScrollTo, WM_USER_END and an
  // immediate repaint. Nothing when pos > total.
  virtual void ChangePos(int pos);
  virtual void SetThumbColor(COLORREF colour);
  virtual void SetSkin(CQVSkin* skin);
  virtual void Paint(const CRect* client, CDC* dc);
  // Track, thumb and arrows; answers the thumb offset in pixels.
  virtual int Draw(CDC* dc);
  virtual void DrawHArrow(CDC* dc, CRect rect, BOOL start);
  virtual void DrawVArrow(CDC* dc, CRect rect, BOOL start);
  virtual void DrawThumb(CDC* dc, CRect rect);
  // Arrows, track, mouse area, thumb length and pixels per unit.
  virtual void RecalcLayout();

  // The position truncated to an integer.
  int GetPos() const { return static_cast<int>(m_fPos); }
  int GetMaximum() const { return m_nMax; }
  void SetPageSize(int page) { m_nPageStep = page; }
  void SetLineSize(int line) { m_nLineStep = line; }
  int GetLineSize() const { return m_nLineStep; }
  void SetBkColor(COLORREF) {}
  void SetLineColor(COLORREF) {}

  // Geometry as laid out and drawn last (client coordinates).
  int GetTrackLength() const { return m_nTrackLength; }
  int GetThumbLength() const { return m_nThumbLength; }
  float GetPixelsPerUnit() const { return m_fPixelsPerUnit; }
  CRect GetThumbRect() const { return m_rcThumb; }
  CRect GetStartArrowRect() const { return m_rcStartArrow; }
  CRect GetEndArrowRect() const { return m_rcEndArrow; }
  BOOL IsVertical() const { return m_bVertical; }

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnDestroy() override;

  // WM_COMMAND (message, bar) to the parent when both windows exist.
  void Notify(UINT message);
  void InvalidateIfCreated();
  // The point's coordinate along the bar.
  int Along(CPoint point) const { return m_bVertical ? point.y : point.x; }
  // Thumb and page areas from the position; answers the thumb offset.
  int PlaceThumb();
  // The arrows, then the thumb when it is shorter than the track (always
  // on a horizontal bar).
  void DrawArrowsAndThumb(CDC* dc);
  // Clamps as both position setters do.
  int Clamp(int pos) const;
  // Release, or the button found up by a timer tick.
  void EndPress();
  BOOL CreateBar(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness, DWORD style,
                 LPCSTR name);
  int MoveWith(int x, int y, int* length, int* thickness, UINT flags);

  float m_fPos = 0.0f;
  int m_nMax = 0;
  CRect m_rcMouseArea;
  int m_nArrowRepeatMs = 10;
  float m_fPixelsPerUnit = 0.0f;
  int m_nTrackLength = 400;
  int m_nThickness = 0;
  CPoint m_ptCursor;
  int m_nPageStep = 10;
  int m_nLineStep = 1;
  BYTE m_timers = 0;  // 1 repeat timer, 2 drag timer
  char m_chDirection = 0;  // 'H' towards the start, 'B' towards the end
  CRect m_rcThumb;
  CRect m_rcEndArrow;
  CRect m_rcStartArrow;
  CRect m_rcClient;
  CRect m_rcPageStart;
  CRect m_rcPageEnd;
  int m_nTotal = 0;
  int m_nPage = 0;
  int m_nDragOffset = 0;
  int m_nRepeatMode = 0;  // 0 lines (arrow), 1 pages (track)
  int m_bDragging = 0;
  int m_bHeld = 0;
  int m_nThumbLength = 15;
  int m_bLayoutDirty = 1;
  int m_bVertical = 1;
};
