// The side panel's behaviour: closed, pinned and flush places in the parent's
// layout, hover opening and the poll timer's hide countdown on the virtual
// clock, turning back, the pin button, the parent's size change, the resize
// drag and its limits, the pin tip, and the slide timing values refused.

#include <vector>

#include "layout/sidepanel/CQVTipSource.h"
#include "sidepanel_fixture.h"

namespace sidepanel_test {
namespace {

using qv::testkit::advance;
using qv::testkit::move_to;
using qv::testkit::run_until_idle;

// Stands in for the pin tip and records what the panel asks of it, so the tests read the outcome
// from counters instead of the screen. Hide counts only when the tip was up, so a repeated Hide
// adds nothing.
class FakeTip : public CQVTipSource {
 public:
  int GetDelay() override { return 1200; }
  int GetDuration() override { return 4000; }
  void SetState(BOOL bOn) override { states.push_back(bOn); }
  BOOL IsShown() override { return shown; }
  void Show() override {
    shown = TRUE;
    ++shows;
  }
  void Hide() override {
    if (shown) ++hides;
    shown = FALSE;
  }
  std::vector<BOOL> states;
  BOOL shown = FALSE;
  int shows = 0;
  int hides = 0;
};

// The panel is 250 pixels wide. Shifted left by 242, it leaves -242 + 250 = 8 pixels showing at
// the parent's left edge, which is the strip the hover tests aim at.
const CRect kClosed(-242, 0, 8, 300);
const CRect kOpen(0, 0, 250, 300);

class SidePanelTest : public PanelTest {
 protected:
  // The filler starts as a single pixel at (5, 5), so a place that matches an expectation can only
  // come from the parent's layout. An ASSERT that fails here returns from this helper only, not
  // from the test that called it.
  void CreateWithFill(CQVSidePanel& panel) {
    CreateLeftPanel(panel);
    ASSERT_TRUE(fill.Create(nullptr, "fill", WS_CHILD | WS_VISIBLE, CRect(5, 5, 6, 6), &parent, 2));
    parent.LayoutChildren(TRUE, TRUE);
    run_until_idle();
  }
  // Slides a hovered panel all the way out (242 pixels, 20 every 80 ms).
  void FinishSlide() { advance(14 * 80); }

  // One window for the whole test. The tests that make a new panel per case call CreateLeftPanel
  // alone and leave this one uncreated.
  CWnd fill;
};

TEST_F(SidePanelTest, PlacesInTheParentLayout) {
  struct Case {
    const char* name;
    int state;  // closed or pinned
    BOOL flush;
    CRect panel, fill;
  } cases[] = {
      {"closed: only the strip shows", SIDEPANEL_CLOSED, FALSE, kClosed, CRect(8, 0, 400, 300)},
      {"pinned: its own space", SIDEPANEL_PINNED, FALSE, kOpen, CRect(250, 0, 400, 300)},
      {"closed flush: entirely outside", SIDEPANEL_CLOSED, TRUE, CRect(-250, 0, 0, 300), CRect(0, 0, 400, 300)},
      {"pinned flush", SIDEPANEL_PINNED, TRUE, kOpen, CRect(250, 0, 400, 300)},
  };
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateWithFill(panel);
  CWnd inner;
  ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(1, 1, 2, 2), &panel, 3));
  panel.LayoutChildren(FALSE, FALSE);
  // The rows run on one panel, in order, so each also checks the change from the row before it,
  // such as closed flush to pinned flush.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.SetFlushRetract(c.flush, TRUE);
    panel.SetPinned(c.state == SIDEPANEL_PINNED, TRUE);
    run_until_idle();
    EXPECT_EQ(c.state, panel.GetState());
    EXPECT_EQ(c.panel, InParent(panel));
    EXPECT_EQ(c.fill, InParent(fill));
    // The panel's own children fill its client area.
    CRect r;
    // The rectangle is taken on screen and brought back into the panel's client coordinates. The
    // expected value therefore stays the same in each row, wherever the panel has been moved.
    inner.GetWindowRect(&r);
    panel.ScreenToClient(&r);
    // The window is 250 x 300 and the client area 242 x 274, so the frame takes 8 pixels of the
    // width and 26 of the height.
    EXPECT_EQ(CRect(0, 0, 242, 274), r) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_F(SidePanelTest, RightPanelPlaces) {
  CQVSidePanel panel(SIDEPANEL_RIGHT, FALSE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  ASSERT_TRUE(panel.CreateEx(WS_EX_CONTROLPARENT, nullptr, "right", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                             CRect(0, 0, 230, 150), &parent, 1));
  // Only two of the 48 part names are filled. The left part is 16 pixels wide, and that width
  // decides how much of the closed panel shows.
  CString parts[48], buttons[4];
  parts[0] = Bmp("rtop.bmp", 16, 48, RGB(9, 9, 9)).c_str();
  parts[15 * 3] = Bmp("rleft.bmp", 16, 8, RGB(8, 8, 8)).c_str();
  EXPECT_TRUE(panel.LoadSkinBitmaps(parts, buttons, FALSE));
  // The open rectangle starts 16 pixels left of the content, which makes the filler overlap the
  // pinned panel. The panel is 230 wide in a parent of 400, so it is pinned at 400 - 230 = 170 and
  // the filler ends at 170 + 16 = 186.
  panel.SetOpenRect(CRect(-16, 0, 0, 0), FALSE);
  ASSERT_TRUE(fill.Create(nullptr, "fill", WS_CHILD | WS_VISIBLE, CRect(5, 5, 6, 6), &parent, 2));
  parent.LayoutChildren(TRUE, TRUE);
  run_until_idle();
  // Closed: its left band shows inside the parent's right edge.
  EXPECT_EQ(CRect(384, 0, 614, 300), InParent(panel));
  EXPECT_EQ(CRect(0, 0, 400, 300), InParent(fill));
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  EXPECT_EQ(CRect(170, 0, 400, 300), InParent(panel));
  // The fill runs under the panel's left band (the open rectangle's gap).
  EXPECT_EQ(CRect(0, 0, 186, 300), InParent(fill));
  // A panel without the hover-open flag has no hover zone.
  panel.SetPinned(FALSE, TRUE);
  run_until_idle();
  // x = 390 lies on the visible band (384 to 400), so the panel stays closed because of its flag
  // and not because the cursor missed it.
  move_to(390, 150);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
}

TEST_F(SidePanelTest, HoverOpensAndTheCountdownClosesAfterTwoPolls) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateWithFill(panel);
  move_to(4, 150);  // the strip
  EXPECT_EQ(SIDEPANEL_FLOATING, panel.GetState());
  EXPECT_TRUE(panel.IsSliding());
  advance(80 * 5);
  EXPECT_EQ(-242 + 4 * 20, InParent(panel).left);  // the first tick does not move it
  // A full slide needs 242 / 20, rounded up to 13 moves, plus the first tick that moves nothing:
  // 14 ticks. Five have already run here, so the extra time only passes with the panel fully open.
  FinishSlide();
  EXPECT_FALSE(panel.IsSliding());
  EXPECT_EQ(kOpen, InParent(panel));
  // Floating, it slides over the content instead of pushing it.
  EXPECT_EQ(CRect(8, 0, 400, 300), InParent(fill));
  // x = 300 is beyond the open panel's right edge at 250, so the polls now find the cursor
  // outside. With a poll every 500 ms the first one leaves the panel open and the second closes
  // it.
  move_to(300, 150);
  advance(500);
  EXPECT_EQ(SIDEPANEL_FLOATING, panel.GetState());
  advance(500);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
  EXPECT_EQ(kClosed, InParent(panel));
  advance(5000);  // nothing left to poll
  EXPECT_EQ(kClosed, InParent(panel));
}

TEST_F(SidePanelTest, LeavingEarlyTurnsBackUnlessHeld) {
  struct Case {
    const char* name;
    bool held;
    int state;
  } cases[] = {{"hover opening turns back", false, SIDEPANEL_CLOSED}, {"SlideOut(TRUE) holds", true, SIDEPANEL_FLOATING}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    CreateLeftPanel(panel);
    if (c.held) {
      move_to(300, 150);
      panel.SlideOut(TRUE);
    } else {
      move_to(4, 150);
    }
    // Two ticks have run and the first moves nothing, so the panel has come 20 of its 242 pixels
    // when the cursor leaves.
    advance(160);
    move_to(300, 150);  // well over three steps (60 pixels) still to go
    advance(80);
    EXPECT_EQ(c.state, panel.GetState());
    // Long enough for the held panel to finish its slide and for many polls to pass. It stays open
    // because the cursor never entered it.
    advance(5000);
    EXPECT_EQ(c.state, panel.GetState());
    EXPECT_EQ(c.held ? kOpen : kClosed, InParent(panel));
    // The window goes before the next case creates its own panel in the same parent.
    panel.DestroyWindow();
  }
}

TEST_F(SidePanelTest, HeldPanelClosesTwoPollsAfterTheCursorHasBeenIn) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  move_to(300, 150);
  panel.SlideOut(TRUE);
  // -1 means that no countdown is running: polls with the cursor outside do not close the panel
  // until the cursor has been in once.
  EXPECT_EQ(-1, panel.GetHideCountdown());
  FinishSlide();
  advance(3000);
  EXPECT_EQ(SIDEPANEL_FLOATING, panel.GetState());
  move_to(100, 150);
  // One poll with the cursor inside replaces the -1 by the normal count, 1200 / 500 = 2. From then
  // on the panel closes like one opened by hovering.
  advance(500);
  EXPECT_EQ(2, panel.GetHideCountdown());
  move_to(300, 150);
  advance(1000);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
  EXPECT_EQ(kClosed, InParent(panel));
}

TEST_F(SidePanelTest, ResetHideDelayStartsTheCountdownOfAHeldPanel) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  move_to(300, 150);
  panel.SlideOut(TRUE);
  // Ends the hold without the cursor ever entering: the count goes from -1 to 2 at once, before
  // any poll has run.
  panel.ResetHideDelay();
  EXPECT_EQ(2, panel.GetHideCountdown());
  FinishSlide();
  advance(1000);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
}

TEST_F(SidePanelTest, TheStripNearThePinButtonDoesNotOpen) {
  struct Case {
    POINT at;
    int state;
  } cases[] = {{{4, 20}, SIDEPANEL_CLOSED}, {{4, 40}, SIDEPANEL_FLOATING}, {{4, 250}, SIDEPANEL_FLOATING}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.y);
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    CreateLeftPanel(panel);
    // The case before left the cursor on the strip. Moving it away first makes the next move a
    // real entry into the new panel's strip.
    move_to(300, 150);
    move_to(c.at.x, c.at.y);
    EXPECT_EQ(c.state, panel.GetState());
    panel.DestroyWindow();
  }
}

TEST_F(SidePanelTest, AFlushClosedPanelHasNoHoverZone) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetFlushRetract(TRUE, TRUE);
  run_until_idle();
  EXPECT_EQ(CRect(-250, 0, 0, 300), InParent(panel));
  // Both points lie within the 8 pixels where a closed panel that is not flush shows its strip and
  // opens.
  move_to(0, 150);
  move_to(3, 150);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
}

TEST_F(SidePanelTest, PinButtonTogglesPinning) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateWithFill(panel);
  move_to(300, 150);
  panel.SlideOut(TRUE);
  FinishSlide();
  ASSERT_EQ(kOpen, InParent(panel));
  // The button is at this point only while the panel is fully open, which is why the slide is
  // finished and checked first.
  qv::testkit::click(232, 8);
  EXPECT_EQ(SIDEPANEL_PINNED, panel.GetState());
  // Both values are accepted while the cursor rests on the button. Once it has left a pinned
  // panel's button the state is 1, as LeavingThePinButtonHidesItsTip checks.
  EXPECT_TRUE(panel.GetButtonState() == 1 || panel.GetButtonState() == 3);
  EXPECT_EQ(kOpen, InParent(panel));
  EXPECT_EQ(CRect(250, 0, 400, 300), InParent(fill));
  // Unpinning closes the panel directly, with no slide and no countdown, although the cursor is
  // still inside the open rectangle.
  qv::testkit::click(232, 8);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
  EXPECT_EQ(kClosed, InParent(panel));
  EXPECT_EQ(CRect(8, 0, 400, 300), InParent(fill));
}

TEST_F(SidePanelTest, AParentSizeChangeClosesAFloatingPanelFirst) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateWithFill(panel);
  move_to(300, 150);
  panel.SlideOut(TRUE);
  FinishSlide();
  ASSERT_EQ(SIDEPANEL_FLOATING, panel.GetState());
  // The panel must end in its closed place at the new height, with the filler starting at 8 and
  // reaching the new right edge. No virtual time is advanced, so the closing does not wait for a
  // poll.
  parent.SetWindowPos(nullptr, 0, 0, 500, 320, SWP_NOMOVE | SWP_NOZORDER);
  run_until_idle();
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
  EXPECT_EQ(CRect(-242, 0, 8, 320), InParent(panel));
  EXPECT_EQ(CRect(8, 0, 500, 320), InParent(fill));
}

TEST_F(SidePanelTest, ResizeDragStaysWithinTheLimits) {
  struct Case {
    int minCx, maxCx;
    int from, to;
    // The width follows the distance dragged, not the cursor's position: 249 to 279 gives 250 + 30
    // = 280. 249 to 389 would give 390 and is held at 300, and 248 to 20 would give 22 and is held
    // at 200.
    int width;
  } cases[] = {
      {200, 300, 249, 389, 300},  // held at the maximum
      {200, 300, 248, 20, 200},   // held at the minimum
      {200, 300, 249, 279, 280},  // within
      {-1, -1, 249, 399, 400},    // no maximum: up to the parent's edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    CreateLeftPanel(panel);
    panel.SetPinned(TRUE, TRUE);
    panel.SetSizeLimits(TRUE, c.minCx, -1, c.maxCx, -1);
    run_until_idle();
    // The expected widths are reckoned from a start of 250, so a wrong start ends the test here.
    ASSERT_EQ(kOpen, InParent(panel));
    qv::testkit::drag(POINT{c.from, 150}, POINT{c.to, 150});
    EXPECT_FALSE(panel.IsResizing());
    CRect got = InParent(panel);
    EXPECT_EQ(CRect(0, 0, c.width, 300), got) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    panel.DestroyWindow();
  }
}

TEST_F(SidePanelTest, AFixedWidthShowsNoResizeBand) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  LPARAM edge = MAKELPARAM(250, 150);
  EXPECT_EQ(SPHT_SIZE_H, panel.SendMessage(WM_NCHITTEST, 0, edge));
  EXPECT_EQ(SPHT_SIZE_H, panel.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(248, 150)));
  EXPECT_NE(SPHT_SIZE_H, panel.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(253, 150)));
  // Equal minimum and maximum leave nothing to drag, so the same point stops answering as a resize
  // band and the drag below changes nothing.
  panel.SetSizeLimits(TRUE, 250, -1, 250, -1);
  EXPECT_NE(SPHT_SIZE_H, panel.SendMessage(WM_NCHITTEST, 0, edge));
  qv::testkit::drag(POINT{249, 150}, POINT{349, 150});
  EXPECT_EQ(kOpen, InParent(panel));
}

TEST_F(SidePanelTest, PinTipShowsAfterItsDelayAndHidesAfterItsDuration) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  FakeTip tip;
  CQVTipSource* const sources[1] = {&tip};
  panel.SetTipSources(sources);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  move_to(300, 150);
  move_to(232, 8);  // the pin button
  // The delay is counted in polls, which come every 500 ms here. Three ticks therefore take 1500
  // ms: nothing shows after 1000, and the tip is up after 500 more.
  advance(1000);
  EXPECT_EQ(0, tip.shows);
  advance(500);  // 1200 / 400 = 3 ticks
  EXPECT_EQ(1, tip.shows);
  ASSERT_FALSE(tip.states.empty());
  EXPECT_TRUE(tip.states.back());  // the pinned text
  // Nine of the ten ticks on screen; the tenth, 5000 ms after the tip appeared, hides it.
  advance(500 * 9);
  EXPECT_TRUE(tip.shown);
  advance(500);  // 4000 / 400 = 10 ticks on screen
  EXPECT_FALSE(tip.shown);
  EXPECT_EQ(1, tip.shows);
  move_to(300, 150);
  advance(5000);
  EXPECT_EQ(1, tip.shows);
  // The tip is declared after the panel and so is destroyed before it. Destroying the window first
  // means that no panel window is left when the tip goes.
  panel.DestroyWindow();
}

TEST_F(SidePanelTest, LeavingThePinButtonHidesItsTip) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  FakeTip tip;
  CQVTipSource* const sources[1] = {&tip};
  panel.SetTipSources(sources);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  move_to(232, 8);
  advance(1500);
  ASSERT_TRUE(tip.shown);
  // No time is advanced after this move: leaving the button hides the tip at once instead of at
  // the next poll.
  move_to(100, 150);
  EXPECT_FALSE(tip.shown);
  EXPECT_EQ(1, panel.GetButtonState());
  panel.DestroyWindow();
}

// The hide countdown divides the hide delay by the poll period, and a slide
// moves by the step until nothing remains: non-positive values are refused.
TEST_F(SidePanelTest, NonPositiveTimingValuesAreRefused) {
  struct Case {
    int slide, poll, step, hide;
    int poll_kept;
    int countdown;
  } cases[] = {
      {80, 0, 20, 1200, 400, 3},     // zero poll period: the default stays
      {80, -500, 20, 1200, 400, 3},  // negative likewise
      {80, 500, 0, 1200, 500, 2},    // zero step: the default of 1 pixel stays
      {0, 500, 20, 1200, 500, 2},    // zero slide period: the default stays
      {80, 500, 20, 0, 500, 0},      // no hide delay: closes at the first poll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slide << " " << c.poll << " " << c.step << " " << c.hide);
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    // Created directly, without CreateLeftPanel, so that a refused value shows the panel's own
    // default, such as the poll period of 400.
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "left", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 150), &parent, 1));
    panel.SetSlideTiming(c.slide, c.poll, c.step, c.hide);
    EXPECT_EQ(c.poll_kept, panel.GetPollPeriod());
    move_to(300, 150);
    // Opened without a hold, the panel has its countdown at once: 1200 / 400 = 3 with the default
    // poll period, 1200 / 500 = 2 with the one given, and 0 / 500 = 0 without a hide delay.
    panel.SlideOut(FALSE);
    EXPECT_EQ(c.countdown, panel.GetHideCountdown());
    panel.ResetHideDelay();
    // Ample even for the 1 pixel step: 250 moves of 80 ms take 20 seconds.
    advance(60000);  // the slide ends and the panel closes again
    EXPECT_FALSE(panel.IsSliding());
    EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
    panel.DestroyWindow();
  }
}

}  // namespace
}  // namespace sidepanel_test

namespace sidepanel_test {
namespace {

TEST_F(SidePanelTest, SlideInClosesAtTheNextTick) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateWithFill(panel);
  move_to(300, 150);
  panel.SlideOut(TRUE);
  FinishSlide();
  ASSERT_EQ(kOpen, InParent(panel));
  // Only asks for the closing: the state is still floating until the next slide tick, which then
  // takes the panel the whole 242 pixels back in one move.
  panel.SlideIn();
  EXPECT_EQ(SIDEPANEL_FLOATING, panel.GetState());
  advance(80);
  EXPECT_EQ(SIDEPANEL_CLOSED, panel.GetState());
  EXPECT_EQ(kClosed, InParent(panel));
  EXPECT_EQ(CRect(8, 0, 400, 300), InParent(fill));
}

// Without a key colour nothing of the frame is cut out, even floating.
TEST_F(SidePanelTest, NoKeyColourKeepsTheWholeFrame) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetKeyColor(CLR_INVALID);
  panel.ShowFloating(FALSE, TRUE, FALSE);
  CRgn shape;
  ASSERT_TRUE(panel.GetPanelRegion(shape, TRUE));
  // The point lies in the 8 pixel strip at the right of the open panel, where the frame is painted
  // magenta. It must be inside the region here, and the pixel read below shows that it is really
  // drawn.
  EXPECT_TRUE(shape.PtInRegion(248, 1));
  panel.RedrawFrame();
  run_until_idle();
  EXPECT_EQ(kMagenta, qv::testkit::pixel(248, 1));
}

}  // namespace
}  // namespace sidepanel_test
