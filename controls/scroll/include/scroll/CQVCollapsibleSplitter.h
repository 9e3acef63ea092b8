#pragma once
// A splitter drawn as up to four coloured lines that can collapse the window
// before it (width 0) and lays both neighbours out over its parent.

#include "scroll/QVSplitter2.h"

class CQVCollapsibleSplitter : public QVSplitter2 {
 public:
  CQVCollapsibleSplitter(int orientation, const CString& key, HCURSOR drag, HCURSOR rest, BOOL makeBrushes,
                         COLORREF first, COLORREF second);
  ~CQVCollapsibleSplitter() override;

  // Slot 0 to 3 (as an unsigned byte; others ignored): a new pen, and the
  // line's step from the previous one.
  void SetLine(int index, int penStyle, int width, COLORREF colour);
  // The width of the window before the bar (0 collapses it); with notify,
  // IDC_AFTER_TRACKING (id, width) goes to the parent frame first.
  void SetPrevWidth(int width, BOOL notify);
  int GetPrevWidth() const { return m_nPrevWidth; }
  // Before-window, bar (5 pixels) and after-window across the parent, 4
  // pixels in from its top and bottom.
  void RecalcLayout(BOOL repaint);

  void OnDraw(CDC* dc) override;

 private:
  int m_nPrevWidth = 0;
  int m_nReserved2 = 0;
  CPen* m_pPens[4] = {nullptr, nullptr, nullptr, nullptr};
  int m_nLineWidths[4] = {0, 0, 0, 0};
};
