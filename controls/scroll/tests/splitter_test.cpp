// Splitter bars: drags with scripted input, the neighbours' limits, the
// reports, the kept position and the collapsible bar's layout and lines.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/msgbox.h"
#include "kernel/test_prefix.h"
#include "mfc/CFrameWnd.h"
#include "registry/winreg.h"
#include "scroll/CQVCollapsibleSplitter.h"
#include "scroll/QVSplitter2.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

// One tracking message as the frame received it. wParam carries the control id of the bar; lParam
// is 0 when a drag begins and the bar's left edge when it ends.
struct Report {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The parent and parent frame of the bars; it deletes itself when destroyed.
class TestFrame : public CFrameWnd {
 public:
  // Borrowed, not owned: it points to the fixture's vector, which outlives the window because
  // TearDown destroys the frame first. While it is null nothing is recorded.
  std::vector<Report>* reports = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recording does not consume the message; it still goes on to CFrameWnd like every other one.
    if (reports && (message == IDC_BEFORE_TRACKING || message == IDC_AFTER_TRACKING))
      reports->push_back({message, wParam, lParam});
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// Because the offset is not zero, mixing up screen and client x would show as an error of 100
// pixels.
constexpr int kFrameX = 100;  // the frame's client area starts at screen (100, 0)
constexpr char kKey[] = "SOFTWARE\\Brevanix\\Test\\Splitter";

// Each test starts with `left` at 0..100 and `right` at 105..400, leaving a gap of 5 pixels where
// the test puts its bar. Bars are locals of the test body, so they are gone before TearDown
// destroys the frame.
class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    // Held by a plain pointer and not deleted here, since destroying the window frees the object.
    frame = new TestFrame;
    frame->reports = &reports;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(kFrameX, 0, kFrameX + 400, 300)));
    ASSERT_TRUE(left.Create(nullptr, "left", WS_VISIBLE, CRect(0, 0, 100, 300), frame, 1));
    ASSERT_TRUE(right.Create(nullptr, "right", WS_VISIBLE, CRect(105, 0, 400, 300), frame, 2));
    run_until_idle();
  }
  void TearDown() override {
    // The idle callback goes first: it refers to locals of the function that set it, so it must
    // not run once that function has returned.
    on_modal_idle(nullptr);
    release();
    if (frame->GetSafeHwnd()) frame->DestroyWindow();
    run_until_idle();
  }

  // Gives a window's rectangle in its parent's client coordinates, the same ones that Create and
  // MoveWindow take, so that expectations can be compared directly.
  static CRect InParent(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    wnd.GetParent()->ScreenToClient(&r);
    return r;
  }

  // Presses on the bar at client y 150 of the frame, then runs the moves
  // (client x of the frame) one per idle turn of the drag, and releases.
  void Drag(QVSplitter2& bar, std::vector<int> xs) {
    CRect r = InParent(bar);
    move_to(kFrameX + r.left + 2, 150);
    size_t step = 0;
    // With {120, 150} the first idle turn moves to 120, the second to 150 and the third releases;
    // an empty list releases on the first turn. The script must be set before the press, because
    // the whole drag runs inside press().
    on_modal_idle([&, xs] {
      if (step < xs.size())
        move_to(kFrameX + xs[step], 150);
      else
        release();
      ++step;
    });
    press();
    on_modal_idle(nullptr);
    run_until_idle();
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  std::vector<Report> reports;
  TestFrame* frame = nullptr;
  CWnd left, right;
};

TEST_F(SplitterTest, DragMovesTheNeighboursAndReports) {
  QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0x640064, 0x9F9F9F);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  // The bar is grabbed 2 pixels inside its left edge, yet that edge lands on the cursor's x
  // itself: ending at 150 gives 150..155, not 148..153. The outer edges of the neighbours, 0 and
  // 400, stay put.
  Drag(bar, {120, 150});
  EXPECT_EQ(CRect(0, 0, 150, 300), InParent(left));
  EXPECT_EQ(CRect(150, 0, 155, 300), InParent(bar));
  EXPECT_EQ(CRect(155, 0, 400, 300), InParent(right));
  // Two moves still give one pair of reports: they mark the start and the end of the drag, not its
  // steps.
  ASSERT_EQ(2u, reports.size());
  EXPECT_EQ(IDC_BEFORE_TRACKING, reports[0].message);
  EXPECT_EQ(0, reports[0].lParam);
  EXPECT_EQ(IDC_AFTER_TRACKING, reports[1].message);
  EXPECT_EQ(0u, reports[1].wParam);  // bars made by Create have id 0
  EXPECT_EQ(150, reports[1].lParam);
  EXPECT_FALSE(bar.IsTracking());
}

TEST_F(SplitterTest, DragStaysWithinTheMinimums) {
  // A move that breaks a limit is ignored, not clamped: 30 with a minimum of 50 leaves the bar at
  // 100. The limit after the bar is measured from the bar's left edge, so its 5 pixels count: 400
  // - 340 = 60 is accepted, although the window after is then only 55 wide, while 400 - 345 = 55
  // is refused.
  struct Case {
    int minBefore, minAfter;
    std::vector<int> moves;
    int expected;  // the bar's left edge afterwards
  } cases[] = {
      {50, 60, {30}, 100},            // too close to the window before
      {50, 60, {345}, 100},           // too close to the window after's right edge
      {50, 60, {30, 50, 345}, 50},    // the last accepted place stays
      {50, 60, {340}, 340},
      {-1, -1, {-1}, -1},             // one pixel past the edge of the window before
      {-1, -1, {-2}, 100},
  };
  for (const Case& c : cases) {
    // The previous case moved both windows, so each case puts them back. MoveWindow takes a width:
    // 105 + 295 = 400.
    left.MoveWindow(0, 0, 100, 300);
    right.MoveWindow(105, 0, 295, 300);
    QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0, 0);
    bar.m_pPrevWnd = &left;
    bar.m_pNextWnd = &right;
    bar.m_nMinBefore = c.minBefore;
    bar.m_nMinAfter = c.minAfter;
    ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
    Drag(bar, c.moves);
    EXPECT_EQ(c.expected, InParent(bar).left) << c.minBefore << " " << c.moves.back();
    // At -1 the window before would need a negative width, so its right edge is compared only from
    // 0 up.
    if (c.expected >= 0) {
      EXPECT_EQ(c.expected, InParent(left).right);
    }
    EXPECT_EQ(c.expected + 5, InParent(right).left);
    bar.DestroyWindow();
  }
}

TEST_F(SplitterTest, PressWithoutMovingReportsAndMovesNothing) {
  QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0, 0);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  Drag(bar, {});
  EXPECT_EQ(CRect(0, 0, 100, 300), InParent(left));
  EXPECT_EQ(CRect(105, 0, 400, 300), InParent(right));
  ASSERT_EQ(2u, reports.size());
  // The closing report is sent even without a move and carries the unchanged left edge.
  EXPECT_EQ(100, reports[1].lParam);
}

TEST_F(SplitterTest, OnlyTheWindowBeforeIsLimitedAndMovedWhenTheOtherSideIsASplitter) {
  QVSplitter2 other(0, "", nullptr, nullptr, FALSE, 0, 0);
  QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0, 0);
  bar.m_pPrevWnd = &left;
  bar.m_pNextQVSplitter2 = &other;  // never created: no window after the bar
  // This minimum would refuse 390, as 400 - 390 = 10 is less than 60. It has no effect here
  // because there is no window after the bar to measure against.
  bar.m_nMinAfter = 60;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  Drag(bar, {390});
  EXPECT_EQ(390, InParent(bar).left);
  EXPECT_EQ(390, InParent(left).right);
  EXPECT_EQ(CRect(105, 0, 400, 300), InParent(right));
}

TEST_F(SplitterTest, GroupBeforeAPerpendicularSplitterMovesTogether) {
  // left is split horizontally by `upper` into left (top) and below (bottom).
  CWnd below;
  left.MoveWindow(0, 0, 100, 150);
  ASSERT_TRUE(below.Create(nullptr, "below", WS_VISIBLE, CRect(0, 155, 100, 300), frame, 3));
  QVSplitter2 upper(0, "", nullptr, nullptr, TRUE, 0, 0);
  upper.m_pPrevWnd = &left;
  upper.m_pNextWnd = &below;
  ASSERT_TRUE(upper.Create(frame, CRect(0, 150, 100, 155)));
  QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0, 0);
  // The bar knows its group only through `upper`, whose own neighbours are `left` and `below`. All
  // three must take the new right edge while keeping their tops and bottoms.
  bar.m_pPrevQVSplitter2 = &upper;
  bar.m_pNextWnd = &right;
  bar.m_nMinBefore = 20;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  Drag(bar, {10, 80});  // 10 is closer than 20 to the group's left edge
  EXPECT_EQ(CRect(0, 0, 80, 150), InParent(left));
  EXPECT_EQ(CRect(0, 155, 80, 300), InParent(below));
  EXPECT_EQ(CRect(0, 150, 80, 155), InParent(upper));
  EXPECT_EQ(CRect(85, 0, 400, 300), InParent(right));
}

TEST_F(SplitterTest, HorizontalBarDragsVertically) {
  left.MoveWindow(0, 0, 400, 100);
  right.MoveWindow(0, 105, 400, 195);
  QVSplitter2 bar(0, "", nullptr, nullptr, TRUE, 0, 0);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(0, 100, 400, 105)));
  // Drag() scripts only x, so this test moves y itself. The frame starts at screen y 0, so y needs
  // no offset.
  move_to(kFrameX + 200, 102);
  int step = 0;
  on_modal_idle([&] {
    // The first idle turn moves and the next one releases, which ends the drag loop inside
    // press().
    if (step++ == 0)
      move_to(kFrameX + 200, 180);
    else
      release();
  });
  press();
  on_modal_idle(nullptr);
  EXPECT_EQ(CRect(0, 0, 400, 180), InParent(left));
  EXPECT_EQ(CRect(0, 180, 400, 185), InParent(bar));
  EXPECT_EQ(CRect(0, 185, 400, 300), InParent(right));
}

TEST_F(SplitterTest, PositionIsKeptUnderTheKey) {
  {
    QVSplitter2 bar(1, kKey, nullptr, nullptr, TRUE, 0, 0);
    bar.m_pPrevWnd = &left;
    bar.m_pNextWnd = &right;
    ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
    Drag(bar, {170});
    bar.DestroyWindow();
  }
  HKEY key = nullptr;
  // The place is stored as a DWORD named PosX, holding the bar's left edge in the parent's client
  // coordinates.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key));
  DWORD value = 0, size = sizeof(value);
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "PosX", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size));
  RegCloseKey(key);
  EXPECT_EQ(170u, value);

  // A new bar takes the kept place, and its neighbours follow at once.
  left.MoveWindow(0, 0, 100, 300);
  // With both windows back at their starting places, the positions checked below can only come
  // from the second Create, which prefers the stored 170 to the 100 it is given and keeps the
  // width of 5.
  right.MoveWindow(105, 0, 295, 300);
  QVSplitter2 bar(1, kKey, nullptr, nullptr, TRUE, 0, 0);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  EXPECT_EQ(CRect(170, 0, 175, 300), InParent(bar));
  EXPECT_EQ(CRect(0, 0, 170, 300), InParent(left));
  EXPECT_EQ(CRect(175, 0, 400, 300), InParent(right));
}

TEST_F(SplitterTest, CreateRefusesAMissingParentOrNeighbour) {
  // The list of answered boxes is shared, so boxes from earlier tests would upset the count below.
  qv::dialogs::clear_answered_message_boxes();
  QVSplitter2 bar(1, "", nullptr, nullptr, FALSE, 0, 0);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  EXPECT_FALSE(bar.Create(nullptr, CRect(100, 0, 105, 300)));
  QVSplitter2 lonely(1, "", nullptr, nullptr, FALSE, 0, 0);
  // The checks run in order: parent, window before, window after. Each refusal shows one box and
  // stops there, so setting m_pPrevWnd lets the next call reach the last check.
  EXPECT_FALSE(lonely.Create(frame, CRect(100, 0, 105, 300)));
  lonely.m_pPrevWnd = &left;
  EXPECT_FALSE(lonely.Create(frame, CRect(100, 0, 105, 300)));
  auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ("pWndParent = NULL dans QVSplitter2 !!!", boxes[0].text);
  EXPECT_EQ("Prière de renseigner les membres m_pPrevWnd ou m_pPrevQVSplitter2 avant le Create !!!", boxes[1].text);
  EXPECT_EQ("Prière de renseigner les membres m_pNextWnd ou m_pNextQVSplitter2 avant le Create !!!", boxes[2].text);
  EXPECT_EQ(nullptr, lonely.m_hWnd);
}

TEST_F(SplitterTest, CollapsibleBarLaysOutAndCollapsesTheWindowBefore) {
  CQVCollapsibleSplitter bar(1, "", nullptr, nullptr, TRUE, 0x640064, 0x9F9F9F);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  // The report carries this id in wParam; without it the value would be the 0 that Create gives.
  bar.SetDlgCtrlID(5);
  bar.SetPrevWidth(120, TRUE);
  // The layout keeps 4 pixels free at the top and bottom of the 300-pixel client area, hence
  // 4..296.
  EXPECT_EQ(CRect(0, 4, 120, 296), InParent(left));
  EXPECT_EQ(CRect(120, 4, 125, 296), InParent(bar));
  EXPECT_EQ(CRect(125, 4, 400, 296), InParent(right));
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(IDC_AFTER_TRACKING, reports[0].message);
  EXPECT_EQ(5u, reports[0].wParam);
  EXPECT_EQ(120, reports[0].lParam);
  bar.SetPrevWidth(120, TRUE);  // unchanged: nothing
  EXPECT_EQ(1u, reports.size());
  // Width 0 hides both the window before and the bar, and the window after takes the room from x =
  // 0. With FALSE as second argument the change adds no report.
  bar.SetPrevWidth(0, FALSE);
  EXPECT_FALSE(left.IsWindowVisible());
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(CRect(0, 4, 400, 296), InParent(right));
  EXPECT_EQ(1u, reports.size());
}

TEST_F(SplitterTest, CollapsibleBarDrawsItsLines) {
  CQVCollapsibleSplitter bar(1, "", nullptr, nullptr, TRUE, 0x640064, 0x9F9F9F);
  bar.SetLine(0, PS_SOLID, 1, 0xFFFFFF);
  bar.SetLine(1, PS_SOLID, 2, 0xC8D0D4);
  bar.SetLine(2, PS_SOLID, 1, 0x000000);
  bar.SetLine(4, PS_SOLID, 1, 0x0000FF);   // no fifth slot
  bar.SetLine(-1, PS_SOLID, 1, 0x0000FF);  // 255 as a byte: ignored
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  run_until_idle();
  // The lines lie side by side in slot order: slot 0 covers x = 0, slot 1 with its width of 2
  // covers 1 and 2, and slot 2 covers x = 3.
  EXPECT_EQ(0xFFFFFFu, client_pixel(bar.m_hWnd, 0, 100));
  EXPECT_EQ(0x000000u, client_pixel(bar.m_hWnd, 3, 100));
}

TEST_F(SplitterTest, PlainBarFillsWithItsFirstBrush) {
  QVSplitter2 bar(1, "", nullptr, nullptr, TRUE, 0x640064, 0x9F9F9F);
  bar.m_pPrevWnd = &left;
  bar.m_pNextWnd = &right;
  ASSERT_TRUE(bar.Create(frame, CRect(100, 0, 105, 300)));
  run_until_idle();
  // Red and blue are equal in this colour, so the probe cannot tell a swapped byte order.
  EXPECT_EQ(0x640064u, client_pixel(bar.m_hWnd, 2, 100));
}

}  // namespace
