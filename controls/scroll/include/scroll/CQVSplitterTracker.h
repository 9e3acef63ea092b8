#pragma once
// The running drag of a QVSplitter2: follows the cursor within the limits the
// neighbours set and shows where the bar would go as an inverted hatched
// rectangle on the parent.

#include "mfc/afxwin.h"

class QVSplitter2;

class CQVSplitterTracker {
 public:
  CQVSplitterTracker(QVSplitter2* splitter, int orientation);
  virtual ~CQVSplitterTracker();
  CQVSplitterTracker(const CQVSplitterTracker&) = delete;
  CQVSplitterTracker& operator=(const CQVSplitterTracker&) = delete;

  // rect: the bar in the parent's client coordinates. Nothing is drawn yet.
  void Begin(CWnd* parent, const CRect& rect);
  // Polls the cursor while the left button is down.
  void Track();
  // The cursor point in screen coordinates.
  void MoveTo(POINT screen);
  // Inverts the hatch over the rectangle (parent's client coordinates),
  // erasing the one drawn before.
  virtual void DrawRect(int left, int top, int right, int bottom);

  // The tracked rectangle in screen coordinates.
  CRect GetTrackedRect() const { return m_rcTracked; }

 private:
  // The window rectangle of a window in the parent's client coordinates.
  CRect InParent(const CWnd* wnd) const;

  QVSplitter2* m_pSplitter;
  int m_nOrientation;
  CRect m_rcTracked;
  CRect* m_pLastDrawn = nullptr;
  CWnd* m_pParent = nullptr;
  HBRUSH m_hHatch = nullptr;
};
