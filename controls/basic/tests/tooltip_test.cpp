// The tooltip window: size from its text, placement by the cursor inside the
// screen, the slide into view, the 5000 ms hide timer, and its colours.

#include "basic/CQVToolTip.h"
#include "basic_fixture.h"
#include "user/usergdi.h"

namespace qv::basic::test {
namespace {

namespace tk = qv::testkit;

class ToolTip : public BasicTest {
 protected:
  // A tooltip created with the cursor at (x, y), slid fully into view.
  std::unique_ptr<CQVToolTip> Show(const char* text, int x, int y, int stays = 0) {
    tk::move_to(x, y);
    auto tip = std::make_unique<CQVToolTip>(stays);
    EXPECT_TRUE(tip->Create(text));
    tk::run_until_idle();
    Settle();
    return tip;
  }
  static CRect WindowRect(const CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }
  // The width of a line as the last paint laid it out (the text area starts
  // 4 pixels right of the box).
  static int LineWidth(const CQVToolTip& tip, int i) {
    const RECT* rc = static_cast<const RECT*>(tip.m_arrLineRects[i]);
    return rc->right - rc->left - 4;
  }
};

TEST_F(ToolTip, OneLineIsTenPixelsWiderThanItsText) {
  auto tip = Show("Retour", 300, 200);
  ASSERT_TRUE(::IsWindow(tip->GetSafeHwnd()));
  ASSERT_EQ(tip->m_arrLineRects.GetSize(), 1);
  CRect r = WindowRect(*tip);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 212);
  EXPECT_EQ(r.Width(), LineWidth(*tip, 0) + 10);
  int l = 0, t = 0, right = 0, bottom = 0;
  ASSERT_EQ(tip->GetTextExtent(&l, &t, &right, &bottom), 0);
  EXPECT_EQ(r.Height(), bottom - t + 10);
  EXPECT_FALSE(tip->IsAbove());
}

TEST_F(ToolTip, LongTextWrapsAt190Pixels) {
  auto tip = Show("Un texte assez long pour tenir sur plusieurs lignes dans la bulle d'aide du bouton", 100, 100);
  ASSERT_GT(tip->m_arrLineRects.GetSize(), 1);
  for (int i = 0; i < tip->m_arrLineRects.GetSize(); ++i) EXPECT_LE(LineWidth(*tip, i), 190);  // 200 - 10
  EXPECT_EQ(WindowRect(*tip).Width(), 200);
}

TEST_F(ToolTip, NearTheBottomItGoesAboveThePointerAndSlidesUp) {
  tk::move_to(300, 760);
  CQVToolTip tip;
  ASSERT_TRUE(tip.Create("Bas"));
  tk::run_until_idle();
  CRect r = WindowRect(tip);
  EXPECT_EQ(r.bottom, 760);
  EXPECT_TRUE(tip.IsAbove());
  // It starts below its place and moves up 6 pixels a step (the timer's
  // 1 ms period is at least the system's 10 ms).
  const int start = tip.GetDrawRect().top;
  EXPECT_GT(start, 0);
  tk::advance(10);
  EXPECT_EQ(tip.GetDrawRect().top, start - 6);
  Settle();
  EXPECT_EQ(tip.GetDrawRect().top, 0);
}

TEST_F(ToolTip, BelowThePointerItSlidesDownIntoPlace) {
  tk::move_to(300, 300);
  CQVToolTip tip;
  ASSERT_TRUE(tip.Create("Haut"));
  tk::run_until_idle();
  EXPECT_LT(tip.GetDrawRect().top, 0);
  Settle();
  EXPECT_EQ(tip.GetDrawRect().top, 0);
  // In place: the frame in the frame colour and the box in the background.
  EXPECT_EQ(tk::client_pixel(tip.GetSafeHwnd(), 0, 0), GetSysColor(COLOR_INFOTEXT));
  EXPECT_EQ(tk::client_pixel(tip.GetSafeHwnd(), 2, 2), GetSysColor(COLOR_INFOBK));
}

TEST_F(ToolTip, NearTheRightEdgeItEndsAtTheScreensRight) {
  auto tip = Show("Un texte qui ne tient pas", 1000, 300);
  CRect r = WindowRect(*tip);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.Width(), LineWidth(*tip, 0) + 10);
}

TEST_F(ToolTip, ABoundingWindowKeepsItInside) {
  tk::move_to(450, 390);
  CQVToolTip tip;
  ASSERT_TRUE(tip.Create("Dans le parent", &m_parent));
  tk::run_until_idle();
  Settle();
  CRect r = WindowRect(tip);
  EXPECT_EQ(r.right, 500);   // the parent's right
  EXPECT_EQ(r.bottom, 390);  // above the pointer: the parent ends at 400
}

TEST_F(ToolTip, HidesAfter5000MsUnlessItStays) {
  auto tip = Show("Adieu", 200, 200);
  auto stays = Show("Reste", 200, 300, 1);
  // Each Show took 50 ms.
  tk::advance(5000 - 100 - 10);
  EXPECT_TRUE(::IsWindow(tip->GetSafeHwnd()));
  tk::advance(20);
  EXPECT_EQ(tip->GetSafeHwnd(), nullptr);
  tk::advance(60000);
  EXPECT_TRUE(::IsWindow(stays->GetSafeHwnd()));
}

TEST_F(ToolTip, EmptyTextMakesNoWindow) {
  CQVToolTip tip;
  EXPECT_FALSE(tip.Create(""));
  EXPECT_EQ(tip.GetSafeHwnd(), nullptr);
  CQVToolTip twice;
  ASSERT_TRUE(twice.Create("Un"));
  EXPECT_FALSE(twice.Create("Deux"));
}

TEST_F(ToolTip, ColoursAndTextSetters) {
  tk::move_to(200, 200);
  CQVToolTip tip;
  tip.SetBkColor(RGB(10, 200, 30));
  tip.SetTextColor(RGB(200, 0, 0));
  tip.SetText("");  // ignored
  ASSERT_TRUE(tip.Create("<B>Gras</B>"));
  tk::run_until_idle();
  Settle();
  EXPECT_EQ(tip.GetTipText(), CString("<B>Gras</B>"));
  EXPECT_EQ(tk::client_pixel(tip.GetSafeHwnd(), 2, 2), RGB(10, 200, 30));
  CRect c;
  tip.GetClientRect(&c);
  bool red = false;
  for (int y = 0; y < c.Height() && !red; ++y)
    for (int x = 0; x < c.Width() && !red; ++x) red = tk::client_pixel(tip.GetSafeHwnd(), x, y) == RGB(200, 0, 0);
  EXPECT_TRUE(red);
}

}  // namespace
}  // namespace qv::basic::test
