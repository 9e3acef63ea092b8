// The progress panel: steps, the bar and its frame in skin colours (probed on
// the screen), the single cancel button and the cancel flag.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scroll/QVCancelPrint.h"
#include "kernel/test_prefix.h"
#include "layout/base/CQVPopupWnd.h"
#include "scroll/CQVProgressWnd.h"
#include "scroll_test_util.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;
using qvtest::SpyOwner;

const char kSkin[] = "C:\\skins\\progression";

// Colour i of the test skin is RGB(i, 100, 200).
COLORREF Colour(int i) { return RGB(i, 100, 200); }

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string colours = "[Color]\r\n";
    for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i)
      colours += std::string(CQVSkin::s_colorKeys[i]) + "=" + std::to_string(i) + ",100,200\r\n";
    prefix.write(std::string(kSkin) + "\\color.txt", colours);
    skin = std::make_unique<CQVSkin>(CString(kSkin));
    g_bCancelPrint = 0;
    ASSERT_TRUE(host.CreateAt(120, 90, 300, 150));
    panel.SetSkin(skin.get());
    ASSERT_TRUE(panel.Create(nullptr, "ViewText", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 150), &host, 1));
    run_until_idle();
  }
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    run_until_idle();
    g_bCancelPrint = 0;
  }

  COLORREF At(int x, int y) { return client_pixel(host.m_hWnd, x, y); }
  void Step(int n) {
    for (int i = 0; i < n; ++i) panel.StepIt();
    run_until_idle();
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  std::unique_ptr<CQVSkin> skin;
  SpyOwner host;
  CQVProgressWnd panel;
};

TEST(CancelPrint, StartsCleared) { EXPECT_EQ(0, g_bCancelPrint); }

TEST_F(ProgressTest, ThreeStepsFill198PixelsOfTheBar) {
  panel.SetTotal(3);
  EXPECT_EQ(66, panel.GetStepWidth());
  Step(3);
  EXPECT_EQ(198, panel.GetFilledWidth());
  EXPECT_EQ(Colour(28), At(50, 60));
  EXPECT_EQ(Colour(28), At(247, 60));
  EXPECT_EQ(Colour(29), At(248, 60));
  EXPECT_EQ(Colour(29), At(249, 69));
}

TEST_F(ProgressTest, BarAndFramesInSkinColours) {
  CRect r;
  panel.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(CRect(0, 0, 300, 150), r);  // centred in a host of its size: it stays
  EXPECT_EQ(Colour(44), At(10, 10));  // the background
  EXPECT_EQ(Colour(29), At(50, 50));  // empty bar
  EXPECT_EQ(Colour(2), At(49, 60));   // inner frame, top-left
  EXPECT_EQ(Colour(2), At(100, 49));
  EXPECT_EQ(Colour(0), At(250, 60));  // inner frame, bottom-right
  EXPECT_EQ(Colour(0), At(100, 70));
  EXPECT_EQ(Colour(3), At(48, 60));   // outer frame
  EXPECT_EQ(Colour(1), At(251, 60));
  EXPECT_EQ(Colour(1), At(100, 71));
}

TEST_F(ProgressTest, MoreStepsThanTheTotalStopAtTheFrame) {
  panel.SetTotal(3);
  Step(7);
  EXPECT_EQ(7, panel.GetStepsDone());
  EXPECT_EQ(200, panel.GetFilledWidth());
  EXPECT_EQ(Colour(28), At(249, 60));
  EXPECT_EQ(Colour(0), At(250, 60));   // the frame stays
  EXPECT_EQ(Colour(1), At(251, 60));
  EXPECT_EQ(Colour(44), At(260, 60));  // nothing past it
}

TEST_F(ProgressTest, NegativeTotalFillsNothing) {
  panel.SetTotal(-3);
  Step(2);
  EXPECT_EQ(0, panel.GetFilledWidth());
  EXPECT_EQ(Colour(29), At(50, 60));
  EXPECT_EQ(Colour(3), At(48, 60));
}

TEST_F(ProgressTest, TotalZeroKeepsTheStepWidth) {
  panel.SetTotal(0);
  EXPECT_EQ(0, panel.GetStepWidth());
  Step(4);
  EXPECT_EQ(0, panel.GetFilledWidth());  // a new panel's bar never fills
  panel.SetTotal(8);
  panel.SetTotal(0);
  EXPECT_EQ(25, panel.GetStepWidth());
}

TEST_F(ProgressTest, ASecondPaintMakesNoSecondButton) {
  panel.Invalidate();
  panel.UpdateWindow();
  run_until_idle();
  int buttons = 0;
  for (HWND child = ::GetWindow(panel.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) ++buttons;
  EXPECT_EQ(1, buttons);
  CWnd* cancel = panel.GetDlgItem(IDCANCEL);
  ASSERT_NE(nullptr, cancel);
  CRect r;
  cancel->GetWindowRect(&r);
  panel.ScreenToClient(&r);
  EXPECT_EQ(CRect(200, 90, 270, 110), r);
  CString caption;
  cancel->GetWindowText(caption);
  EXPECT_STREQ("Annuler", caption);
}

TEST_F(ProgressTest, CancelSetsTheFlagAndClosesOnlyThePanel) {
  POINT p = client_point(panel.m_hWnd, 235, 100);
  click(p.x, p.y);
  EXPECT_EQ(1, g_bCancelPrint);
  EXPECT_EQ(nullptr, panel.m_hWnd);
  EXPECT_TRUE(::IsWindow(host.m_hWnd));
  panel.StepIt();  // the operation may still step a closed panel
  EXPECT_EQ(1, panel.GetStepsDone());
}

}  // namespace

namespace {

// As the export and print operations use it: the view of a pop-up window.
TEST(ProgressInPopup, CancelClosesThePanelAndLeavesThePopup) {
  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  g_bCancelPrint = 0;
  CQVSkin skin{CString(kSkin)};
  CQVProgressWnd panel;
  CQVPopupWnd popup;
  ASSERT_TRUE(popup.Create(nullptr, &panel, &skin, "", 300, 150));
  run_until_idle();
  ASSERT_NE(nullptr, panel.m_hWnd);
  EXPECT_EQ(&skin, panel.m_pSkin);
  panel.SetTotal(3);
  panel.StepIt();
  run_until_idle();
  EXPECT_EQ(66, panel.GetFilledWidth());
  CWnd* cancel = panel.GetDlgItem(IDCANCEL);
  ASSERT_NE(nullptr, cancel);
  CRect r;
  cancel->GetWindowRect(&r);
  click(r.CenterPoint().x, r.CenterPoint().y);
  EXPECT_EQ(1, g_bCancelPrint);
  EXPECT_EQ(nullptr, panel.m_hWnd);
  EXPECT_TRUE(::IsWindow(popup.m_hWnd));
  popup.DestroyWindow();
  run_until_idle();
  g_bCancelPrint = 0;
}

// A panel given no skin paints in the default skin, read once for the
// panel's life: a step does not read the skin's file again.
TEST(ProgressWithoutSkin, PaintsInTheDefaultSkinReadOnce) {
  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  const auto background = [&](int red) {
    prefix.write("c:\\skins\\défaut\\color.txt", std::string("[Color]\r\n") +
                                                     CQVSkin::s_colorKeys[SKIN_BKG_DIALOG_COLOR] + "=" +
                                                     std::to_string(red) + ",100,200\r\n");
  };
  background(7);
  // The cancel button says it has no skin.
  on_modal_idle([] { press_key(VK_RETURN); });
  SpyOwner host;
  ASSERT_TRUE(host.CreateAt(120, 90, 300, 150));
  CQVProgressWnd panel;
  ASSERT_TRUE(panel.Create(nullptr, "ViewText", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 150), &host, 1));
  run_until_idle();
  EXPECT_EQ(RGB(7, 100, 200), client_pixel(host.m_hWnd, 10, 10));
  background(9);
  panel.SetTotal(3);
  panel.StepIt();
  panel.Invalidate();
  run_until_idle();
  EXPECT_EQ(66, panel.GetFilledWidth());
  EXPECT_EQ(RGB(7, 100, 200), client_pixel(host.m_hWnd, 10, 10));
  on_modal_idle(nullptr);
  host.DestroyWindow();
  run_until_idle();
}

}  // namespace
