// The skinned dialog base: frame rings, caption, separator lines and close
// button painted from the skin, and the close button's hit tests.

#include <gtest/gtest.h>

#include "mfc/CDialog.h"
#include "skin/CQVSkin.h"
#include "skin/CQVSkinDialog.h"
#include "skin/CQVTemplateDialog.h"
#include "skin_fixture.h"
#include "user/winuser.h"

namespace qv::skin::test {
namespace {

using qv::testkit::pixel;

// Each image of the strip has a colour of its own, so a single pixel tells which one was drawn.
constexpr COLORREF kCloseNormal = RGB(11, 22, 33);
constexpr COLORREF kCloseHot = RGB(44, 55, 66);
constexpr COLORREF kClosePressed = RGB(77, 88, 99);
constexpr COLORREF kCaptionLeft = RGB(1, 100, 2);
constexpr COLORREF kCaptionRight = RGB(3, 4, 200);

// Opens the protected close-button state and rectangle to the tests and counts the cancels.
class CTestSkinDialog : public CQVSkinDialog {
 public:
  CTestSkinDialog(UINT id, CQVSkin* skin) : CQVSkinDialog(id, skin, nullptr) {}
  int cancels = 0;
  int State() const { return m_nCloseState; }
  CRect CloseRect() const { return m_rcClose; }

 protected:
  void OnCancel() override {
    ++cancels;
    // The base still runs after the count, so the dialog reacts to a cancel as it normally would.
    CQVSkinDialog::OnCancel();
  }
};

class SkinDialogTest : public SkinWindowTest {
 protected:
  // Strip of four 11 x 10 images, corners magenta.
  void WriteCloseStrip() {
    // Column 13 belongs to image 13 / 11 = 1, the hot one. Magenta is the top left pixel of each
    // image: columns 0, 11, 22 and 33 of row 0.
    WriteFile(std::string(kSkinFolder) + "\\btnSmQuit.bmp", MakeBmp(44, 10, [](int x, int y) {
                int image = x / 11;
                if (x % 11 == 0 && y == 0) return COLORREF(0xFF00FF);
                return image == 0 ? kCloseNormal : image == 1 ? kCloseHot : image == 2 ? kClosePressed : RGB(9, 9, 9);
              }));
  }
  void WriteCaption() {
    // Two columns of each colour put the seam in the middle of the caption once the bitmap is
    // stretched.
    WriteFile(std::string(kSkinFolder) + "\\SKIN_BKG_CAPTION.bmp",
              MakeBmp(4, 3, [](int x, int) { return x < 2 ? kCaptionLeft : kCaptionRight; }));
  }
  std::unique_ptr<CTestSkinDialog> Open(UINT id) {
    // The fixture owns the skin and the dialog gets a bare pointer to it. The dialog is a local of
    // the test body, so it is gone before the skin; a second Open in one test would replace the
    // skin under the first dialog.
    m_skin = std::make_unique<CQVSkin>();
    auto dlg = std::make_unique<CTestSkinDialog>(id, m_skin.get());
    EXPECT_TRUE(dlg->Create(id));
    dlg->SetSkin(m_skin.get());
    dlg->SetWindowPos(nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    qv::testkit::run_until_idle();
    return dlg;
  }
  CRect WindowRect(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }
  // The first row below the caption, counted from the window's top. With a caption of 19 and a
  // frame of 4 it is 23, and the two separator lines are rows 22 and 21.
  int CaptionBottom() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

  std::unique_ptr<CQVSkin> m_skin;
};

TEST_F(SkinDialogTest, FrameRingsSeparatorsAndBackgroundTakeTheirColours) {
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  const int midY = r.top + r.Height() / 2;
  // The colour is an index into the skin. The two outer rings differ between left and right, 0
  // against 2 and 1 against 3, while the third ring is 4 on both sides.
  struct Probe {
    int x, y, colour;
  } probes[] = {
      {r.left, midY, 0},          {r.right - 1, midY, 2},     {r.left + 1, midY, 1},
      {r.right - 2, midY, 3},     {r.left + 2, midY, 4},      {r.right - 3, midY, 4},
      {r.left + 40, r.bottom - 1, 2}, {r.left + 40, r.bottom - 2, 3}, {r.left + 40, r.bottom - 3, 4},
      {r.left + r.Width() / 2, r.top + CaptionBottom() - 1, 3},
      {r.left + r.Width() / 2, r.top + CaptionBottom() - 2, 4},
  };
  for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), SkinColor(p.colour)) << p.x - r.left << "," << p.y - r.top;
  // Client background.
  EXPECT_EQ(qv::testkit::client_pixel(dlg->m_hWnd, 150, 5), SkinColor(44));
}

TEST_F(SkinDialogTest, CaptionWithoutBitmapIsColourSevenWithTheTitleInColourNine) {
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  EXPECT_EQ(pixel(r.left + r.Width() / 2 + 20, r.top + 4), SkinColor(7));
  // Some pixel of the title "Reglages" (from x 10) is in colour 9.
  bool title = false;
  // Starts below the three frame rings and stops above the two separator lines, so a match must
  // come from the title.
  for (int y = 3; y < CaptionBottom() - 2 && !title; ++y)
    for (int x = 10; x < 70 && !title; ++x) title = pixel(r.left + x, r.top + y) == SkinColor(9);
  EXPECT_TRUE(title);
}

TEST_F(SkinDialogTest, CaptionBitmapIsStretchedOverTheCaption) {
  WriteCaption();
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  const int w = r.Width();
  EXPECT_EQ(pixel(r.left + w / 2 - 4, r.top + 4), kCaptionLeft);
  EXPECT_EQ(pixel(r.left + w / 2 + 20, r.top + 4), kCaptionRight);
  // The last caption row above the separators: the bitmap is three rows high, so its colour down
  // here shows that the height is stretched too.
  EXPECT_EQ(pixel(r.left + w / 2 + 20, r.top + CaptionBottom() - 3), kCaptionRight);
}

TEST_F(SkinDialogTest, CloseButtonShowsImageZeroThenTwoWhilePressed) {
  WriteCloseStrip();
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  const int border = GetSystemMetrics(SM_CYFRAME) + 2;
  CRect close = dlg->CloseRect();
  // Relative to the window, not the client area: a frame of 4 gives a border of 6, so in a window
  // 300 wide the button spans 278 to 294 and rows 6 to 20.
  EXPECT_EQ(close, CRect(CPoint(r.Width() - border - 16, border), CSize(16, 14)));
  CPoint at(r.left + close.left + 5, r.top + close.top + 5);
  EXPECT_EQ(pixel(at.x, at.y), kCloseNormal);
  // The magenta corner is transparent: the caption shows through.
  EXPECT_EQ(pixel(r.left + close.left, r.top + close.top), SkinColor(7));

  qv::testkit::move_to(at.x, at.y);
  qv::testkit::press();
  // The state is also the index of the image drawn, here the pressed one. The cancel comes with
  // the release, not with the press.
  EXPECT_EQ(dlg->State(), 2);
  EXPECT_EQ(pixel(at.x, at.y), kClosePressed);
  qv::testkit::release();
  EXPECT_EQ(dlg->cancels, 1);
  EXPECT_EQ(dlg->State(), 0);
}

TEST_F(SkinDialogTest, ReleasingAwayFromTheCloseButtonDoesNotClose) {
  WriteCloseStrip();
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  CRect close = dlg->CloseRect();
  CPoint at(r.left + close.left + 5, r.top + close.top + 5);
  qv::testkit::move_to(at.x, at.y);
  qv::testkit::press();
  ASSERT_EQ(dlg->State(), 2);
  // Off the button, into the client area, and released there.
  qv::testkit::move_to(r.left + 60, r.top + r.Height() - 20);
  qv::testkit::release();
  EXPECT_EQ(dlg->cancels, 0);
  EXPECT_EQ(dlg->State(), 0);
  EXPECT_EQ(pixel(at.x, at.y), kCloseNormal);
  EXPECT_TRUE(dlg->IsWindowVisible());
}

TEST_F(SkinDialogTest, CloseRectangleAnswersHitsWithoutItsBitmap) {
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  CRect close = dlg->CloseRect();
  // A hit test carries screen coordinates, hence the window's origin added to the rectangle.
  EXPECT_EQ(dlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + close.left + 3, r.top + close.top + 3)),
            HTSYSMENU);
  EXPECT_EQ(pixel(r.left + close.left + 5, r.top + close.top + 5), SkinColor(7));
  qv::testkit::click(r.left + close.left + 5, r.top + close.top + 5);
  EXPECT_EQ(dlg->cancels, 1);
}

TEST_F(SkinDialogTest, DialogWithoutCaptionPaintsNoFrame) {
  // The strip is there on purpose, so the empty close rectangle comes from the missing caption and
  // not from a missing bitmap.
  WriteCloseStrip();
  auto dlg = Open(501);
  CRect r = WindowRect(*dlg);
  const int midY = r.top + r.Height() / 2;
  EXPECT_NE(pixel(r.left, midY), SkinColor(0));
  EXPECT_NE(pixel(r.left + r.Width() / 2, r.top + 1), SkinColor(7));
  EXPECT_TRUE(dlg->CloseRect().IsRectEmpty());
}

TEST_F(SkinDialogTest, NewSkinRepaintsFrameAndNullSkinKeepsNoPointer) {
  auto dlg = Open(500);
  CRect r = WindowRect(*dlg);
  WriteSkin("C:\\gui\\skins\\autre", {{0, RGB(200, 1, 1)}, {44, RGB(1, 200, 1)}});
  // Declared after the dialog, so it is destroyed before it. The null skin set below makes the
  // dialog let go of the pointer while the object still exists.
  CQVSkin other(CString("C:\\gui\\skins\\autre"));
  dlg->SetSkin(&other);
  qv::testkit::run_until_idle();
  EXPECT_EQ(pixel(r.left, r.top + r.Height() / 2), RGB(200, 1, 1));
  EXPECT_EQ(qv::testkit::client_pixel(dlg->m_hWnd, 150, 5), RGB(1, 200, 1));
  dlg->SetSkin(nullptr);
  qv::testkit::run_until_idle();  // paints without a skin
}

// Can end itself from inside OnInitDialog, after the base has run, with 7 as a result that no
// button gives.
class CEndingDialog : public CQVTemplateDialog {
 public:
  bool endAtInit = false;
  int inits = 0;
  BOOL OnInitDialog() override {
    ++inits;
    CQVTemplateDialog::OnInitDialog();
    if (endAtInit) EndDialog(7);
    return TRUE;
  }
};

TEST_F(SkinDialogTest, TemplateDialogRunsModallyAndShowsItselfWhenIdle) {
  CEndingDialog dlg;
  bool visible = false;
  CRect window, client, units(0, 0, 100, 50);
  Script({[&] {
    HWND h = GetActiveWindow();
    visible = IsWindowVisible(h) != FALSE;
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    // Mapped while the window exists, since the conversion uses its font; EndDialog then ends the
    // loop and its argument becomes the result of RunModal.
    dlg.MapDialogRect(&units);
    dlg.EndDialog(IDCANCEL);
  }});
  // The style has no WS_VISIBLE, so the dialog has to show itself before the step looks at it.
  EXPECT_EQ(dlg.RunModal(CPoint(30, 40), CSize(100, 50), WS_POPUP | WS_CAPTION | DS_MODALFRAME), IDCANCEL);
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_TRUE(visible);
  EXPECT_EQ(window.TopLeft(), CPoint(30, 40));  // pixels
  EXPECT_EQ(client.Size(), units.Size());       // dialog units
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(SkinDialogTest, TemplateDialogEndedDuringInitRunsNoLoop) {
  CEndingDialog dlg;
  dlg.endAtInit = true;
  bool looped = false;
  Script({[&] {
    looped = true;
    qv::testkit::press_key(VK_ESCAPE);
  }});
  // The 7 given to EndDialog during initialisation comes back although the modal loop was not
  // entered, and the window is destroyed all the same.
  EXPECT_EQ(dlg.RunModal(CPoint(0, 0), CSize(80, 40), WS_POPUP | WS_VISIBLE), 7);
  EXPECT_FALSE(looped);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace
}  // namespace qv::skin::test
