// The side panel's behaviour: states, sliding, the poll timer, hit testing,
// the pin button and its tooltip, and the resize drag. The frame drawing is
// in CQVSidePanelFrame.cpp.

#include "layout/sidepanel/CQVSidePanel.h"

#include <algorithm>
#include <cstdlib>

#include "layout/sidepanel/CQVTipSource.h"

namespace {

// Anchors the panel to its dock side and the two sides next to it. The side facing the parent's
// interior stays free, so the panel keeps its own thickness when the parent is resized.
BYTE AnchorFlagsOf(int side) {
  switch (side) {
    case SIDEPANEL_TOP: return ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT;
    case SIDEPANEL_RIGHT: return ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM;
    case SIDEPANEL_BOTTOM: return ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM;
    default: return ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM;
  }
}

// Changes the z-order and nothing else; the zero position and size passed along with it are
// ignored.
constexpr UINT kToTopFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOSENDCHANGING;  // 0x40B
// Tooltip delays are counted in ticks of this length, whatever the poll period.
constexpr int kTipTick = 400;

}  // namespace

// rect holds anchor margins for the open state, not a place on screen. It is kept in m_rcOpen,
// from which GetStateMargins derives the closed margins too.
CQVSidePanel::CQVSidePanel(int side, BYTE bHoverOpen, CRect rect, int state, COLORREF crKey, COLORREF crBack)
    : CPanel(FALSE, crBack, CLayoutAnchor(AnchorFlagsOf(side), rect)),
      m_nSide(side),
      m_rcOpen(rect),
      m_bHoverOpen(bHoverOpen),
      m_crKey(crKey),
      m_nState(state) {}

CQVSidePanel::~CQVSidePanel() {
  // Destroyed here, while the object is still a CQVSidePanel, so that its own OnDestroy runs. The
  // two deletes below also serve a panel whose window was never created.
  if (m_hWnd) DestroyWindow();
  DeleteCaches();
  DeleteCanvas();
}

// Layout ------------------------------------------------------------------------

BOOL CQVSidePanel::IsAutoLayout() { return m_nState != SIDEPANEL_FLOATING; }

// A floating panel goes straight back to its saved closed place, without sliding, so the parent
// lays out from a settled position.
void CQVSidePanel::OnParentSizeChangedFirst(UINT, int, int) { CancelSlide(TRUE, FALSE); }

// With bRefresh a stale shape is rebuilt before the base class answers. Without it the caller gets
// the shape as it was last built, which SlideStep needs for the panel's old outline.
BOOL CQVSidePanel::GetPanelRegion(CRgn& rgn, BOOL bRefresh) {
  if (bRefresh && m_bShapeDirty) ComposeFrame(FALSE);
  return CPanel::GetPanelRegion(rgn, bRefresh);
}

// While floating, the panel is placed by SlideStep alone; taking part in the parent's layout would
// pull it back in the middle of a slide.
BOOL CQVSidePanel::DeferPosition(HDWP hdwp, const CRect* pRect, BOOL bRedraw) {
  if (m_nState == SIDEPANEL_FLOATING) return FALSE;
  return CPanel::DeferPosition(hdwp, pRect, bRedraw);
}

CRect CQVSidePanel::GetLayoutRect(BOOL* pChanged) {
  if (m_nState == SIDEPANEL_FLOATING) {
    if (pChanged) *pChanged = FALSE;
    // The parent goes on laying out around the closed place, so floating over its content shifts
    // nothing.
    return m_rcSaved;
  }
  CRect r = CPanel::GetLayoutRect(pChanged);
  // The flag works once: the first layout after a resize drag is told that the rectangle changed,
  // and later ones get the base class's answer.
  if (m_bUserSized) {
    m_bUserSized = FALSE;
    if (pChanged) *pChanged = TRUE;
  }
  return r;
}

CLayoutAnchor CQVSidePanel::GetAnchor(const CRect* pLayoutRect) {
  if (m_nState == SIDEPANEL_FLOATING) return m_anchor;
  return CLayoutAnchor(m_anchor.flags, GetStateMargins(m_nState == SIDEPANEL_PINNED, pLayoutRect));
}

// Closed margins push the panel out past its dock side until only the inner frame band shows. A
// left panel 200 wide with open left margin 0 and a right band of 20 gets 0 + 20 - 200 = -180,
// leaving 20 pixels in view. With flush retract it gets -200 and no band is left. Right and bottom
// panels use the opposite sign.
CRect CQVSidePanel::GetStateMargins(BOOL bOpen, const CRect* rect) const {
  if (bOpen) return m_rcOpen;
  CRect r = rect ? *rect : (m_hWnd ? GetWindowRectInParent() : CRect(0, 0, 0, 0));
  CRect t = GetFrameThickness();
  CRect m = m_bFlushRetract ? CRect(0, 0, 0, 0) : m_rcOpen;
  int W = r.Width(), H = r.Height();
  switch (m_nSide) {
    case SIDEPANEL_LEFT: m.left += (m_bFlushRetract ? 0 : t.right) - W; break;
    case SIDEPANEL_TOP: m.top += (m_bFlushRetract ? 0 : t.bottom) - H; break;
    case SIDEPANEL_RIGHT: m.right += (m_bFlushRetract ? 0 : -t.left) + W; break;
    case SIDEPANEL_BOTTOM: m.bottom += (m_bFlushRetract ? 0 : -t.top) + H; break;
    default: break;
  }
  return m;
}

void CQVSidePanel::ApplyStateMargins(BOOL bOpen, BOOL bRelayout) {
  CRect r = m_hWnd ? GetWindowRectInParent() : CRect(0, 0, 0, 0);
  m_anchor.margins = GetStateMargins(bOpen, &r);
  if (bRelayout) LayoutParent(TRUE, FALSE);
}

// Settings ----------------------------------------------------------------------

void CQVSidePanel::SetSlideTiming(int slidePeriod, int pollPeriod, int step, int hideDelay) {
  if (slidePeriod > 0) m_nSlidePeriod = slidePeriod;
  if (pollPeriod > 0) m_nPollPeriod = pollPeriod;
  if (step > 0) m_nSlideStep = step;
  // OnTimer counts the delay in whole polls, rounded down: 2000 ms at 400 ms per poll is 5, and a
  // delay below one poll period is 0.
  m_nHideDelay = std::max(hideDelay, 0);
}

void CQVSidePanel::SetFlushRetract(BOOL bFlush, BOOL bRelayout) {
  // Brought to 0 or 1 first, since the stored flag is compared by value and another non-zero value
  // would pass for a change.
  bFlush = bFlush ? TRUE : FALSE;
  if (bFlush == m_bFlushRetract) return;
  // A drag or slide under way was measured with the old margins, so both end before the setting
  // changes. This also closes a floating panel.
  EndResizeDrag();
  CancelSlide(TRUE, FALSE);
  m_bFlushRetract = static_cast<BYTE>(bFlush);
  ApplyStateMargins(IsPinned(), FALSE);
  if (bRelayout) LayoutParent(TRUE, FALSE);
}

void CQVSidePanel::SetOpenRect(CRect rect, BOOL bRelayout) {
  if (rect == m_rcOpen) return;
  EndResizeDrag();
  CancelSlide(TRUE, FALSE);
  m_rcOpen = rect;
  ApplyStateMargins(IsPinned(), FALSE);
  if (bRelayout) LayoutParent(TRUE, FALSE);
}

void CQVSidePanel::SetSizeLimits(BOOL bApply, int minCx, int minCy, int maxCx, int maxCy) {
  // The drag range is computed from the limits when the button goes down, so a running drag would
  // go on with the old ones.
  EndResizeDrag();
  CPanel::SetSizeLimits(bApply, minCx, minCy, maxCx, maxCy);
}

void CQVSidePanel::SetBkColor(COLORREF cr) {
  if (cr != m_crBack) MarkFrameDirty();
  CPanel::SetBkColor(cr);
}

void CQVSidePanel::SetKeyColor(COLORREF cr) {
  if (cr == m_crKey) return;
  m_crKey = cr;
  MarkFrameDirty();
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CQVSidePanel::SetTipSources(CQVTipSource* const sources[kButtons]) {
  for (int i = 0; i < kButtons; ++i) {
    // The old source is hidden while its pointer is still held; afterwards the panel could no
    // longer reach its tip. A null array clears the sources.
    if (m_pTipSources[i]) m_pTipSources[i]->Hide();
    m_pTipSources[i] = sources ? sources[i] : nullptr;
  }
}

// Timer -----------------------------------------------------------------------

void CQVSidePanel::StartTimer(int period) {
  if (!m_hWnd) return;
  // The slide period replaces a running poll timer; a poll request never
  // replaces a running timer.
  if (period < m_nPollPeriod && m_nTimer) StopTimer();
  if (!m_nTimer) m_nTimer = SetTimer(kTimerId, static_cast<UINT>(period), nullptr);
}

// m_nTimer is non-zero exactly while a timer is thought to be running, so repeated calls do no
// harm.
void CQVSidePanel::StopTimer() {
  if (!m_nTimer) return;
  if (m_hWnd) KillTimer(kTimerId);
  m_nTimer = 0;
}

// States ----------------------------------------------------------------------

void CQVSidePanel::StartClosing() {
  // 0 means arrived, not idle (that is -1), so OnTimer puts the panel in its closed place in one
  // step.
  m_nSlideRemaining = 0;
  m_bHeldOpen = FALSE;
  m_bOpening = FALSE;
}

// The timer is not stopped here. Its next tick finds no slide and no countdown and, unless the
// cursor or a tip needs it, does not start it again.
void CQVSidePanel::CancelSlide(BOOL bClose, BOOL bRepaint) {
  m_nSlideRemaining = -1;
  m_nHideCountdown = 0;
  if (bClose && m_nState == SIDEPANEL_FLOATING) Close(FALSE, FALSE, bRepaint);
}

void CQVSidePanel::ShowFloating(BOOL bAnimate, BOOL bForce, BOOL bUpdate) {
  HideTips(TRUE);
  if (!bForce && IsPinned()) {
    m_bHeldOpen = FALSE;
    return;
  }
  BOOL changed = FALSE;
  // CPanel's version is called by name because SlideOut has already set the floating state, in
  // which the override would just return m_rcSaved, the very value being refreshed.
  m_rcSaved = m_hWnd ? CPanel::GetLayoutRect(&changed) : CRect(0, 0, 0, 0);
  if (bUpdate) {
    if (m_bUserSized) {
      m_bUserSized = FALSE;
      changed = TRUE;
    }
    if (changed) LayoutParent(TRUE, FALSE);
  }
  if (m_nState != SIDEPANEL_FLOATING) MarkFrameDirty();
  m_nState = SIDEPANEL_FLOATING;
  if (bAnimate && !bForce) {
    // With the panel already in place the distance is 0, and the next tick finishes the opening.
    m_nSlideRemaining = GetSlideDistance(TRUE);
    m_bOpening = TRUE;
    StartTimer(m_nSlidePeriod);
  } else {
    m_bHeldOpen = FALSE;
    SlideStep(TRUE, 0, bUpdate);
  }
}

// Without bForce only a floating panel closes, and it returns to m_rcSaved. With bForce any state
// closes at once, and the place comes from new closed margins instead.
void CQVSidePanel::Close(BOOL bAnimate, BOOL bForce, BOOL bRepaint) {
  HideTips(TRUE);
  m_bHeldOpen = FALSE;
  if (!bForce && m_nState != SIDEPANEL_FLOATING) return;
  if (bAnimate && !bForce) {
    // GetSlideDistance returns 0 for closing, so the next tick lands the panel in a single step.
    // The state stays floating until then.
    m_nSlideRemaining = GetSlideDistance(FALSE);
    m_bOpening = FALSE;
    StartTimer(m_nSlidePeriod);
    return;
  }
  if (m_nState == SIDEPANEL_FLOATING) MarkFrameDirty();
  m_nState = SIDEPANEL_CLOSED;
  if (bForce) {
    ApplyStateMargins(FALSE, bRepaint);
  } else if (m_hWnd) {
    MoveWindow(&m_rcSaved, FALSE);
    if (bRepaint && GetParent()) GetParent()->Invalidate(TRUE);
  }
}

void CQVSidePanel::SetPinned(BOOL bPin, BOOL bRelayout) {
  HideTips(TRUE);
  CancelSlide(FALSE, FALSE);
  m_bHeldOpen = FALSE;
  // Raised above its siblings first, so that neither state leaves the panel's band behind them.
  if (m_hWnd) SetWindowPos(&wndTop, 0, 0, 0, 0, kToTopFlags);
  if (bPin) {
    if (m_nState == SIDEPANEL_FLOATING) MarkFrameDirty();
    m_nButtonState = 1;
    m_nState = SIDEPANEL_PINNED;
    ApplyStateMargins(TRUE, bRelayout);
  } else {
    if (m_nState != SIDEPANEL_FLOATING) MarkFrameDirty();
    m_nButtonState = 0;
    m_nState = SIDEPANEL_FLOATING;
    // Forced, because an unpinned panel must give its space back through the margins and the
    // parent's layout; m_rcSaved dates from the last time it floated.
    Close(FALSE, TRUE, bRelayout);
  }
}

void CQVSidePanel::SlideOut(BOOL bHold) {
  HideTips(TRUE);
  m_nButtonState = 0;
  // The state is set before ShowFloating, which would otherwise turn a pinned panel away.
  if (m_nState != SIDEPANEL_FLOATING) {
    m_nState = SIDEPANEL_FLOATING;
    MarkFrameDirty();
  }
  m_bHeldOpen = bHold ? TRUE : FALSE;
  // -1 suspends the countdown until OnTimer sees the cursor inside. Otherwise 2000 ms at a 400 ms
  // poll gives 5 ticks.
  m_nHideCountdown = bHold ? -1 : m_nHideDelay / m_nPollPeriod;
  ShowFloating(TRUE, FALSE, TRUE);
}

void CQVSidePanel::SlideIn() {
  HideTips(TRUE);
  if (m_nState != SIDEPANEL_FLOATING) MarkFrameDirty();
  m_nButtonState = 0;
  // Close ignores a panel that is not floating, so the state is set first and a pinned one can
  // slide in too.
  m_nState = SIDEPANEL_FLOATING;
  Close(TRUE, FALSE, TRUE);
}

void CQVSidePanel::ResetHideDelay() {
  // Only a held panel is affected; a countdown already running keeps its value.
  if (m_nHideCountdown == -1) m_nHideCountdown = m_nHideDelay / m_nPollPeriod;
}

// Sliding ---------------------------------------------------------------------

CRect CQVSidePanel::ParentClient() const {
  CRect r(0, 0, 0, 0);
  if (CWnd* parent = GetParent()) parent->GetClientRect(&r);
  return r;
}

// Margins on the right and bottom place the far edge of the panel, so its width or height is taken
// off to get the left or top coordinate.
int CQVSidePanel::SlidePosition(BOOL bOpen) const {
  CRect P = ParentClient();
  CRect r = GetWindowRectInParent();
  CRect m = GetStateMargins(bOpen, &r);
  switch (m_nSide) {
    case SIDEPANEL_TOP: return P.top + m.top;
    case SIDEPANEL_RIGHT: return P.right + m.right - r.Width();
    case SIDEPANEL_BOTTOM: return P.bottom + m.bottom - r.Height();
    default: return P.left + m.left;
  }
}

// Measured from where the panel is now, so an opening that starts partway covers only the rest:
// from -180 to 0 is 180 pixels.
int CQVSidePanel::GetSlideDistance(BOOL bOpening) const {
  if (!bOpening || !m_hWnd) return 0;
  CRect r = GetWindowRectInParent();
  int current = IsHorizontal() ? r.left : r.top;
  return std::abs(SlidePosition(TRUE) - current);
}

void CQVSidePanel::SlideStep(BOOL bOpening, int remaining, BOOL bUpdate) {
  CWnd* parent = GetParent();
  if (!m_hWnd || !parent) return;
  // remaining is the distance still to go towards the target place.
  int open = SlidePosition(TRUE), closed = SlidePosition(FALSE);
  int target = bOpening ? open : closed;
  int from = bOpening ? closed : open;
  // Steps back from the target towards the start. With 30 to go, a left panel opening from -180 to
  // 0 stands at -30, and a right panel opening from 780 to 600 stands at 630.
  int pos = from <= target ? target - remaining : target + remaining;

  CRect old = GetWindowRectInParent();
  CRect nr = old;
  if (IsHorizontal())
    nr.OffsetRect(pos - old.left, 0);
  else
    nr.OffsetRect(0, pos - old.top);
  int dx = nr.left - old.left, dy = nr.top - old.top;
  constexpr UINT kMoveFlags = SWP_NOREDRAW | SWP_NOSENDCHANGING;  // 0x408
  if (!bUpdate) {
    SetWindowPos(&wndTop, nr.left, nr.top, nr.Width(), nr.Height(), kMoveFlags);
    return;
  }

  CRgn oldRgn, newRgn, uncovered, exposed;
  // The old outline must be read before the refreshing call below replaces it. A panel without a
  // region counts as its full rectangle. Both outlines are then shifted into the parent's
  // coordinates so they can be compared.
  if (!GetPanelRegion(oldRgn, FALSE)) {
    oldRgn.DeleteObject();
    oldRgn.CreateRectRgn(0, 0, old.Width(), old.Height());
  }
  oldRgn.OffsetRgn(old.left, old.top);
  if (!GetPanelRegion(newRgn, TRUE)) {
    newRgn.DeleteObject();
    newRgn.CreateRectRgn(0, 0, nr.Width(), nr.Height());
  }
  newRgn.OffsetRgn(nr.left, nr.top);
  uncovered.CreateRectRgn(0, 0, 0, 0);
  uncovered.CombineRgn(&oldRgn, &newRgn, RGN_DIFF);

  // The strip of the panel that the move brings into the parent.
  CRect P = ParentClient();
  // Scrolling carries along the part of the panel already in view, so only a band as wide as the
  // move, at the dock edge, needs fresh painting. It is then cut to the panel's shape.
  int d = IsHorizontal() ? std::abs(dx) : std::abs(dy);
  CRect strip;
  switch (m_nSide) {
    case SIDEPANEL_TOP: strip = CRect(nr.left, P.top, nr.right, P.top + d); break;
    case SIDEPANEL_RIGHT: strip = CRect(P.right - d, nr.top, P.right, nr.bottom); break;
    case SIDEPANEL_BOTTOM: strip = CRect(nr.left, P.bottom - d, nr.right, P.bottom); break;
    default: strip = CRect(P.left, nr.top, P.left + d, nr.bottom); break;
  }
  exposed.CreateRectRgnIndirect(&strip);
  exposed.CombineRgn(&exposed, &newRgn, RGN_AND);

  if (!bOpening) parent->RedrawWindow(nullptr, &uncovered, RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN |
                                                                 RDW_UPDATENOW | RDW_ERASENOW);
  if (bOpening || remaining != 0) parent->ScrollWindow(dx, dy, &old, nullptr);
  // Moved without a redraw: the pixels have been scrolled or repainted already, and another paint
  // would flicker.
  SetWindowPos(&wndTop, nr.left, nr.top, nr.Width(), nr.Height(), kMoveFlags);
  CWndEx::UpdateChildRegions(parent);
  if (bOpening) parent->RedrawWindow(nullptr, &exposed, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASENOW);
}

// One tick runs in a fixed order: find the cursor, update the hide countdown, decide whether to
// close, move the panel, run the tip, then choose the next timer. A close decided early in the
// tick is therefore carried out in the same tick.
void CQVSidePanel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimerId) {
    CPanel::OnTimer(nIDEvent);
    return;
  }
  // Each tick is a one-shot. The end of the method starts the timer again with the period now
  // needed, or leaves it stopped.
  StopTimer();
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect bounds(0, 0, 0, 0);
  if (CWnd* parent = GetParent()) parent->GetWindowRect(&bounds);
  CRect win = GetWindowRectOf();
  // The closed panel reaches out past its parent, and the cursor over that hidden part must not
  // count as inside.
  win.IntersectRect(&win, &bounds);
  BOOL inside = win.PtInRect(pt);
  if (m_bCursorOnFrame) {
    CRect client = GetClientRectOnScreen();
    client.IntersectRect(&client, &bounds);
    if (!inside || client.PtInRect(pt)) m_bCursorOnFrame = FALSE;
  }
  // The hold ends once the cursor has come in; from here the normal delay applies.
  if (m_nHideCountdown == -1 && inside) m_nHideCountdown = m_nHideDelay / m_nPollPeriod;

  BOOL sliding = m_nSlideRemaining >= 0;
  if (!sliding && m_nHideCountdown > 0) {
    if (m_nState == SIDEPANEL_FLOATING) {
      // The cursor inside pauses the countdown without restarting it. Starting from 5, five polls
      // with the cursor outside close the panel.
      if (!inside && --m_nHideCountdown == 0) StartClosing();
    } else {
      m_nHideCountdown = 0;
    }
  }
  if (m_bOpening) {
    sliding = m_nSlideRemaining >= 0;
    // An opening is dropped when the cursor leaves with more than three steps to go; nearer the
    // end it is allowed to finish. A held panel is exempt from this, since its cursor may not have
    // arrived yet.
    if ((!m_bHeldOpen && !inside && m_nSlideRemaining > 3 * m_nSlideStep) ||
        (m_nHideCountdown == 0 && (sliding || m_nState == SIDEPANEL_FLOATING))) {
      m_nHideCountdown = 0;
      StartClosing();
    }
  }

  if (m_nSlideRemaining == 0) {
    m_nSlideRemaining = -1;
    if (!m_bOpening) {
      // The closed state and the dirty mark come before SlideStep, which rebuilds the shape for
      // the new state and compares it with the old one.
      MarkFrameDirty();
      m_nState = SIDEPANEL_CLOSED;
    }
    SlideStep(m_bOpening, 0, TRUE);
    if (!m_bOpening)
      m_nHideCountdown = 0;
    else if (m_nHideCountdown == 0)
      StartClosing();
  } else if (m_nSlideRemaining > 0) {
    // Draws first and counts down after, so the first step shows the floating look at the starting
    // place. The max makes a short last step land exactly: 10 with a step of 4 runs 10, 6, 2, 0.
    SlideStep(m_bOpening, m_nSlideRemaining, TRUE);
    m_nSlideRemaining = std::max(m_nSlideRemaining - m_nSlideStep, 0);
  }

  // The hovered button's tip: shown once the delay has run out, hidden once
  // the duration has too.
  sliding = m_nSlideRemaining >= 0;
  if (m_nTipCounter > 0 && m_nHoveredButton >= 0 && m_pTipSources[m_nHoveredButton] &&
      !(sliding && m_nState == SIDEPANEL_FLOATING)) {
    CQVTipSource* source = m_pTipSources[m_nHoveredButton];
    // The counter starts at delay plus duration and the threshold is the duration. A delay of 800
    // ms and a duration of 4000 ms give 12 and 10: the tip shows after two ticks and goes ten
    // ticks later.
    --m_nTipCounter;
    if (m_nTipCounter == m_nTipThreshold && !source->IsShown()) {
      source->SetState(IsPinned());
      source->Show();
    }
    // The hovered index is kept, so the tip does not start over while the cursor rests on the same
    // button.
    if (m_nTipCounter == 0) HideTips(FALSE);
  }

  if (!m_bCursorOnFrame && UnhoverButtons()) {
    HideTips(TRUE);
    RedrawFrame();
  }

  if (m_nSlideRemaining >= 0)
    StartTimer(m_nSlidePeriod);
  else if (m_bCursorOnFrame || m_nHideCountdown != 0 || m_nTipCounter > 0)
    StartTimer(m_nPollPeriod);
}

// Mouse -----------------------------------------------------------------------

LRESULT CQVSidePanel::OnNcHitTest(CPoint point) {
  // Buttons are tested first, because they lie on the frame and may overlap the strip or the
  // sizing edge.
  CRect r = GetWindowRectOf();
  for (int i = 0; i < kButtons; ++i)
    if (GetButtonRect(i).PtInRect(point)) return SPHT_BUTTON + i;
  CRect t = GetFrameThickness();
  if (m_nState == SIDEPANEL_CLOSED && m_bHoverOpen) {
    BOOL sliding = m_nSlideRemaining >= 0;
    BOOL nearButton = FALSE;
    for (int i = 0; i < kButtons; ++i) {
      CRect b = GetButtonRect(i);
      if (b.IsRectEmpty()) continue;
      // A margin of 10 pixels round the button does not open the panel, so that reaching for the
      // pin does not slide it away from the cursor.
      b.InflateRect(10, 10);
      if (b.PtInRect(point)) nearButton = TRUE;
    }
    BOOL inStrip = FALSE;
    switch (m_nSide) {
      case SIDEPANEL_TOP: inStrip = point.y >= r.bottom - t.bottom; break;
      case SIDEPANEL_RIGHT: inStrip = point.x <= r.left + t.left; break;
      case SIDEPANEL_BOTTOM: inStrip = point.y <= r.top + t.top; break;
      default: inStrip = point.x >= r.right - t.right; break;
    }
    if (((sliding && !m_bOpening) || (!sliding && !nearButton)) && inStrip) return SPHT_STRIP;
  }
  if (m_nState == SIDEPANEL_PINNED) {
    // Equal limits leave nothing to drag. A negative limit means none is set, so two of those do
    // not count as fixed.
    BOOL fixed = IsHorizontal() ? (m_szMin.cx >= 0 && m_szMin.cx == m_szMax.cx)
                                : (m_szMin.cy >= 0 && m_szMin.cy == m_szMax.cy);
    if (!fixed) {
      int edge, coordinate = IsHorizontal() ? point.x : point.y;
      switch (m_nSide) {
        case SIDEPANEL_TOP: edge = r.bottom - m_rcOpen.bottom; break;
        case SIDEPANEL_RIGHT: edge = r.left - m_rcOpen.left; break;
        case SIDEPANEL_BOTTOM: edge = r.top - m_rcOpen.top; break;
        default: edge = r.right - m_rcOpen.right; break;
      }
      // The grip is five pixels wide: for an edge at 200 it takes 198 to 202.
      if (edge - 2 <= coordinate && coordinate < edge + 3) return IsHorizontal() ? SPHT_SIZE_H : SPHT_SIZE_V;
    }
  }
  // None of the frame's active spots was hit, so OnSetCursor hands the cursor back to the base
  // class.
  m_bCursorOnFrame = FALSE;
  return HTNOWHERE;
}

void CQVSidePanel::OnNcMouseMove(UINT nHitTest, CPoint point) {
  CPanel::OnNcMouseMove(nHitTest, point);
  if (m_bDragging) return;
  int hit = static_cast<int>(nHitTest);
  if (hit >= SPHT_BUTTON && hit < SPHT_BUTTON + 10) {
    int index = hit - SPHT_BUTTON;
    if (HoverButton(index)) RedrawFrame();
    m_bCursorOnFrame = TRUE;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (index < kButtons && m_pTipSources[index] && index != m_nHoveredButton) {
      HideTips(TRUE);
      m_nHoveredButton = index;
      // Both times become ticks here; OnTimer counts them down and explains the split.
      m_nTipThreshold = m_nTipCounter = m_pTipSources[index]->GetDuration() / kTipTick;
      m_nTipCounter += m_pTipSources[index]->GetDelay() / kTipTick;
    }
  } else {
    HideTips(TRUE);
    if (UnhoverButtons()) RedrawFrame();
    if (hit == SPHT_STRIP) {
      SlideOut(FALSE);
      m_bCursorOnFrame = FALSE;
    } else if (hit == SPHT_SIZE_H) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
      m_bCursorOnFrame = TRUE;
    } else if (hit == SPHT_SIZE_V) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
      m_bCursorOnFrame = TRUE;
    }
  }
  // Leaving the frame brings no message handled here, so polling has to notice it and take the
  // hover look off.
  if (m_bCursorOnFrame) StartTimer(m_nPollPeriod);
}

BOOL CQVSidePanel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Reports the message as handled, or the default handling would replace the cursor OnNcMouseMove
  // has just set.
  if (m_bCursorOnFrame) return TRUE;
  return CPanel::OnSetCursor(pWnd, nHitTest, message);
}

void CQVSidePanel::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  CPanel::OnNcLButtonUp(nHitTest, point);
  int hit = static_cast<int>(nHitTest);
  if (m_bDragging || hit < SPHT_BUTTON || hit >= SPHT_BUTTON + 10) return;
  int index = hit - SPHT_BUTTON;
  // The hit codes leave room for ten buttons, but only those that exist may act.
  if (index >= kButtons) return;
  ToggleButton(index);
  RedrawFrame();
  if (index == 0) SetPinned(!IsPinned(), TRUE);
}

// Tooltips and buttons --------------------------------------------------------

void CQVSidePanel::HideTips(BOOL bResetHover) {
  // Forgetting the button lets its tip start again the next time the cursor is over it.
  if (bResetHover) m_nHoveredButton = -1;
  m_nTipThreshold = m_nTipCounter = 0;
  for (CQVTipSource* source : m_pTipSources)
    if (source) source->Hide();
}

// Looks 2 and 3 are the hovered forms of 0 and 1, so hovering adds 2 and keeps the on bit. TRUE
// means the look changed and the frame needs drawing.
BOOL CQVSidePanel::HoverButton(int index) {
  if (index < 0 || index >= kButtons) return UnhoverButtons();
  if (m_nButtonState >= 2) return FALSE;
  m_nButtonState += 2;
  return TRUE;
}

BOOL CQVSidePanel::UnhoverButtons() {
  if (m_nButtonState < 2) return FALSE;
  m_nButtonState -= 2;
  return TRUE;
}

void CQVSidePanel::ToggleButton(int index) {
  if (index != 0) return;
  m_nButtonState ^= 1;  // 0 <-> 1, 2 <-> 3
}

// Resize drag -----------------------------------------------------------------

void CQVSidePanel::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  CPanel::OnNcLButtonDown(nHitTest, point);
  if ((nHitTest != SPHT_SIZE_H && nHitTest != SPHT_SIZE_V) || m_bDragging) return;
  m_nDragHit = static_cast<int>(nHitTest);
  CRect r = GetWindowRectInParent();
  CRect P = ParentClient();
  BOOL horizontal = IsHorizontal();
  int extent = horizontal ? r.Width() : r.Height();
  int minimum = horizontal ? m_szMin.cx : m_szMin.cy;
  int maximum = horizontal ? m_szMax.cx : m_szMax.cy;
  int low = std::max(minimum, 0);
  int high = maximum;
  // With no maximum set, the panel may grow as far as the parent's opposite edge.
  if (high < 0) {
    switch (m_nSide) {
      case SIDEPANEL_TOP: high = P.bottom - r.top; break;
      case SIDEPANEL_RIGHT: high = r.right; break;
      case SIDEPANEL_BOTTOM: high = r.bottom; break;
      default: high = P.right - r.left; break;
    }
  }
  // The range is kept as offsets from the starting point. At width 200 with limits 100 and 500, a
  // left panel may move from -100 to 300; a right panel grows the other way, so its range is -300
  // to 100.
  if (m_nSide == SIDEPANEL_LEFT || m_nSide == SIDEPANEL_TOP) {
    m_nDragMin = low - extent;
    m_nDragMax = high - extent;
  } else {
    m_nDragMin = extent - high;
    m_nDragMax = extent - low;
  }
  // An empty range starts no drag, which also gives ClampDrag the ordered bounds std::clamp
  // requires.
  if (m_nDragMin >= m_nDragMax) return;
  m_bDragging = TRUE;
  SetCapture();
  m_nDragStart = m_nDragCurrent = horizontal ? point.x : point.y;
  DrawResizeTracker();
}

int CQVSidePanel::ClampDrag(int coordinate) const {
  return std::clamp(coordinate, m_nDragStart + m_nDragMin, m_nDragStart + m_nDragMax);
}

void CQVSidePanel::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bDragging) {
    CPanel::OnMouseMove(nFlags, point);
    return;
  }
  ClientToScreen(&point);
  int coordinate = IsHorizontal() ? point.x : point.y;
  if (coordinate == m_nDragCurrent) return;
  // The tracker is drawn by inversion, so a second draw at the old coordinate erases it. The
  // coordinate may change only between the two calls.
  DrawResizeTracker();
  m_nDragCurrent = ClampDrag(coordinate);
  DrawResizeTracker();
}

void CQVSidePanel::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bDragging) {
    CPanel::OnLButtonUp(nFlags, point);
    return;
  }
  // Cleared before ReleaseCapture, whose capture message reaches EndResizeDrag; with the flag
  // still set, that would draw the tracker once more and leave it on screen.
  m_bDragging = FALSE;
  ClientToScreen(&point);
  int coordinate = ClampDrag(IsHorizontal() ? point.x : point.y);
  DrawResizeTracker();  // erases it where it was drawn
  m_nDragCurrent = coordinate;
  if (coordinate == m_nDragStart) {
    ReleaseCapture();
    return;
  }
  int d = coordinate - m_nDragStart;
  CRect r = GetWindowRectInParent();
  switch (m_nSide) {
    case SIDEPANEL_TOP: r.bottom += d; break;
    case SIDEPANEL_RIGHT: r.left += d; break;
    case SIDEPANEL_BOTTOM: r.top += d; break;
    default: r.right += d; break;
  }
  // The tracker is placed from the window rectangle, so it had to be erased before this resize.
  SetWindowPos(&wndTop, r.left, r.top, r.Width(), r.Height(), SWP_NOREDRAW | SWP_NOSENDCHANGING);
  ComposeFrame(FALSE);
  ReleaseCapture();
  // Makes the next GetLayoutRect report a change even if the base class sees none.
  MarkUserSized();
  LayoutChildren(TRUE, FALSE);
}

void CQVSidePanel::DrawResizeTracker() {
  if (!m_hWnd) return;
  CRect r = GetWindowRectOf();
  int d = m_nDragCurrent - m_nDragStart;
  switch (m_nSide) {
    case SIDEPANEL_TOP: r.bottom += d - m_rcOpen.bottom; break;
    case SIDEPANEL_RIGHT: r.left += d - m_rcOpen.left; break;
    case SIDEPANEL_BOTTOM: r.top += d - m_rcOpen.top; break;
    default: r.right += d - m_rcOpen.right; break;
  }
  r.DeflateRect(&m_rcTrackerInset);
  HDC dc = ::GetDC(nullptr);
  if (!dc) return;
  // Five nested one-pixel rectangles, from 2 inside to 2 outside, make a frame thick enough to
  // see. They go to the screen itself, over all windows.
  for (int inflate = -2; inflate <= 2; ++inflate) {
    CRect f = r;
    f.InflateRect(inflate, inflate);
    ::DrawFocusRect(dc, &f);
  }
  ::ReleaseDC(nullptr, dc);
}

// Abandons the drag: the tracker is erased and the window keeps its size.
void CQVSidePanel::EndResizeDrag() {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  DrawResizeTracker();
  ReleaseCapture();
}

void CQVSidePanel::OnCaptureChanged(CWnd* pWnd) {
  // Another window can take the capture in mid-drag. Without this the tracker would stay on screen
  // and the panel would go on believing it is being dragged.
  EndResizeDrag();
  CPanel::OnCaptureChanged(pWnd);
}

// Lifecycle -------------------------------------------------------------------

int CQVSidePanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CPanel::OnCreate(lpCreateStruct) == -1) return -1;
  SetWindowPos(&wndTop, 0, 0, 0, 0, kToTopFlags);
  return 0;
}

void CQVSidePanel::OnDestroy() {
  // The timer is killed and the tips are hidden while the window still exists. The sources are
  // then dropped, so a panel created again needs SetTipSources once more.
  StopTimer();
  HideTips(TRUE);
  for (CQVTipSource*& source : m_pTipSources) source = nullptr;
  DeleteCaches();
  DeleteCanvas();
  CPanel::OnDestroy();
}
