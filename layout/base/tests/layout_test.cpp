// The anchored layout: docked and filling children, margins, the layout
// guard, the region update, the size notifications, and panels' limits and
// background.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/test_prefix.h"
#include "layout/base/CPanel.h"
#include "layout/base/CWndEx.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

// A panel that records the size notifications it gets, and can try a
// layout of its parent while that parent's layout runs.
class ProbePanel : public CPanel {
 public:
  using CPanel::CPanel;
  std::vector<UINT> notes;
  bool tryNested = false;
  // Starts at -1 so that an attempt that was never made differs from one refused with FALSE.
  int nestedResult = -1;

  CLayoutAnchor GetAnchor(const CRect* r) override {
    // LayoutChildren asks each panel for its anchor while its guard is set, which makes this
    // override a way into a running layout.
    if (tryNested) nestedResult = CWndEx::LayoutChildren(GetParent(), FALSE, FALSE);
    return CPanel::GetAnchor(r);
  }

 protected:
  void OnParentSizeChangedFirst(UINT f, int cx, int cy) override {
    // The note is taken before the base handler runs, so the order of the notes is the order of
    // arrival.
    notes.push_back(CWndExMsg_ParentSizeChanged_First);
    CPanel::OnParentSizeChangedFirst(f, cx, cy);
  }
  void OnParentSizeChangedLast(UINT f, int cx, int cy) override {
    notes.push_back(CWndExMsg_ParentSizeChanged_Last);
    CPanel::OnParentSizeChangedLast(f, cx, cy);
  }
};

// Gives each test a fresh 400 by 300 parent window without a border, so the client area has that
// size too; the expected rectangles are worked out from it.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The notification ids must be registered before windows are used, since SendToChildren drops
    // a message whose id is 0.
    ASSERT_TRUE(RegisterCommonMessages());
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    run_until_idle();
  }

  static CRect InParent(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    // Parent coordinates make the expected values independent of where the parent stands on the
    // screen.
    w.GetParent()->ScreenToClient(&r);
    return r;
  }
  void CreatePanel(CPanel& p, const CRect& r, UINT id, DWORD style = WS_CHILD | WS_VISIBLE) {
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(p.CreateEx(0, nullptr, "panel", style, r, &parent, id));
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  CWndEx parent;
};

TEST_F(LayoutTest, PlainChildFillsBetweenDockedPanels) {
  // Margins are signed. In the second case -4 on the left panel's right side moves the fill's
  // start from 100 to 104, and 6 on the right panel's left side moves its end from 320 to 314.
  struct Case {
    CRect leftMargins, rightMargins;
    CRect expected;
  } cases[] = {
      {CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), CRect(100, 0, 320, 300)},
      {CRect(0, 0, -4, 0), CRect(6, 0, 0, 0), CRect(104, 0, 314, 300)},
  };
  for (const Case& c : cases) {
    ProbePanel left(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM, c.leftMargins));
    ProbePanel right(FALSE, static_cast<COLORREF>(-1),
                     CLayoutAnchor(ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM, c.rightMargins));
    CWnd plain;
    // The starting positions are deliberately wrong; only the widths of 100 and 80 carry over into
    // the result.
    CreatePanel(left, CRect(30, 20, 130, 50), 1);
    CreatePanel(right, CRect(10, 10, 90, 40), 2);
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_VISIBLE, CRect(5, 5, 6, 6), &parent, 3));
    EXPECT_TRUE(parent.LayoutChildren(TRUE, FALSE));
    EXPECT_EQ(CRect(0, 0, 100, 300), InParent(left));
    EXPECT_EQ(CRect(320, 0, 400, 300), InParent(right));
    EXPECT_EQ(c.expected, InParent(plain));
    // The windows go before the next case, because leftover children would take part in its
    // layout.
    left.DestroyWindow();
    right.DestroyWindow();
    plain.DestroyWindow();
  }
}

TEST_F(LayoutTest, OverlappingDocksLeaveAZeroWidthFill) {
  ProbePanel left(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM));
  ProbePanel right(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM));
  CWnd plain;
  // Two docks of 250 in a parent of 400 overlap: the left one ends at 250 and the right one starts
  // at 150. The fill starts at 250 and its right edge is held there.
  CreatePanel(left, CRect(0, 0, 250, 300), 1);
  CreatePanel(right, CRect(0, 0, 250, 300), 2);
  ASSERT_TRUE(plain.Create(nullptr, "plain", WS_VISIBLE, CRect(5, 5, 6, 6), &parent, 3));
  parent.LayoutChildren(FALSE, FALSE);
  CRect r = InParent(plain);
  EXPECT_EQ(250, r.left);
  EXPECT_EQ(0, r.Width());
}

TEST_F(LayoutTest, ChildrenWithoutAnchorsStayButAreClippedToThemselves) {
  CWnd a;
  ASSERT_TRUE(a.Create(nullptr, "a", WS_VISIBLE, CRect(10, 10, 60, 40), &parent, 1));
  // No panel is present, so nothing is anchored or moved, and the regions are updated solely
  // because the last argument asks for it.
  EXPECT_TRUE(parent.LayoutChildren(FALSE, TRUE));
  EXPECT_EQ(CRect(10, 10, 60, 40), InParent(a));
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(SIMPLEREGION, ::GetWindowRgn(a.m_hWnd, static_cast<HRGN>(rgn.GetSafeHandle())));
  CRect box;
  rgn.GetRgnBox(&box);
  // The region is relative to the child's own corner, so 10 to 60 by 10 to 40 becomes 0 to 50 by 0
  // to 30.
  EXPECT_EQ(CRect(0, 0, 50, 30), box);
}

TEST_F(LayoutTest, PlainChildIsClippedByAPanelShape) {
  ProbePanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor());
  // The panel's window is 100 wide but its shape covers just the left 50, so a point at 60 tells
  // the shape apart from the window.
  CreatePanel(panel, CRect(0, 0, 100, 300), 1);
  ::SetWindowRgn(panel.m_hWnd, ::CreateRectRgn(0, 0, 50, 300), FALSE);
  CWnd plain;
  ASSERT_TRUE(plain.Create(nullptr, "plain", WS_VISIBLE, CRect(0, 0, 200, 300), &parent, 2));
  parent.UpdateChildRegions();
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, ::GetWindowRgn(plain.m_hWnd, static_cast<HRGN>(rgn.GetSafeHandle())));
  EXPECT_FALSE(rgn.PtInRegion(10, 10));   // under the panel's shape
  EXPECT_TRUE(rgn.PtInRegion(60, 10));    // beside it (the panel's window, not its shape)
}

TEST_F(LayoutTest, NestedLayoutOfTheSameWindowIsRefused) {
  ProbePanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_ALL));
  CreatePanel(panel, CRect(0, 0, 10, 10), 1);
  // Switched on after creation, so the recorded result comes from the layout started below.
  panel.tryNested = true;
  EXPECT_TRUE(parent.LayoutChildren(FALSE, FALSE));
  EXPECT_EQ(FALSE, panel.nestedResult);
  panel.tryNested = false;
  // The refused inner call must not spoil the outer layout, which still stretches the panel over
  // the whole parent.
  EXPECT_EQ(CRect(0, 0, 400, 300), InParent(panel));
  EXPECT_FALSE(CWndEx::IsLayoutRunning(parent.m_hWnd));
}

TEST_F(LayoutTest, ResizingTheParentNotifiesAndLaysOut) {
  ProbePanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM));
  CreatePanel(panel, CRect(0, 0, 80, 300), 1);
  parent.LayoutChildren(FALSE, FALSE);
  // Earlier notes are dropped so that the checks see the resize alone.
  panel.notes.clear();
  parent.SetWindowPos(nullptr, 0, 0, 500, 200, SWP_NOZORDER | SWP_NOMOVE);
  // The width of 80 is kept against the new right edge, 500 - 80 = 420, while the height follows
  // the parent down to 200.
  EXPECT_EQ(CRect(420, 0, 500, 200), InParent(panel));
  // Further notifications in between are allowed; what counts is which one opens and which one
  // closes the series.
  ASSERT_GE(panel.notes.size(), 2u);
  EXPECT_EQ(CWndExMsg_ParentSizeChanged_First, panel.notes.front());
  EXPECT_EQ(CWndExMsg_ParentSizeChanged_Last, panel.notes.back());
}

TEST_F(LayoutTest, SizeLimitsClampWidthsAndHeights) {
  struct Case {
    int minCx, maxCx;
    BYTE flags;
    CRect in, out;
  } cases[] = {
      {-1, -1, 0, CRect(10, 0, 110, 50), CRect(10, 0, 110, 50)},
      {200, 150, 0, CRect(10, 0, 110, 50), CRect(10, 0, 160, 50)},   // 100 -> 150
      {200, 150, 0, CRect(10, 0, 310, 50), CRect(10, 0, 210, 50)},   // 300 -> 200
      {200, 150, 0, CRect(10, 0, 180, 50), CRect(10, 0, 180, 50)},   // 170 stays
      {200, -1, ANCHOR_RIGHT, CRect(300, 0, 400, 50), CRect(200, 0, 400, 50)},  // keeps its right edge
      {200, -1, ANCHOR_RIGHT | ANCHOR_LEFT, CRect(300, 0, 400, 50), CRect(300, 0, 500, 50)},
  };
  for (const Case& c : cases) {
    CPanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(c.flags));
    // No window is created here: limits can be stored and applied to a rectangle without a handle,
    // as long as bApply is FALSE.
    panel.SetSizeLimits(FALSE, c.minCx, -1, c.maxCx, -1);
    CRect r = c.in;
    panel.ApplySizeLimits(r);
    EXPECT_EQ(c.out, r) << c.minCx << " " << c.maxCx << " " << int(c.flags);
  }
  CPanel tall(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor(ANCHOR_BOTTOM));
  tall.SetSizeLimits(FALSE, -1, 100, -1, -1);
  // A bottom-docked panel grows upwards: the height of 50 becomes 100 and the top goes to 250 -
  // 100 = 150.
  CRect r(0, 200, 10, 250);
  tall.ApplySizeLimits(r);
  EXPECT_EQ(CRect(0, 150, 10, 250), r);
}

TEST_F(LayoutTest, MovesOfAPanelKeepItsLimits) {
  ProbePanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor());
  CreatePanel(panel, CRect(0, 0, 100, 100), 1);
  panel.SetSizeLimits(TRUE, 50, 50, 300, 200);
  // Both directions break a limit at once: 500 falls to the maximum of 300 and 20 rises to the
  // minimum of 50. The correction happens while the move is being negotiated.
  panel.MoveWindow(0, 0, 500, 20);
  EXPECT_EQ(CRect(0, 0, 300, 50), InParent(panel));
}

TEST_F(LayoutTest, WindowSizeLimitsTakeOffTheFrame) {
  ProbePanel panel(FALSE, static_cast<COLORREF>(-1), CLayoutAnchor());
  CreatePanel(panel, CRect(0, 0, 100, 100), 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
  CSize frame = panel.GetFrameSize();
  // The frame must be wider than 1, or the minimum of 1 below would not be cut to 0.
  ASSERT_GT(frame.cx, 1);
  panel.SetWindowSizeLimits(FALSE, 1, -1, 100, 40);
  EXPECT_EQ(0, panel.GetMinCx());
  EXPECT_EQ(-1, panel.GetMinCy());
  EXPECT_EQ(100 - frame.cx, panel.GetMaxCx());
  EXPECT_EQ(40 - frame.cy, panel.GetMaxCy());
  EXPECT_EQ(CSize(100, 40), panel.GetMaxTrackSize());
  // The minimum does not return as 1: it was stored as 0, and adding the frame gives the frame's
  // width. The unbounded height stays -1.
  EXPECT_EQ(CSize(frame.cx, -1), panel.GetMinTrackSize());
}

TEST_F(LayoutTest, BackgroundUnlessTransparent) {
  ProbePanel solid(FALSE, 0x3366CC, CLayoutAnchor());
  // Same colour as the solid panel, so the transparency flag alone accounts for the different
  // pixel.
  ProbePanel clear(TRUE, 0x3366CC, CLayoutAnchor());
  CreatePanel(solid, CRect(0, 0, 50, 50), 1);
  CreatePanel(clear, CRect(100, 0, 150, 50), 2);
  run_until_idle();
  EXPECT_EQ(0x3366CCu, client_pixel(solid.m_hWnd, 10, 10));
  EXPECT_NE(0x3366CCu, client_pixel(clear.m_hWnd, 10, 10));
  EXPECT_TRUE(clear.GetExStyle() & WS_EX_TRANSPARENT);
  solid.SetBkColor(0x112233);
  // SetBkColor only invalidates the window, so the new colour shows after the pending paint has
  // been handled.
  run_until_idle();
  EXPECT_EQ(0x112233u, client_pixel(solid.m_hWnd, 10, 10));
}

}  // namespace
