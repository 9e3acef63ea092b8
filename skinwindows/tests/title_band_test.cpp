// The title band in a small frame that plays the main frame's part: it owns
// the skin, creates the band from template 103 and passes the skin, the
// title and the plain text to it.

#include <gtest/gtest.h>

#include "kernel/winbase.h"
#include "mfc/CFrameWnd.h"
#include "skin/CQVSkin.h"
#include "skinwindows/CQVTitleBand.h"
#include "skin_fixture.h"

namespace qv::skin::test {
namespace {

constexpr COLORREF kFrameBackground = RGB(123, 45, 67);

class CProbeTitleBand : public CQVTitleBand {
 public:
  int Relayout() const { return m_bRelayout; }
  CQVSkin* Skin() const { return m_pSkin; }
  int m_nPaints = 0;

 protected:
  void OnPaint() override {
    ++m_nPaints;
    CQVTitleBand::OnPaint();
  }
};

class CTestFrame : public CFrameWnd {
 public:
  CQVSkin m_skin;
  CProbeTitleBand m_wndTitleBand;
  bool m_giveSkin = true;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndTitleBand.Create(this, 103, CBRS_ALIGN_TOP | WS_VISIBLE, 59402)) return -1;
    if (m_giveSkin) m_wndTitleBand.SetSkin(&m_skin);
    return 0;
  }
  BOOL OnEraseBkgnd(CDC* pDC) override {
    CRect clip;
    pDC->GetClipBox(&clip);
    pDC->FillSolidRect(&clip, kFrameBackground);
    return TRUE;
  }
};

struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
  bool found() const { return top >= 0; }
  int height() const { return bottom - top + 1; }
};

// Rows and columns of a window's client area in one colour.
Ink InkOf(HWND h, COLORREF colour) {
  CRect rc;
  GetClientRect(h, &rc);
  Ink ink;
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x) {
      if (qv::testkit::client_pixel(h, x, y) != colour) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
  return ink;
}

class TitleBandTest : public SkinWindowTest {
 protected:
  CTestFrame* Open(bool giveSkin = true) {
    auto* frame = new CTestFrame;
    frame->m_giveSkin = giveSkin;
    EXPECT_TRUE(frame->Create(nullptr, "Vorna", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 520, 320)));
    qv::testkit::run_until_idle();
    return frame;
  }
  HWND Band(CTestFrame* f) { return f->m_wndTitleBand.m_hWnd; }
};

TEST_F(TitleBandTest, TitleStandsOnThePlainTextBaseline) {
  CTestFrame* frame = Open();
  frame->m_wndTitleBand.SetText("Monde");
  frame->m_wndTitleBand.SetTitle("Titre");
  qv::testkit::run_until_idle();
  CRect rc;
  GetClientRect(Band(frame), &rc);
  Ink title = InkOf(Band(frame), SkinColor(36));
  Ink plain = InkOf(Band(frame), SkinColor(37));
  ASSERT_TRUE(title.found());
  ASSERT_TRUE(plain.found());
  // Plain text: right-aligned at R.right, its baseline at R.bottom - descent
  // (Verdana 8 points: 11 pixels, descent 2; the test face's boxes end two
  // rows above the baseline).
  const int baseline = rc.bottom - 2 - 2;
  EXPECT_EQ(plain.bottom, baseline - 2);
  EXPECT_EQ(plain.right, rc.right - 2 - 2);
  // The title's last line ends on that baseline: its boxes end its own
  // descent plus two rows above it, well below the band's top.
  EXPECT_GE(title.bottom, baseline - 8);
  EXPECT_LT(title.bottom, baseline);
  EXPECT_EQ(title.left, 5 + 10 + 1);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, TitleTooTallForTheBandTakesTheSizeStep) {
  CTestFrame* frame = Open();
  frame->m_wndTitleBand.SetTitle("Titre");
  qv::testkit::run_until_idle();
  const int tall = InkOf(Band(frame), SkinColor(36)).height();
  // A band lower than the title's 19-pixel line: laid out again with the
  // normal size table (12 points, 16 pixels).
  CRect r;
  frame->m_wndTitleBand.GetWindowRect(&r);
  frame->ScreenToClient(&r);
  frame->m_wndTitleBand.MoveWindow(r.left, r.top, r.Width(), 19);
  qv::testkit::run_until_idle();
  Ink low = InkOf(Band(frame), SkinColor(36));
  ASSERT_TRUE(low.found());
  EXPECT_LT(low.height(), tall);
  EXPECT_EQ(tall - low.height(), 3);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, NoLabelShowsAnEmptyTitle) {
  CTestFrame* frame = Open();
  frame->m_wndTitleBand.SetTitle("Article (pas de Libellé)");
  qv::testkit::run_until_idle();
  EXPECT_EQ(frame->m_wndTitleBand.GetTitle(), " ");
  EXPECT_FALSE(InkOf(Band(frame), SkinColor(36)).found());
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, ResizingLaysOutAgainAndSetTextDoesNot) {
  CTestFrame* frame = Open();
  frame->m_wndTitleBand.SetTitle("Titre");
  qv::testkit::run_until_idle();
  EXPECT_EQ(frame->m_wndTitleBand.Relayout(), 0);
  frame->m_wndTitleBand.SetText("Autre monde");
  EXPECT_EQ(frame->m_wndTitleBand.Relayout(), 0);
  CRect r;
  frame->m_wndTitleBand.GetWindowRect(&r);
  frame->ScreenToClient(&r);
  frame->m_wndTitleBand.MoveWindow(r.left, r.top, r.Width() - 40, r.Height());
  EXPECT_EQ(frame->m_wndTitleBand.Relayout(), 1);
  qv::testkit::run_until_idle();
  EXPECT_EQ(frame->m_wndTitleBand.Relayout(), 0);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, TheSameTitleOrTextAgainIsNotPaintedAgain) {
  CTestFrame* frame = Open();
  CProbeTitleBand& band = frame->m_wndTitleBand;
  band.SetText("Monde");
  band.SetTitle("Titre");
  qv::testkit::run_until_idle();
  const Ink title = InkOf(Band(frame), SkinColor(36));
  const Ink plain = InkOf(Band(frame), SkinColor(37));
  ASSERT_TRUE(title.found());
  ASSERT_TRUE(plain.found());
  const int paints = band.m_nPaints;
  band.SetText("Monde");
  band.SetTitle("Titre");
  qv::testkit::run_until_idle();
  EXPECT_EQ(band.m_nPaints, paints);
  EXPECT_EQ(band.Relayout(), 0);
  // A label-less title shows as the space it is already.
  band.SetTitle("Article (pas de Libellé)");
  qv::testkit::run_until_idle();
  const int blank = band.m_nPaints;
  EXPECT_GT(blank, paints);
  EXPECT_FALSE(InkOf(Band(frame), SkinColor(36)).found());
  band.SetTitle("Autre (pas de Libellé)");
  qv::testkit::run_until_idle();
  EXPECT_EQ(band.m_nPaints, blank);
  // Anything new is painted at once and laid out again, as before.
  band.SetText("Autre monde");
  EXPECT_EQ(band.m_nPaints, blank + 1);
  EXPECT_EQ(band.GetText(), "Autre monde");
  band.SetTitle("Titre");
  EXPECT_EQ(band.m_nPaints, blank + 2);
  EXPECT_EQ(band.Relayout(), 0);
  EXPECT_EQ(InkOf(Band(frame), SkinColor(36)).left, title.left);
  EXPECT_LT(InkOf(Band(frame), SkinColor(37)).left, plain.left);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, BackgroundBitmapIsStretchedAndItsAbsenceShowsTheFrame) {
  const COLORREF left = RGB(1, 2, 250), right = RGB(250, 2, 1);
  WriteFile(std::string(kSkinFolder) + "\\SKIN_BKG_TITLE.bmp",
            MakeBmp(8, 4, [&](int x, int) { return x < 4 ? left : right; }));
  CTestFrame* frame = Open();
  HWND band = Band(frame);
  CRect rc;
  GetClientRect(band, &rc);
  const int w = rc.Width() - 5 - 2;  // R's width
  EXPECT_EQ(qv::testkit::client_pixel(band, w / 2 - 3, 3), left);
  EXPECT_EQ(qv::testkit::client_pixel(band, w / 2 + 3, 3), right);
  // Beyond R the frame's own background shows through the band.
  EXPECT_EQ(qv::testkit::client_pixel(band, rc.right - 1, 3), kFrameBackground);
  frame->DestroyWindow();

  DeleteFileA((std::string(kSkinFolder) + "\\SKIN_BKG_TITLE.bmp").c_str());
  frame = Open();
  EXPECT_EQ(qv::testkit::client_pixel(Band(frame), 30, 3), kFrameBackground);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, PaintingBeforeAnySkinBorrowsTheRegistrySkin) {
  CTestFrame* frame = Open(false);
  frame->m_wndTitleBand.SetText("Monde");
  qv::testkit::run_until_idle();
  EXPECT_TRUE(InkOf(Band(frame), SkinColor(37)).found());
  EXPECT_EQ(frame->m_wndTitleBand.Skin(), nullptr);
  frame->DestroyWindow();
}

TEST_F(TitleBandTest, NewSkinGivesNewColours) {
  CTestFrame* frame = Open();
  frame->m_wndTitleBand.SetText("Monde");
  frame->m_wndTitleBand.SetTitle("Titre");
  WriteSkin("C:\\gui\\skins\\autre", {{36, RGB(9, 99, 199)}, {37, RGB(199, 99, 9)}});
  CQVSkin other(CString("C:\\gui\\skins\\autre"));
  frame->m_skin = other;
  frame->m_wndTitleBand.SetSkin(&frame->m_skin);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  qv::testkit::run_until_idle();
  EXPECT_TRUE(InkOf(Band(frame), RGB(9, 99, 199)).found());
  EXPECT_TRUE(InkOf(Band(frame), RGB(199, 99, 9)).found());
  frame->DestroyWindow();
}

}  // namespace
}  // namespace qv::skin::test
