// The scroll bar's range at both ends: a text that fits exactly, one line or
// a few pixels over, far over, with line and pixel scrolling, and articles of
// the corpus whose lines differ in height. The last position shows the end
// of the text; the one before does not; the engine cannot go further.

#include <algorithm>
#include <memory>

#include "scroll/CQVSkinScrollBar.h"
#include "textview_fixture.h"

namespace qv::textview::test {
namespace {

using namespace qv::testkit;

class RangeTest : public TextViewTest {
 protected:
  // Height of one line of Lines() in a view.
  int LineHeightOfLines() {
    CQVTextView probe;
    probe.SetText(Markup(Lines(1)));
    CreateView(probe, &m_parent, 0, 0, 300, 100);
    return LineHeight(probe);
  }
  static int LastBottom(const CQVTextView& view) {
    const int n = view.m_arrLineRects.GetSize();
    return n ? static_cast<const RECT*>(view.m_arrLineRects[n - 1])->bottom : 0;
  }
  // The bottom of the text, in client coordinates, at the bar's position.
  static int EndAt(CQVTextView& view, int pos) {
    view.GetScrollBar()->ChangePos(pos);
    run_until_idle();
    EXPECT_EQ(view.m_nScrollPos, view.GetScrollBar()->GetPos());
    return LastBottom(view) - view.m_nScrollY + view.m_rcText.top;
  }
  // Checks both ends of a text that does not fit.
  // step: the most one scroll step may leave blank below the end; 0 for the
  // height of an ordinary line (line scrolling) or 10 pixels.
  static void ExpectEndReachedAtTheLastPosition(CQVTextView& view, const char* what, int step = 0) {
    CQVSkinScrollBar* bar = view.GetScrollBar();
    ASSERT_NE(bar->GetSafeHwnd(), nullptr) << what;
    const int max = bar->GetMaximum();
    ASSERT_GT(max, 0) << what;
    EXPECT_GT(EndAt(view, max - 1), view.m_rcText.bottom) << what << ": the end is already shown";
    EXPECT_LE(EndAt(view, max), view.m_rcText.bottom) << what << ": the end is out of reach";
    // The blank after the end is less than one step.
    if (step == 0) step = view.m_bScrollByLine ? LineHeight(view) + 8 : 10;
    EXPECT_GT(EndAt(view, max) + step, view.m_rcText.bottom) << what;
    // The engine goes no further either, so bar and text stay in step.
    const int offset = view.m_nScrollY;
    view.ScrollLineDown();
    EXPECT_EQ(view.m_nScrollY, offset) << what;
    EXPECT_EQ(EndAt(view, 0), LastBottom(view) + view.m_rcText.top) << what;
  }
};

TEST_F(RangeTest, LastPositionShowsTheEndOfTextsThatFitOrNot) {
  const int h = LineHeightOfLines();
  ASSERT_GT(h, 10);
  struct Case {
    const char* what;
    BOOL byLine;
    int lines;
    int areaHeight;
    int max;  // -1: the text fits, no bar
  } cases[] = {
      {"fits exactly", TRUE, 10, 10 * h, -1},
      {"one line less", TRUE, 9, 10 * h, -1},
      {"one pixel over", TRUE, 10, 10 * h - 1, 1},
      {"one line over", TRUE, 11, 10 * h, 1},
      {"far over", TRUE, 30, 10 * h, 20},
      {"pixels, fits exactly", FALSE, 10, 10 * h, -1},
      {"pixels, one pixel over", FALSE, 10, 10 * h - 1, 1},
      {"pixels, one line over", FALSE, 11, 10 * h, (h + 9) / 10},
      {"pixels, far over", FALSE, 30, 10 * h, (20 * h + 9) / 10},
  };
  for (const Case& c : cases) {
    CQVTextView view;
    view.SetScrollByLine(c.byLine);
    view.SetText(Markup(Lines(c.lines)));
    CreateView(view, &m_parent, 0, 0, 300, c.areaHeight);
    ASSERT_EQ(view.m_arrLineRects.GetSize(), c.lines) << c.what;
    if (c.max < 0) {
      EXPECT_TRUE(view.m_bTextFits) << c.what;
      EXPECT_EQ(view.GetScrollBar()->GetSafeHwnd(), nullptr) << c.what;
      EXPECT_LE(LastBottom(view), view.m_rcText.bottom) << c.what;
      continue;
    }
    EXPECT_FALSE(view.m_bTextFits) << c.what;
    EXPECT_EQ(view.GetScrollBar()->GetMaximum(), c.max) << c.what;
    ExpectEndReachedAtTheLastPosition(view, c.what);
  }
}

TEST_F(RangeTest, ArticlesWithLinesOfSeveralHeightsReachTheirEnd) {
  for (const char* name : {"coeur.txt", "sang.txt", "coupures.txt", "tableaux.txt"}) {
    for (int height : {60, 100, 150}) {
      CQVTextView view;
      view.SetText(Markup(Corpus(name)));
      CreateView(view, &m_parent, 0, 0, 360, height);
      ASSERT_GT(LastBottom(view), height) << name;
      EXPECT_EQ(view.GetScrollTotal(), view.m_arrLineRects.GetSize()) << name;
      // A step scrolls one line, which may be a table or a picture.
      int tallest = 0;
      for (int i = 0; i < view.m_arrLineRects.GetSize(); ++i) {
        const RECT* r = static_cast<const RECT*>(view.m_arrLineRects[i]);
        tallest = std::max<int>(tallest, r->bottom - r->top);
      }
      ExpectEndReachedAtTheLastPosition(view, name, tallest + 8);
    }
  }
}

TEST_F(RangeTest, ViewNarrowerThanItsScrollColumnLaysNothingOut) {
  for (int width : {29, 30}) {
    CQVTextView view;
    view.SetText(Markup(Corpus("coeur.txt")));
    CreateView(view, &m_parent, 0, 0, width, 100);
    EXPECT_FALSE(view.m_bLayoutPending) << width;
    EXPECT_EQ(view.m_arrLineRects.GetSize(), 0) << width;
    EXPECT_TRUE(view.m_bTextFits) << width;
  }
}

}  // namespace
}  // namespace qv::textview::test
