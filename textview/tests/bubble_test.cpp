// The bubble popup: its areas, its size (at most 300 by 300, narrower in a
// narrow parent), its place under or above its zone and inside the parent,
// and its colours.

#include <memory>

#include "scroll/CQVSkinScrollBar.h"
#include "textview/CQVBubble.h"
#include "textview_fixture.h"

namespace qv::textview::test {
namespace {

using namespace qv::testkit;

constexpr COLORREF kGrey = 0x6F6F6F;
constexpr COLORREF kWhite = 0xFFFFFF;

// The windows nest: the bubble is a child of host, and host a child of m_parent. Each test picks
// the host's size, since that is what limits the bubble's width and place.
class BubbleTest : public TextViewTest {
 protected:
  // Line height depends on the font, so it is measured on a probe bubble and the tests derive
  // their expected rectangles from h. The base SetUp runs first because the probe needs m_parent,
  // and h must be above zero because tests divide by it.
  void SetUp() override {
    TextViewTest::SetUp();
    // The height of one line of the bubble's text.
    CQVBubble probe;
    probe.SetText(Markup("x"));
    CRect zone(0, 0, 10, 10);
    ASSERT_TRUE(probe.ShowAt(&zone, &m_parent));
    run_until_idle();
    h = LineHeight(probe);
    ASSERT_GT(h, 0);
  }
  // Goes from child to parent: the bubble, then the host, then what the base class set up.
  void TearDown() override {
    bubble.reset();
    if (host.GetSafeHwnd()) host.DestroyWindow();
    TextViewTest::TearDown();
  }
  void MakeHost(int cx, int cy) {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_CHILD | WS_VISIBLE, 0, 0, cx, cy, m_parent.m_hWnd, nullptr));
  }
  // Pixel scrolling is chosen before ShowAt, which is where the size and the scroll bar are
  // settled. An earlier bubble is destroyed when its replacement is assigned.
  BOOL Show(const CString& text, CRect zone) {
    bubble = std::make_unique<CQVBubble>();
    bubble->SetText(Markup(text));
    bubble->SetScrollByLine(FALSE);
    BOOL shown = bubble->ShowAt(&zone, &host);
    run_until_idle();
    return shown;
  }
  // The bubble's window in the host's client coordinates.
  CRect Placed() const {
    CRect rc;
    bubble->GetWindowRect(&rc);
    host.ScreenToClient(&rc);
    return rc;
  }

  int h = 0;
  CWnd host;
  std::unique_ptr<CQVBubble> bubble;
};

TEST_F(BubbleTest, AreasAlwaysKeepTheScrollColumn) {
  CQVBubble b;
  // Even with the flag off the column stays 30 wide, from 5 to 35, where the plain view would give
  // it no width.
  b.m_bScrollColumn = FALSE;
  b.SetAreas(nullptr, 5, 6, 105, 56);
  EXPECT_EQ(b.m_rcWhole, CRect(5, 6, 105, 56));
  EXPECT_EQ(b.m_rcHeader, CRect(5, 6, 105, 6));
  EXPECT_EQ(b.m_rcScroll, CRect(5, 6, 35, 56));
  EXPECT_EQ(b.m_rcFooter, CRect(35, 56, 105, 56));
  EXPECT_EQ(b.m_rcText, CRect(35, 6, 105, 56));
}

TEST_F(BubbleTest, ShortTextSitsUnderTheZoneAsHighAsTheText) {
  MakeHost(400, 300);
  ASSERT_TRUE(Show("Hypertension", CRect(20, 40, 80, 56)));
  CString name;
  bubble->GetWindowText(name);
  EXPECT_EQ(name, CString("Popup Bulle"));
  EXPECT_EQ(bubble->GetStyle() & (WS_CHILD | WS_VISIBLE | WS_TABSTOP), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
  EXPECT_EQ(bubble->GetParent(), &host);
  // The zone ends at 56 and the bubble starts at 57, one pixel lower, with its left edge on the
  // zone's.
  EXPECT_EQ(Placed(), CRect(20, 57, 20 + 300, 57 + h));
  EXPECT_TRUE(bubble->m_bTextFits);
  // The text fits, so UpdateScrollBar never created the bar's window.
  EXPECT_EQ(bubble->GetScrollBar()->GetSafeHwnd(), nullptr);
}

TEST_F(BubbleTest, NarrowParentGivesANarrowerBubble) {
  MakeHost(200, 300);
  ASSERT_TRUE(Show("Texte", CRect(0, 10, 40, 26)));
  EXPECT_EQ(Placed().Width(), 150);
}

TEST_F(BubbleTest, ZoneAtTheRightKeepsTheBubbleInsideTheParent) {
  MakeHost(400, 300);
  ASSERT_TRUE(Show("Texte", CRect(300, 10, 390, 26)));
  CRect rc = Placed();
  // Starting at the zone's left, 300, the bubble would reach 600; it moves left to 100 and keeps
  // its width.
  EXPECT_EQ(rc.right, 400);
  EXPECT_EQ(rc.Width(), 300);
  EXPECT_EQ(rc.top, 27);
}

TEST_F(BubbleTest, ZoneNearTheBottomPutsTheBubbleAbove) {
  MakeHost(400, 300);
  ASSERT_TRUE(Show("Texte", CRect(10, 270, 60, 286)));
  // Above the zone there is no gap: the bubble's bottom is the zone's top, 270.
  EXPECT_EQ(Placed(), CRect(10, 270 - h, 310, 270));
}

TEST_F(BubbleTest, TallTextGetsTheFullHeightAndAScrollBar) {
  MakeHost(400, 400);
  // The line count always gives more than two full bubble heights: with h = 16 it is 37 + 2 = 39
  // lines, or 624 pixels.
  ASSERT_TRUE(Show(Lines(2 * 300 / h + 2), CRect(10, 20, 60, 36)));
  EXPECT_EQ(Placed(), CRect(10, 37, 310, 337));
  EXPECT_FALSE(bubble->m_bTextFits);
  ASSERT_NE(bubble->GetScrollBar()->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(bubble->GetScrollBar()->IsWindowVisible());
  // Pixel scrolling: the bar's last position shows the end of the text.
  CQVSkinScrollBar* bar = bubble->GetScrollBar();
  bar->ChangePos(bar->GetMaximum());
  run_until_idle();
  const int n = bubble->m_arrLineRects.GetSize();
  const RECT last = *static_cast<const RECT*>(bubble->m_arrLineRects[n - 1]);
  // Steps are 10 pixels and rounded up, so the end of the text stops less than 10 above the
  // bottom. For 624 pixels in 300, 33 steps scroll 330 and leave 6 blank.
  EXPECT_LE(last.bottom - bubble->m_nScrollY, bubble->m_rcText.bottom);
  EXPECT_GT(last.bottom - bubble->m_nScrollY, bubble->m_rcText.bottom - 10);
}

TEST_F(BubbleTest, TallTextNearTheBottomIsClampedToTheParentTop) {
  MakeHost(400, 300);
  ASSERT_TRUE(Show(Lines(2 * 300 / h + 2), CRect(10, 270, 60, 286)));
  // A full 300 above the zone would start at -30, so the top stops at 0 and the height shrinks to
  // 270.
  EXPECT_EQ(Placed(), CRect(10, 0, 310, 270));
}

TEST_F(BubbleTest, TextBetweenOneAndTwoBubbleHeightsStaysWithin300) {
  MakeHost(400, 800);
  // With h = 16 this is 21 lines, or 336 pixels. The host is 800 high, so the 300 limit decides
  // the height, not the parent.
  ASSERT_TRUE(Show(Lines(300 / h + 3), CRect(10, 20, 60, 36)));
  EXPECT_EQ(Placed().Height(), 300);
}

TEST_F(BubbleTest, WhiteTextOnGrey) {
  MakeHost(400, 300);
  ASSERT_TRUE(Show("MMMM", CRect(10, 20, 60, 36)));
  EXPECT_EQ(bubble->m_crText, kWhite);
  EXPECT_EQ(At(*bubble, 5, h / 2), kGrey);    // the scroll column
  EXPECT_EQ(At(*bubble, 250, h / 2), kGrey);  // after the text
  // The range starts at 30, right of the scroll column: four letters, four runs of white.
  EXPECT_EQ(RunsOf(*bubble, kWhite, h / 2, 30, 300), 4);
}

TEST_F(BubbleTest, ViewDeletesTheBubbleItWasGiven) {
  auto view = std::make_unique<CQVTextView>();
  CreateView(*view, &m_parent, 0, 0, 300, 200);
  view->m_pBubble = new CQVBubble(CString("SOFTWARE\\Brevanix\\Vorna"), view->GetViewFont());
  view->m_pBubble->SetText(Markup("Bulle"));
  CRect zone(40, 10, 80, 26);
  ASSERT_TRUE(view->m_pBubble->ShowAt(&zone, view.get()));
  run_until_idle();
  // The handle is kept apart because the bubble object no longer exists after the reset. The test
  // itself never deletes the bubble.
  HWND hBubble = view->m_pBubble->m_hWnd;
  ASSERT_TRUE(IsWindow(hBubble));
  view.reset();
  EXPECT_FALSE(IsWindow(hBubble));
}

}  // namespace
}  // namespace qv::textview::test
