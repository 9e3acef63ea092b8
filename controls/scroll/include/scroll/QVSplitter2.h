#pragma once
// QVSplitter2: a thin child window between two sibling windows of its parent
// (before: left or above; after: right or below). Dragging it shows an
// inverted hatched rectangle and, on release, resizes the neighbours with
// MoveWindow and moves the bar there. Instead of a window before it, a bar
// may have a perpendicular splitter whose whole group lies before it.
//
// The owner sets the neighbours and the minimums directly before Create. A
// non-empty registry key (under HKEY_LOCAL_MACHINE) keeps the bar's left
// edge as the DWORD "PosX": read at Create, written at WM_DESTROY.
//
// Reports: IDC_BEFORE_TRACKING to the parent when a drag starts and
// IDC_AFTER_TRACKING to the parent frame when it ends (wParam the control
// id, lParam the bar's new left edge in the parent's client coordinates).
//
// The drag runs inside the button-down handler and polls the mouse until the
// button is up; no messages are processed meanwhile. Between polls that find
// nothing new it hands the modal-loop idle hook a turn (qv::user::modal_idle),
// which is how scripted input reaches it in tests.

#include "mfc/afxwin.h"

class CQVSplitterTracker;

class QVSplitter2 : public CWnd {
 public:
  // orientation 1: a vertical bar between a left and a right window (drags
  // horizontally); any other value: a horizontal bar (drags vertically).
  QVSplitter2(int orientation, const CString& key, HCURSOR drag, HCURSOR rest, BOOL makeBrushes, COLORREF first,
              COLORREF second);
  ~QVSplitter2() override;

  virtual void OnDraw(CDC* dc);
  virtual void OnDrawAlternate(CDC* dc);
  // FALSE with a message box when the parent or a neighbour is missing.
  virtual BOOL Create(CWnd* parent, const CRect& rect);
  virtual void SetBrushes(COLORREF first, COLORREF second);

  // Middle tile, start cap and end cap; the caller keeps them alive.
  void SetBitmaps(HBITMAP middle, int middleCx, int middleCy, HBITMAP start, int startCx, int startCy, HBITMAP end,
                  int endCx, int endCy);
  // Moves the neighbours and the bar to the tracked (or current) rectangle.
  void ApplyPosition();

  int GetOrientation() const { return m_nOrientation; }
  BOOL IsTracking() const { return m_bTracking; }

  CWnd* m_pPrevWnd = nullptr;
  CWnd* m_pNextWnd = nullptr;
  QVSplitter2* m_pPrevQVSplitter2 = nullptr;
  // Accepted by Create in place of m_pNextWnd; drags neither limit nor move it.
  QVSplitter2* m_pNextQVSplitter2 = nullptr;
  // Closest the cursor may come to the far edge of each neighbour; -1 none.
  int m_nMinBefore = -1;
  int m_nMinAfter = -1;

 protected:
  // Every CWnd::Create/CreateEx overload stays reachable beside ours.
  using CWnd::Create;

  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;

  CQVSplitterTracker* m_pTracker = nullptr;
  BOOL m_bTracking = FALSE;
  int m_nReserved = 0;
  CString m_strKey;
  HCURSOR m_hDragCursor = nullptr;
  HCURSOR m_hRestCursor = nullptr;
  CBrush* m_pFirstBrush = nullptr;
  CBrush* m_pSecondBrush = nullptr;
  int m_nOrientation = 1;
  HBITMAP m_hMiddle = nullptr;
  HBITMAP m_hStart = nullptr;
  HBITMAP m_hEnd = nullptr;
  CSize m_szMiddle;
  CSize m_szStart;
  CSize m_szEnd;
};
