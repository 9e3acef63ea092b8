#pragma once
// A source of tooltips for a button that has two states (the side panels'
// pin button): when and how long to show its tip, which of its two texts to
// show, and showing and hiding it. The side panel polls every 400 ms and
// turns both delays into counts of its poll ticks.

#include "base/windef.h"

class CQVTipSource {
 public:
  virtual ~CQVTipSource() = default;
  // Milliseconds before the tip is shown.
  virtual int GetDelay() = 0;
  // Milliseconds the tip stays.
  virtual int GetDuration() = 0;
  // TRUE while the button is on (the panel is pinned): chooses the text.
  virtual void SetState(BOOL bOn) = 0;
  // A tip exists and has its window.
  virtual BOOL IsShown() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};
