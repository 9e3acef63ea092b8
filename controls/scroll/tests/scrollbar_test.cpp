// The plain scroll bar: layout, position rules and the reports a press,
// a held arrow, a held track and a thumb drag send to the owner.

#include <gtest/gtest.h>

#include <string>

#include "kernel/test_prefix.h"
#include "scroll/CQVScrollBar.h"
#include "scroll_test_util.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;
using qvtest::SpyOwner;

constexpr UINT kBarId = 7;

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    ASSERT_TRUE(owner.CreateAt(0, 0, 300, 300));
    run_until_idle();
  }
  void TearDown() override {
    release();
    run_until_idle();
  }

  // A vertical bar 15 wide and 200 long at (10, 20) of the owner.
  void CreateBar() {
    ASSERT_TRUE(bar.Create(&owner, 10, 20, 200, kBarId, TRUE, 15));
    run_until_idle();
    owner.commands.clear();
  }

  // The reports so far as letters: S start, P changepos, G changepage, E end.
  std::string Reports() {
    std::string out;
    for (const auto& c : owner.commands) {
      EXPECT_EQ(reinterpret_cast<LPARAM>(bar.m_hWnd), c.lParam);
      UINT m = static_cast<UINT>(c.wParam);
      out += m == WM_USER_START ? 'S' : m == WM_USER_CHANGEPOS ? 'P' : m == WM_USER_CHANGEPAGE ? 'G'
             : m == WM_USER_END ? 'E' : '?';
    }
    owner.commands.clear();
    return out;
  }

  POINT At(int x, int y) { return client_point(bar.m_hWnd, x, y); }
  void MoveTo(int x, int y) {
    POINT p = At(x, y);
    move_to(p.x, p.y);
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  SpyOwner owner;
  CQVScrollBar bar;
};

TEST_F(ScrollBarTest, ThumbGeometryOfARange) {
  CreateBar();
  bar.SetRange(6, 11);
  EXPECT_EQ(170, bar.GetTrackLength());
  EXPECT_EQ(92, bar.GetThumbLength());  // 6 x 170 / 11
  EXPECT_EQ(5, bar.GetMaximum());
  EXPECT_FLOAT_EQ(15.6f, bar.GetPixelsPerUnit());  // 78 / 5
  run_until_idle();
  EXPECT_EQ(CRect(0, 15, 15, 107), bar.GetThumbRect());
  bar.ChangePos(2);
  EXPECT_EQ(CRect(0, 46, 15, 138), bar.GetThumbRect());  // 15 + truncation of 2 x 15.6
  // The plain bar shows only its white thumb on the black track.
  EXPECT_EQ(0xFFFFFFu, client_pixel(bar.m_hWnd, 7, 60));
  EXPECT_EQ(0x000000u, client_pixel(bar.m_hWnd, 7, 160));
  EXPECT_EQ(0x000000u, client_pixel(bar.m_hWnd, 7, 46 + 4));  // a groove of the thumb
}

TEST_F(ScrollBarTest, AVeryLargeTotalKeepsATenPixelThumb) {
  CreateBar();
  bar.SetRange(1, 2000000000);
  EXPECT_EQ(10, bar.GetThumbLength());
}

TEST_F(ScrollBarTest, FirstLayoutWithoutRangeTakesTheTrackLength) {
  CreateBar();
  int page = -1, total = -1;
  bar.GetRange(&page, &total);
  EXPECT_EQ(170, total);
  EXPECT_EQ(17, page);
  EXPECT_EQ(153, bar.GetMaximum());
}

TEST_F(ScrollBarTest, PositionSettersReportAsTheirRulesSay) {
  CreateBar();
  bar.SetRange(10, 100);
  struct Case {
    const char* what;
    int start;
    void (*call)(CQVScrollBar&);
    int pos;
    const char* reports;
  } cases[] = {
      {"ChangePos past total", 0, [](CQVScrollBar& b) { b.ChangePos(101); }, 0, ""},
      {"ChangePos below 0 at 0", 0, [](CQVScrollBar& b) { b.ChangePos(-3); }, 0, "SE"},
      {"ChangePos below 0 at 3", 3, [](CQVScrollBar& b) { b.ChangePos(-3); }, 0, "SPE"},
      {"ChangePos within total past max", 0, [](CQVScrollBar& b) { b.ChangePos(95); }, 90, "SPE"},
      {"ScrollTo same", 4, [](CQVScrollBar& b) { b.ScrollTo(4); }, 4, ""},
      {"ScrollTo clamped to same", 90, [](CQVScrollBar& b) { b.ScrollTo(500); }, 90, ""},
      {"SetPos same", 4, [](CQVScrollBar& b) { b.SetPos(4); }, 4, ""},
      {"SetPos -5 at 0", 0, [](CQVScrollBar& b) { b.SetPos(-5); }, 0, "G"},
      {"SetPos new", 4, [](CQVScrollBar& b) { b.SetPos(30); }, 30, "G"},
  };
  for (const Case& c : cases) {
    bar.ChangePos(c.start);
    Reports();
    c.call(bar);
    EXPECT_EQ(c.pos, bar.GetPos()) << c.what;
    EXPECT_EQ(c.reports, Reports()) << c.what;
  }
}

TEST_F(ScrollBarTest, WithoutAWindowValuesChangeAndNothingIsReportedOrInvalidated) {
  owner.ValidateRect(nullptr);
  bar.SetRange(10, 100);
  bar.ChangePos(40);
  EXPECT_EQ(40, bar.GetPos());
  bar.SetPos(-5);
  EXPECT_EQ(0, bar.GetPos());
  bar.ScrollTo(12);
  EXPECT_EQ(12, bar.GetPos());
  EXPECT_EQ(1, bar.Move(0, 0, nullptr, nullptr));
  EXPECT_TRUE(owner.commands.empty());
  CRect update;
  EXPECT_FALSE(owner.GetUpdateRect(&update));  // no window was invalidated in its place
}

TEST_F(ScrollBarTest, ArrowClickStepsOneLine) {
  CreateBar();
  bar.SetRange(10, 100);
  POINT p = At(7, 192);
  click(p.x, p.y);
  EXPECT_EQ(1, bar.GetPos());
  EXPECT_EQ("SPE", Reports());
  p = At(7, 5);
  click(p.x, p.y);
  EXPECT_EQ(0, bar.GetPos());
  EXPECT_EQ("SPE", Reports());
}

TEST_F(ScrollBarTest, HeldArrowRepeatsEveryTenMillisecondsUntilTheCursorLeavesIt) {
  CreateBar();
  bar.SetRange(10, 100);
  MoveTo(7, 192);
  press();
  EXPECT_EQ(1, bar.GetPos());
  advance(50);
  EXPECT_EQ(6, bar.GetPos());
  EXPECT_EQ("SPPPPPP", Reports());
  MoveTo(7, 150);  // onto the track: the line repeat stops
  advance(100);
  EXPECT_EQ(6, bar.GetPos());
  MoveTo(7, 192);  // back on the arrow: line steps again
  advance(20);
  EXPECT_EQ(8, bar.GetPos());
  release();
  EXPECT_EQ("PPE", Reports());
  advance(100);
  EXPECT_EQ(8, bar.GetPos());
  EXPECT_EQ("", Reports());
}

TEST_F(ScrollBarTest, HeldTrackPagesEvery200MillisecondsUntilTheThumbPassesTheCursor) {
  CreateBar();
  bar.SetRange(10, 100);  // thumb 17 pixels, 1.7 pixels per unit
  MoveTo(7, 115);
  press();
  EXPECT_EQ(10, bar.GetPos());
  advance(199);
  EXPECT_EQ(10, bar.GetPos());
  advance(1);
  EXPECT_EQ(20, bar.GetPos());
  advance(2000);
  EXPECT_EQ(50, bar.GetPos());  // thumb bottom 32 + 85 = 117 lies past the cursor
  release();
  EXPECT_EQ("SGGGGGE", Reports());
}

TEST_F(ScrollBarTest, ButtonReleasedElsewhereIsFoundByTheTimer) {
  CreateBar();
  bar.SetRange(10, 100);
  MoveTo(7, 192);
  press();
  // The release reaches another window: the next tick ends the press.
  POINT outside = client_point(owner.m_hWnd, 200, 200);
  move_to(outside.x, outside.y);
  release();
  advance(10);
  EXPECT_EQ("SPE", Reports());
  advance(100);
  EXPECT_EQ("", Reports());
}

TEST_F(ScrollBarTest, ThumbDragScrollsWithCaptureAndEnds) {
  CreateBar();
  bar.SetRange(10, 100);
  MoveTo(7, 20);  // thumb 15..32: drag offset 20 + 15 - 15 - 1 = 19
  press();
  EXPECT_EQ(bar.m_hWnd, ::GetCapture());
  MoveTo(7, 54);  // (54 - 19) / 1.7 = 20.6
  EXPECT_EQ(20, bar.GetPos());
  MoveTo(7, 240);  // below the bar, inside the mouse area: still ours
  EXPECT_EQ(90, bar.GetPos());
  advance(300);  // the drag timer finds nothing new
  MoveTo(7, 270);  // outside the mouse area: ignored
  EXPECT_EQ(90, bar.GetPos());
  release();
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ("SPPE", Reports());
}

TEST_F(ScrollBarTest, HorizontalBarLaysOutAlongItsWidth) {
  ASSERT_TRUE(bar.Create(&owner, 10, 20, 200, kBarId, FALSE, 15));
  run_until_idle();
  bar.SetRange(6, 11);
  run_until_idle();
  EXPECT_EQ(CRect(15, 0, 107, 15), bar.GetThumbRect());
  owner.commands.clear();
  POINT p = client_point(bar.m_hWnd, 192, 7);
  click(p.x, p.y);
  EXPECT_EQ(1, bar.GetPos());
  EXPECT_EQ("SPE", Reports());
}

TEST_F(ScrollBarTest, DestroyWhileHeldKillsTheTimers) {
  CreateBar();
  bar.SetRange(10, 100);
  MoveTo(7, 192);
  press();
  bar.DestroyWindow();
  advance(100);  // no timer of the dead bar fires
  release();
  EXPECT_EQ(1, bar.GetPos());
}

}  // namespace
