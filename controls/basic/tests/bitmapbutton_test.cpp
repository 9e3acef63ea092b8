// The bitmap buttons: state pictures, the window region from the picture,
// the caption colours from the skin, the hover timers that show the tooltip
// or the help bubble by the "InfoBulle" setting, and the disabled caption.

#include <ostream>
#include <vector>

#include "basic/CQVListButton.h"
#include "basic/CQVToolTip.h"
#include "basic/QVBitmapButton.h"
#include "basic_fixture.h"
#include "dialogs/msgbox.h"
#include "imaging/TransparentBitmap.h"
#include "skin/CQVSkin.h"

namespace qv::basic::test {
namespace {

namespace tk = qv::testkit;

// The four state colours all differ, so reading one pixel away from the corner tells which picture
// was drawn.
constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kSelected = RGB(0, 200, 0);
constexpr COLORREF kRollover = RGB(0, 0, 200);
constexpr COLORREF kDisabled = RGB(120, 120, 120);

// Keeps the notification code, the high word of wParam, of each WM_COMMAND it gets, then lets CWnd
// handle the message as usual.
class Parent : public CWnd {
 public:
  std::vector<UINT> commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

// Adds a skin, four state pictures written into the sample skin's folder, and an owner window that
// records commands. Buttons are locals of the test bodies, so they are gone before TearDown
// releases the skin whose raw pointer they were given.
class BitmapButton : public BasicTest {
 protected:
  void SetUp() override {
    BasicTest::SetUp();
    m_skin = std::make_unique<CQVSkin>(CString(SampleSkinFolder().c_str()));
    // 40 x 20 pictures of one colour with a 3 x 3 magenta top-left corner.
    const std::pair<const char*, COLORREF> pictures[] = {
        {"tnor.bmp", kNormal}, {"tsel.bmp", kSelected}, {"trol.bmp", kRollover}, {"tdes.bmp", kDisabled}};
    for (const auto& [name, colour] : pictures)
      WriteBmp(SampleSkinFolder() + name, 40, 20,
               [colour](int x, int y) { return x < 3 && y < 3 ? kMagenta : colour; });
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    tk::run_until_idle();
  }
  void TearDown() override {
    // The owner and the skin go before the base TearDown, which ends COM and drops the prefix
    // holding the skin's files.
    m_owner.DestroyWindow();
    m_skin.reset();
    BasicTest::TearDown();
  }
  // A skinned button at (20, 30) of the owner, 40 x 20, with the test pictures.
  void Make(QVBitmapButton& b, const char* caption = "") {
    ASSERT_TRUE(b.Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 60, 50), &m_owner, 7));
    b.SetSkin(m_skin.get());
    b.UpdateSkin(0, "tnor.bmp", "tsel.bmp", "trol.bmp", "tdes.bmp");
    // The pointer starts away from the button (a move to where it already
    // is makes no mouse message).
    tk::move_to(1, 1);
    tk::run_until_idle();
  }
  // Screen point of a button's client point.
  static POINT At(const CWnd& b, int x, int y) { return tk::client_point(b.GetSafeHwnd(), x, y); }
  static COLORREF Pixel(const CWnd& b, int x, int y) { return tk::client_pixel(b.GetSafeHwnd(), x, y); }

  std::unique_ptr<CQVSkin> m_skin;
  Parent m_owner;
};

TEST_F(BitmapButton, DrawsThePictureOfEachState) {
  QVBitmapButton b;
  Make(b);
  CRect r;
  b.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(40, 20));  // text mode keeps the window's size
  EXPECT_EQ(Pixel(b, 20, 10), kNormal);
  POINT in = At(b, 20, 10);
  tk::move_to(in.x, in.y);
  EXPECT_TRUE(b.IsHot());
  EXPECT_EQ(Pixel(b, 20, 10), kRollover);
  tk::press();
  EXPECT_EQ(Pixel(b, 20, 10), kSelected);
  tk::release();
  // The owner's client area starts at (100, 100) on the screen, so the button covers x 120 to 159
  // and y 130 to 149; (5, 5) is outside both windows.
  tk::move_to(5, 5);
  EXPECT_FALSE(b.IsHot());
  EXPECT_EQ(Pixel(b, 20, 10), kNormal);
  b.EnableWindow(FALSE);
  tk::run_until_idle();
  EXPECT_EQ(Pixel(b, 20, 10), kDisabled);
  b.DestroyWindow();
}

TEST_F(BitmapButton, TheWindowTakesTheShapeOfThePicture) {
  QVBitmapButton b;
  Make(b);
  // The magenta corner is outside the window: the owner shows there.
  POINT corner = At(b, 1, 1), inside = At(b, 4, 4);
  EXPECT_EQ(::WindowFromPoint(corner), m_owner.GetSafeHwnd());
  EXPECT_EQ(::WindowFromPoint(inside), b.GetSafeHwnd());
  // GetWindowRgn copies into a region that must already exist, hence the empty one. The copy
  // belongs to the test, which deletes it below.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(b.GetWindowRgn(rgn), ERROR);
  EXPECT_FALSE(PtInRegion(rgn, 2, 2));
  // (3, 0) is the first pixel right of the cut corner, and (39, 19) is the last one of the 40 x 20
  // picture.
  EXPECT_TRUE(PtInRegion(rgn, 3, 0));
  EXPECT_TRUE(PtInRegion(rgn, 39, 19));
  DeleteObject(rgn);
  // Hovering the corner does not light the button.
  tk::move_to(corner.x, corner.y);
  EXPECT_FALSE(b.IsHot());
  // A missing shape file keeps the region.
  EXPECT_FALSE(b.SetShapeFromBitmap("C:\\nowhere.bmp", kMagenta));
  EXPECT_EQ(::WindowFromPoint(corner), m_owner.GetSafeHwnd());
  b.DestroyWindow();
}

TEST_F(BitmapButton, OutsideTextModeTheWindowTakesThePicturesSizeCentred) {
  QVBitmapButton b;
  ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 80, 70), &m_owner, 7));
  const std::string f = SampleSkinFolder();
  // Null is accepted for the rollover and disabled pictures, whereas a file name that cannot be
  // found makes the call fail, as the two last calls check.
  EXPECT_TRUE(b.LoadStateBitmaps((f + "tnor.bmp").c_str(), (f + "tsel.bmp").c_str(), nullptr, nullptr));
  CRect r;
  b.GetWindowRect(&r);
  m_owner.ScreenToClient(&r);
  // The 60 x 40 box shrinks to 40 x 20 about its centre: left 20 + (60 - 40) / 2 = 30, top 30 +
  // (40 - 20) / 2 = 40.
  EXPECT_EQ(r, CRect(30, 40, 70, 60));
  EXPECT_EQ(b.GetHitRect(), CRect(0, 0, 40, 20));
  EXPECT_TRUE(b.SetShapeFromBitmap((f + "tnor.bmp").c_str(), kMagenta));
  EXPECT_FALSE(b.LoadStateBitmaps((f + "tnor.bmp").c_str(), (f + "missing.bmp").c_str(), nullptr, nullptr));
  EXPECT_FALSE(b.LoadStateBitmaps((f + "missing.bmp").c_str(), nullptr, nullptr, nullptr));
  b.DestroyWindow();
}

TEST_F(BitmapButton, MissingPicturesKeepTheSizeAndDrawNothing) {
  QVBitmapButton b;
  ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 60, 50), &m_owner, 7));
  m_owner.Invalidate();
  tk::run_until_idle();
  // Taken before the button has a skin, as the reference showing that the absent pictures later
  // leave this pixel alone.
  const COLORREF before = Pixel(b, 20, 10);
  b.SetSkin(m_skin.get());
  b.UpdateSkin(0, "absent.bmp", "absent.bmp", "absent.bmp", "absent.bmp");
  b.Invalidate();
  tk::run_until_idle();
  CRect r;
  b.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(40, 20));
  EXPECT_EQ(Pixel(b, 20, 10), before);
  // A skin was set, so no warning is expected, unlike in the next test, where UpdateSkin runs
  // without one.
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
  b.DestroyWindow();
}

TEST_F(BitmapButton, WithoutASkinItSaysSoAndUsesTheDefaultFolder) {
  QVBitmapButton b;
  // Emptied first so that the single box counted below can come from nothing but this UpdateSkin
  // call.
  qv::dialogs::clear_answered_message_boxes();
  b.UpdateSkin(RGB(1, 1, 1));
  auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, " ATTENTION ! ! ! QVBitmapButton has changed, so add an UpdateSki in your creation ! ");
  // Nothing there: no picture, and the colours are the ones given.
  EXPECT_FALSE(b.LoadStateBitmaps("c:\\Program Files\\Dalvigne\\Vorna\\data\\gui\\default\\boutonnor.bmp",
                                  nullptr, nullptr, nullptr));
  EXPECT_EQ(b.GetHotTextColor(), RGB(1, 1, 1));
  // The call gave no disabled colour, so this is the default, left as it is because there is no
  // skin to replace it.
  EXPECT_EQ(b.GetDisabledTextColor(), 0x797979u);
}

TEST_F(BitmapButton, CaptionColoursComeFromTheSkin) {
  QVBitmapButton b;
  b.SetSkin(m_skin.get());
  // With 0 and 0x797979 given, the skin's colours are expected: 28 for hot and normal, 13 for
  // disabled. The normal colour RGB(1, 2, 3) is overridden here, yet the same value is kept in the
  // second call, where the other two colours are set explicitly.
  b.UpdateSkin(0, "tnor.bmp", "", "", "", 0x797979, RGB(1, 2, 3));
  EXPECT_EQ(b.GetHotTextColor(), m_skin->GetColor(28));
  EXPECT_EQ(b.GetNormalTextColor(), m_skin->GetColor(28));
  EXPECT_EQ(b.GetDisabledTextColor(), m_skin->GetColor(13));
  b.UpdateSkin(RGB(9, 9, 9), "tnor.bmp", "", "", "", RGB(4, 4, 4), RGB(1, 2, 3));
  EXPECT_EQ(b.GetHotTextColor(), RGB(9, 9, 9));
  EXPECT_EQ(b.GetNormalTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(b.GetDisabledTextColor(), RGB(4, 4, 4));
}

TEST_F(BitmapButton, DisabledCaptionIsEmbossed) {
  QVBitmapButton b;
  Make(b, "II");
  // RGB(0, 90, 0) occurs in none of the test pictures, so each pixel found in it belongs to the
  // caption.
  b.UpdateSkin(RGB(9, 9, 9), "tnor.bmp", "tsel.bmp", "trol.bmp", "", RGB(0, 90, 0), RGB(1, 2, 3));
  b.EnableWindow(FALSE);
  tk::run_until_idle();
  // Text in the disabled colour, and white one pixel right and down of it.
  int found = 0;
  // The scan stops one pixel short of the right and bottom edges, so that (x + 1, y + 1) goes no
  // further than (39, 19).
  for (int y = 1; y < 19; ++y)
    for (int x = 1; x < 39; ++x)
      if (Pixel(b, x, y) == RGB(0, 90, 0)) {
        ++found;
        const COLORREF below = Pixel(b, x + 1, y + 1);
        EXPECT_TRUE(below == RGB(0, 90, 0) || below == RGB(255, 255, 255)) << x << "," << y;
      }
  EXPECT_GT(found, 0);
  // The loop above also accepts neighbours that are text themselves, so it would pass with no
  // white at all; this second scan demands at least one white pixel.
  bool white = false;
  for (int y = 1; y < 19 && !white; ++y)
    for (int x = 1; x < 39 && !white; ++x) white = Pixel(b, x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white);
  b.DestroyWindow();
}

TEST_F(BitmapButton, ClicksStillReachTheOwner) {
  QVBitmapButton b;
  Make(b);
  POINT in = At(b, 20, 10);
  tk::click(in.x, in.y);
  // A press and release must give exactly one command; the ASSERT also guards the index on the
  // next line.
  ASSERT_EQ(m_owner.commands.size(), 1u);
  EXPECT_EQ(m_owner.commands[0], static_cast<UINT>(BN_CLICKED));
  b.DestroyWindow();
}

// Hover timers: the tooltip after 1000 ms, or the help bubble after 500 ms
// when help bubbles are on and the button has a help text.
struct HoverCase {
  int infoBulle;  // -1: no value
  const char* help;
  bool bubble;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HoverCase; without it a failing case would be printed as raw bytes.
void PrintTo(const HoverCase& c, std::ostream* os) {
  *os << "InfoBulle " << c.infoBulle << (*c.help ? ", help text" : ", no help text");
}

class BitmapButtonHover : public BitmapButton, public ::testing::WithParamInterface<HoverCase> {};

// Time is counted from the move onto the button, and each delay is checked 1 ms before it ends and
// exactly at its end: 499 and 500 for the bubble, 999 and 1000 for the tooltip. A change to one
// advance shifts all the later checks.
TEST_P(BitmapButtonHover, ShowsTheTooltipOrTheHelpBubble) {
  const HoverCase& c = GetParam();
  SetInfoBulle(c.infoBulle);
  QVBitmapButton b;
  Make(b);
  b.SetToolTipText("Retour <B>arrière</B>");
  b.SetHelpText(c.help);
  b.SetToolTipColors(RGB(0, 0, 0), RGB(255, 255, 220), 0);
  POINT in = At(b, 20, 10);
  tk::move_to(in.x, in.y);
  tk::advance(499);
  EXPECT_EQ(b.GetToolTip(), nullptr);
  EXPECT_EQ(b.GetHelpBubble(), nullptr);
  tk::advance(1);
  EXPECT_EQ(b.GetHelpBubble() != nullptr, c.bubble);
  tk::advance(499);
  EXPECT_EQ(b.GetToolTip(), nullptr);
  tk::advance(1);
  EXPECT_EQ(b.GetToolTip() != nullptr, !c.bubble);
  tk::advance(2000);
  EXPECT_EQ(b.GetToolTip() != nullptr, !c.bubble);  // not shown twice
  // Exactly one of the two windows is expected, so the remaining checks can share this pointer.
  CQVToolTip* shown = c.bubble ? b.GetHelpBubble() : b.GetToolTip();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetTipText(), CString(c.bubble ? c.help : "Retour <B>arrière</B>"));
  ASSERT_TRUE(::IsWindow(shown->GetSafeHwnd()));
  // Placed by the cursor and inside the screen.
  CRect tip;
  shown->GetWindowRect(&tip);
  // The pointer is at screen (140, 140), so the top is expected at 152 and the left at 140.
  EXPECT_EQ(tip.top, in.y + 12);
  EXPECT_EQ(tip.left, in.x);
  // It hides itself 5000 ms after it was made; leaving deletes it.
  tk::advance(3100);
  // 6100 ms have now passed since the hover began. A bubble made at 500 was due to hide at 5500
  // and a tooltip made at 1000 at 6000, so both times are over. The object itself still exists
  // until the pointer leaves, so shown must not be used after the next move.
  EXPECT_EQ(shown->GetSafeHwnd(), nullptr);
  tk::move_to(5, 5);
  EXPECT_EQ(b.GetToolTip(), nullptr);
  EXPECT_EQ(b.GetHelpBubble(), nullptr);
  b.DestroyWindow();
}

// The first case alone expects the bubble. A missing value has to act like 0, and an empty help
// text brings back the tooltip even though the setting is 1.
INSTANTIATE_TEST_SUITE_P(InfoBulle, BitmapButtonHover,
                         ::testing::Values(HoverCase{1, "Revient à la page précédente", true},
                                           HoverCase{0, "Revient à la page précédente", false},
                                           HoverCase{-1, "Revient à la page précédente", false},
                                           HoverCase{1, "", false}));

TEST_F(BitmapButton, PressingRemovesTheBubbleAndHoldingMakesNoTooltip) {
  // Turns help bubbles off, so that the hover below leads to the tooltip after 1000 ms.
  SetInfoBulle(0);
  QVBitmapButton b;
  Make(b);
  b.SetToolTipText("Suivant");
  POINT in = At(b, 20, 10);
  tk::move_to(in.x, in.y);
  tk::advance(1000);
  ASSERT_NE(b.GetToolTip(), nullptr);
  tk::press();
  EXPECT_EQ(b.GetToolTip(), nullptr);
  // Held down and moved inside: the timer runs, but no tooltip is made.
  tk::move_to(in.x + 2, in.y + 1);
  // Three times the tooltip delay, so a timer that ignored the held button would have made one by
  // now.
  tk::advance(3000);
  EXPECT_EQ(b.GetToolTip(), nullptr);
  tk::release();
  tk::move_to(in.x, in.y);
  tk::move_to(in.x + 1, in.y);
  b.DestroyWindow();
}

TEST_F(BitmapButton, LeavingBeforeTheDelayShowsNothing) {
  SetInfoBulle(0);
  QVBitmapButton b;
  Make(b);
  b.SetToolTipText("Suivant");
  POINT in = At(b, 20, 10);
  tk::move_to(in.x, in.y);
  // 600 ms is past the bubble's delay but short of the tooltip's 1000 ms. The 2000 ms after
  // leaving would show a tooltip whose timer had not been stopped.
  tk::advance(600);
  tk::move_to(5, 5);
  tk::advance(2000);
  EXPECT_EQ(b.GetToolTip(), nullptr);
  b.DestroyWindow();
}

TEST_F(BitmapButton, ListButtonDrawsItsArrow) {
  const std::string f = SampleSkinFolder();
  WriteBmp(f + "arrow.bmp", 8, 8, [](int, int) { return RGB(0, 0, 0); });
  CQVListButton b;
  ASSERT_TRUE(b.Create("liste", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 120, 50), &m_owner, 8));
  b.SetSkin(m_skin.get());
  b.UpdateSkin(0);
  EXPECT_TRUE(b.LoadArrowBitmaps((f + "arrow.bmp").c_str(), (f + "arrow.bmp").c_str(), (f + "arrow.bmp").c_str()));
  b.Invalidate();
  tk::run_until_idle();
  CRect r;
  b.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(100, 20));
  // (4, 4) lies within the 8 x 8 arrow, and the colour is that of the file just written.
  EXPECT_EQ(Pixel(b, 4, 4), RGB(0, 0, 0));
  // The first file exists, so it is the null names that make this fail; LoadStateBitmaps, in
  // contrast, accepts null for some of its pictures.
  EXPECT_FALSE(b.LoadArrowBitmaps((f + "arrow.bmp").c_str(), nullptr, nullptr));
  b.DestroyWindow();
}

// Pictures loaded again are drawn, not the faces kept of the pictures
// before them (a new bitmap may take an old one's handle).
TEST_F(BitmapButton, NewPicturesAreDrawnInPlaceOfTheKeptFaces) {
  const std::string f = SampleSkinFolder();
  QVBitmapButton b;
  Make(b);
  // This read makes sure the old picture has been drawn once before the same file name is
  // overwritten with a new colour.
  EXPECT_EQ(Pixel(b, 20, 10), kNormal);
  constexpr COLORREF kNew = RGB(10, 20, 30);
  WriteBmp(f + "tnor.bmp", 40, 20, [](int x, int y) { return x < 3 && y < 3 ? kMagenta : kNew; });
  b.UpdateSkin(0, "tnor.bmp", "tsel.bmp", "trol.bmp", "tdes.bmp");
  b.Invalidate();
  tk::run_until_idle();
  EXPECT_EQ(Pixel(b, 20, 10), kNew);
  b.DestroyWindow();

  // Writes an 8 x 8 picture of one colour into the skin folder and returns its full path, ready
  // for LoadArrowBitmaps.
  const auto arrow = [&](const char* name, COLORREF colour) {
    WriteBmp(f + name, 8, 8, [colour](int, int) { return colour; });
    return f + name;
  };
  CQVListButton list;
  ASSERT_TRUE(list.Create("liste", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 120, 50), &m_owner, 8));
  list.SetSkin(m_skin.get());
  list.UpdateSkin(0);
  const std::string black = arrow("arrow.bmp", RGB(0, 0, 0));
  // The black arrow is loaded and drawn first so that there is an earlier face which the second
  // load has to replace.
  ASSERT_TRUE(list.LoadArrowBitmaps(black.c_str(), black.c_str(), black.c_str()));
  list.Invalidate();
  tk::run_until_idle();
  EXPECT_EQ(Pixel(list, 4, 4), RGB(0, 0, 0));
  const std::string white = arrow("arrow2.bmp", RGB(255, 255, 255));
  const std::string green = arrow("arrow3.bmp", RGB(0, 200, 0));
  const std::string blue = arrow("back3.bmp", RGB(0, 0, 200));
  // Three different colours show which argument is used where: the first for the normal arrow, the
  // second for the dropped arrow, the third for the dropped background.
  ASSERT_TRUE(list.LoadArrowBitmaps(white.c_str(), green.c_str(), blue.c_str()));
  list.Invalidate();
  tk::run_until_idle();
  EXPECT_EQ(Pixel(list, 4, 4), RGB(255, 255, 255));
  // Dropped: the background stretched over the face, the dropped arrow on it.
  list.m_bDropped = 1;
  list.Invalidate();
  tk::run_until_idle();
  EXPECT_EQ(Pixel(list, 4, 4), RGB(0, 200, 0));
  // (60, 10) is far from the arrow and outside an unstretched 8 x 8 picture, so blue here proves
  // that the background was stretched.
  EXPECT_EQ(Pixel(list, 60, 10), RGB(0, 0, 200));
  list.DestroyWindow();
}

}  // namespace
}  // namespace qv::basic::test
