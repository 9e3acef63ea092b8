// The strip's repeat button on its own: the commands a click, a hold and a
// release send, the rounded region it reacts in, and its four looks.

#include <gtest/gtest.h>

#include "imaging/CImage.h"
#include "mediabar_fixture.h"

namespace qv::panes::test {
namespace {

using namespace qv::testkit;

constexpr UINT kId = 2;

class RepeatButtonTest : public MediaBarTest {
 protected:
  void SetUp() override {
    MediaBarTest::SetUp();
    const CString skin = CString(kSkin) + "V";
    button.SetBitmaps(skin + "mediabarbtnd.bmp", skin + "mediabarbtnddis.bmp", skin + "mediabarbtndroll.bmp",
                      skin + "mediabarbtndsel.bmp");
    LPCSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_TRUE(button.Create(cls, "BTN_RIGHT", WS_CHILD | WS_VISIBLE, CRect(40, 40, 61, 70), &m_owner, kId));
    run_until_idle();
  }
  void TearDown() override {
    button.DestroyWindow();
    MediaBarTest::TearDown();
  }
  // Commands the owner received from the button.
  int Commands() const {
    int n = 0;
    for (const auto& [id, from] : m_owner.commands) n += id == kId && from == button.GetSafeHwnd();
    return n;
  }
  void MoveTo(int x, int y) {
    const POINT p = At(button, x, y);
    move_to(p.x, p.y);
  }
  CQVRepeatButton button;
};

TEST_F(RepeatButtonTest, HoldingOneSecondSendsTwoCommandsThenOneOnRelease) {
  MoveTo(10, 15);
  press();
  EXPECT_TRUE(button.IsPressed());
  advance(399);
  EXPECT_EQ(Commands(), 0);
  advance(1);
  EXPECT_EQ(Commands(), 1);
  advance(600);
  EXPECT_EQ(Commands(), 2);
  release();
  EXPECT_EQ(Commands(), 3);
  EXPECT_FALSE(button.IsPressed());
  advance(2000);
  EXPECT_EQ(Commands(), 3);
  // A short click: one command, on release.
  click(At(button, 10, 15).x, At(button, 10, 15).y);
  EXPECT_EQ(Commands(), 4);
}

TEST_F(RepeatButtonTest, NothingOutsideTheRoundedRegion) {
  // 21 x 30: the region is the client area less 5 pixels left and right and
  // 9 top and bottom, with rounded corners.
  struct HitCase {
    CPoint at;
    bool inside;
  };
  const HitCase cases[] = {{{10, 15}, true},  {{7, 15}, true},  {{13, 15}, true},  {{10, 11}, true},
                           {{10, 19}, true},  {{3, 15}, false}, {{17, 15}, false}, {{10, 7}, false},
                           {{10, 22}, false}, {{5, 9}, false},  {{0, 0}, false},   {{20, 29}, false}};
  for (const HitCase& c : cases) EXPECT_EQ(!!button.HitTest(c.at), c.inside) << c.at.x << "," << c.at.y;

  // Pressed inside, released outside the region (still on the button): nothing.
  MoveTo(10, 15);
  press();
  MoveTo(1, 1);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_FALSE(button.IsHot());
  advance(1000);
  release();
  EXPECT_EQ(Commands(), 0);
  // Pressed outside the region: no repeat, and the release there sends nothing.
  MoveTo(1, 28);
  press();
  EXPECT_FALSE(button.IsPressed());
  advance(1000);
  release();
  EXPECT_EQ(Commands(), 0);
  // Released far away after a press inside.
  MoveTo(10, 15);
  press();
  const POINT away = At(button, 200, 200);
  move_to(away.x, away.y);
  release();
  EXPECT_EQ(Commands(), 0);
}

TEST_F(RepeatButtonTest, ADisabledButtonSendsNothingAndDisablingStopsTheRepeat) {
  MoveTo(10, 15);
  press();
  advance(400);
  EXPECT_EQ(Commands(), 1);
  button.Enable(FALSE);
  EXPECT_FALSE(button.IsPressed());
  advance(1000);
  release();
  EXPECT_EQ(Commands(), 1);
  // A press elsewhere released over the disabled button.
  const POINT elsewhere = At(button, -20, 15);
  move_to(elsewhere.x, elsewhere.y);
  press();
  MoveTo(10, 15);
  release();
  click(At(button, 10, 15).x, At(button, 10, 15).y);
  EXPECT_EQ(Commands(), 1);
  button.Enable(TRUE);
  click(At(button, 10, 15).x, At(button, 10, 15).y);
  EXPECT_EQ(Commands(), 2);
}

TEST_F(RepeatButtonTest, EachStateDrawsItsBitmap) {
  // The middle pixel of each look, read from its file.
  auto look = [&](const char* file) {
    CImage image(CString(kSkin) + "V" + file, -1);
    BYTE r = 0, g = 0, b = 0;
    EXPECT_TRUE(image.GetColorAt(10, image.GetHeight() - 1 - 15, &r, &g, &b)) << file;
    return RGB(r, g, b);
  };
  const COLORREF normal = look("mediabarbtnd.bmp"), hot = look("mediabarbtndroll.bmp"),
                 pressed = look("mediabarbtndsel.bmp"), disabled = look("mediabarbtnddis.bmp");
  auto middle = [&] {
    run_until_idle();
    return Pixel(button, 10, 15);
  };
  EXPECT_EQ(middle(), normal);
  MoveTo(10, 15);
  EXPECT_EQ(middle(), hot);
  press();
  EXPECT_EQ(middle(), pressed);
  release();
  EXPECT_EQ(middle(), hot);
  button.Enable(FALSE);
  EXPECT_EQ(middle(), disabled);
}

}  // namespace
}  // namespace qv::panes::test
