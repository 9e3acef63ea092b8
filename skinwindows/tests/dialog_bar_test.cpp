// A dialog bar whose background is its parent's, continuing without a seam.

#include <gtest/gtest.h>

#include "mfc/CControlBar.h"
#include "skin/CQVDialogBar.h"
#include "skin_fixture.h"

namespace qv::skin::test {
namespace {

using qv::testkit::pixel;

// The parent's pattern: every pixel of its client area has its own colour.
COLORREF Pattern(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 99); }

class CPatternWnd : public CWnd {
 public:
  int erases = 0;

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) override {
    ++erases;
    CRect clip;
    pDC->GetClipBox(&clip);
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x) pDC->SetPixel(x, y, Pattern(x, y));
    return TRUE;
  }
};

class CTestBar : public CQVDialogBar {};

class DialogBarTest : public SkinWindowTest {};

TEST_F(DialogBarTest, ParentBackgroundRunsOnUnderTheBar) {
  CPatternWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 30, 20, 240, 160, nullptr, nullptr));
  CTestBar bar;
  ASSERT_TRUE(bar.Create(&parent, 700, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  for (CPoint at : {CPoint(37, 23), CPoint(51, 70)}) {
    bar.MoveWindow(at.x, at.y, 100, 30);
    qv::testkit::run_until_idle();
    CRect r;
    bar.GetWindowRect(&r);
    CPoint origin(0, 0);
    parent.ClientToScreen(&origin);
    // Across the bar's left edge and inside it the pattern is the parent's.
    for (int dx : {-2, -1, 0, 1, 5, 99}) {
      for (int dy : {0, 7, 29}) {
        int sx = r.left + dx, sy = r.top + dy;
        EXPECT_EQ(pixel(sx, sy), Pattern(sx - origin.x, sy - origin.y)) << at.x << "," << at.y << " " << dx << "," << dy;
      }
    }
  }
  bar.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
}  // namespace qv::skin::test
