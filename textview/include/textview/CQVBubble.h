#pragma once
// CQVBubble: the small rich-text window a text view shows over a BULLE zone
// of its text while the mouse rests there: white text on grey, at most 300
// by 300 pixels, just below the zone and inside the view, above the zone when
// there is no room below. A text view itself, created as the view's child
// "Popup Bulle"; a text taller than the bubble scrolls in its own column.

#include "textview/CQVTextView.h"

class CQVBubble : public CQVTextView {
 public:
  static constexpr int kMaxWidth = 300;
  static constexpr int kMaxHeight = 300;
  // Room kept free across the parent.
  static constexpr int kParentMargin = 50;

  CQVBubble();
  CQVBubble(CString key, CFont* font);
  ~CQVBubble() override;

  // The scroll column is always there.
  void SetAreas(CDC* dc, int l, int t, int r, int b) override;
  // Lays the text (given before with SetText) out under the zone, places the
  // window inside the parent's client area and creates it. TRUE when the
  // window was created.
  BOOL ShowAt(CRect* zone, CWnd* parent);
};
