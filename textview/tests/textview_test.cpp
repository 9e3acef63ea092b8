// The article text view: its areas, the double-buffered paint with the
// sample skin and highlights, layout on a window without height, the scroll
// column and its bar's range, and line scrolling driven by the bar.

#include <memory>

#include "mfc/CDC.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "textview_fixture.h"

namespace qv::textview::test {
namespace {

using namespace qv::testkit;

constexpr COLORREF kSkinText = RGB(22, 30, 48);     // colour 28 of the sample skin
constexpr COLORREF kSkinBack = RGB(242, 245, 250);  // colour 32

class ViewTest : public TextViewTest {};

struct AreaCase {
  BOOL scrollColumn;
  int cx, cy;
  CRect header, scroll, footer, text;
};

TEST_F(ViewTest, FiveAreasFollowTheClientRectangleAndTheScrollColumnFlag) {
  const AreaCase cases[] = {
      {TRUE, 300, 200, {0, 0, 300, 0}, {0, 0, 30, 200}, {30, 200, 300, 200}, {30, 0, 300, 200}},
      {FALSE, 300, 200, {0, 0, 300, 0}, {0, 0, 0, 200}, {0, 200, 300, 200}, {0, 0, 300, 200}},
      {TRUE, 120, 50, {0, 0, 120, 0}, {0, 0, 30, 50}, {30, 50, 120, 50}, {30, 0, 120, 50}},
  };
  for (const AreaCase& c : cases) {
    CQVTextView view;
    view.m_bScrollColumn = c.scrollColumn;
    CreateView(view, &m_parent, 0, 0, c.cx, c.cy);
    EXPECT_FALSE(view.m_bLayoutPending);
    EXPECT_EQ(view.m_rcWhole, CRect(0, 0, c.cx, c.cy));
    EXPECT_EQ(view.m_rcHeader, c.header);
    EXPECT_EQ(view.m_rcScroll, c.scroll);
    EXPECT_EQ(view.m_rcFooter, c.footer);
    EXPECT_EQ(view.m_rcText, c.text);
    int l = 0, t = 0, r = 0, b = 0;
    view.GetRect(&l, &t, &r, &b);
    EXPECT_EQ(CRect(l, t, r, b), CRect(c.text.left, c.text.top, c.text.right - 1, c.text.bottom));
  }
}

TEST_F(ViewTest, ConstructionReadsTheEngineKeyAndSetsDefaults) {
  CQVTextView view;
  EXPECT_EQ(view.m_strKey, CString("SOFTWARE\\Brevanix\\Vorna"));
  EXPECT_EQ(view.m_strDataFolder, CString("C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\"));
  EXPECT_EQ(view.m_strGuiFolder, CString("C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\"));
  EXPECT_TRUE(view.m_bScrollByLine);
  EXPECT_EQ(view.m_crSelText, 0xFFFFFFu);
  EXPECT_EQ(view.m_crSelBack, 0x023CA000u);
  EXPECT_NE(view.GetScrollBar(), nullptr);
  LOGFONT lf{};
  ASSERT_TRUE(view.GetViewFont()->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "News Gothic MT");
  EXPECT_EQ(lf.lfPitchAndFamily, 0x12);

  // A key without the values keeps the built-in folders.
  CQVTextView other(CString("SOFTWARE\\Brevanix\\Nothing"));
  EXPECT_EQ(other.m_strDataFolder, CString(QV_DEFAULT_DATA_PATH));
  EXPECT_EQ(other.m_strGuiFolder, CString(QV_DEFAULT_GUI_PATH));
}

TEST_F(ViewTest, WindowWithoutHeightKeepsItsLayoutPending) {
  CQVTextView view;
  view.SetText(Markup(Lines(5)));
  CreateView(view, &m_parent, 0, 0, 300, 0);
  // A paint with no height at all: nothing laid out, nothing divided.
  CDC* screen = m_parent.GetDC();
  view.Draw(screen, 0, 0, 300, 0);
  m_parent.ReleaseDC(screen);
  EXPECT_TRUE(view.m_bLayoutPending);
  EXPECT_EQ(view.m_nPageCount, 0);
  EXPECT_EQ(view.m_arrLineRects.GetSize(), 0);

  // Once it has a height, the next paint lays the text out.
  view.MoveWindow(0, 0, 300, 200);
  run_until_idle();
  EXPECT_FALSE(view.m_bLayoutPending);
  EXPECT_EQ(view.m_arrLineRects.GetSize(), 5);
  EXPECT_EQ(view.m_nPageCount, 1);
}

TEST_F(ViewTest, ShortTextHasNoScrollBarAndAPaintedColumn) {
  CQVTextView view;
  view.SetSkin(SampleSkin());
  view.SetText(Markup("Un texte court."));
  CreateView(view, &m_parent, 0, 0, 300, 200);
  EXPECT_TRUE(view.m_bTextFits);
  EXPECT_EQ(view.GetScrollBar()->GetSafeHwnd(), nullptr);
  EXPECT_EQ(view.m_nPageCount, 1);
  for (int x : {0, 14, 15, 29}) EXPECT_EQ(At(view, x, 100), kSkinBack) << x;
  EXPECT_EQ(At(view, 150, 150), kSkinBack);
  // The text itself, in the skin's text colour: "Un texte court." is three words.
  const int h = LineHeight(view);
  ASSERT_GT(h, 0);
  EXPECT_GE(RunsOf(view, kSkinText, h / 2, 30, 300), 13);
  // The background is never erased separately.
  EXPECT_EQ(view.SendMessage(WM_ERASEBKGND, 0, 0), TRUE);
}

TEST_F(ViewTest, ArticleOfTheCorpusPaintsWithSkinAndHighlight) {
  CQVTextView view;
  view.SetSkin(SampleSkin());
  view.SetText(Markup(Corpus("sang.txt")));
  CreateView(view, &m_parent, 0, 0, 360, 280);
  ASSERT_GT(view.m_arrLineRects.GetSize(), 1);
  // Something of the article is drawn in the text colour, nothing over the column.
  int textPixels = 0;
  for (int y = 0; y < 280; y += 2)
    for (int x = 0; x < 360; x += 2) {
      COLORREF c = At(view, x, y);
      if (x < 15 && !view.GetScrollBar()->GetSafeHwnd()) {
        EXPECT_EQ(c, kSkinBack) << x << "," << y;
      }
      if (c == kSkinText) ++textPixels;
    }
  EXPECT_GT(textPixels, 50);

  // A highlight over the first characters of the second line paints under the text.
  const RECT line = *static_cast<const RECT*>(view.m_arrLineRects[1]);
  const int start = static_cast<int>(view.m_arrLineStart[1]);
  view.SetSelectionStart(start);
  view.SetSelectionEnd(start + 4);
  constexpr COLORREF kLight = RGB(255, 240, 0);
  EXPECT_EQ(view.AddHighlight(kLight), 0);
  run_until_idle();
  int lit = 0;
  for (int x = 30; x < 200; ++x)
    if (At(view, x, line.bottom - 1) == kLight) ++lit;
  EXPECT_GT(lit, 0) << "the highlight's last row";
  // Lines without highlight keep the background there.
  const RECT first = *static_cast<const RECT*>(view.m_arrLineRects[0]);
  for (int x = 30; x < 200; ++x) EXPECT_NE(At(view, x, first.top), kLight);
}

TEST_F(ViewTest, BackgroundPictureIsTiledOverTheWholeView) {
  // A 10 x 10 picture: red left half, blue right half.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP tile = CreateCompatibleBitmap(screen, 10, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, tile);
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
  RECT left{0, 0, 5, 10}, right{5, 0, 10, 10};
  FillRect(mem, &left, red);
  FillRect(mem, &right, blue);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(red);
  DeleteObject(blue);

  CQVTextView view;
  view.m_hBkPicture = tile;  // the view owns it from now on
  CreateView(view, &m_parent, 0, 0, 200, 100);
  BITMAP bm{};
  ASSERT_TRUE(GetObject(view.m_hBkPicture, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 200);
  EXPECT_EQ(bm.bmHeight, 100);
  for (int x : {0, 4, 5, 9, 33, 37, 150, 196}) {
    const COLORREF want = x % 10 < 5 ? RGB(200, 0, 0) : RGB(0, 0, 200);
    EXPECT_EQ(At(view, x, 55), want) << x;
  }
}

TEST_F(ViewTest, SkinGivesColoursToTheViewAndItsScrollBar) {
  CQVTextView view;
  view.SetSkin(nullptr);  // ignored
  EXPECT_EQ(view.m_pSkin, nullptr);
  view.SetSkin(SampleSkin());
  EXPECT_EQ(view.m_pSkin, SampleSkin());
  EXPECT_EQ(view.GetScrollBar()->GetSkin(), SampleSkin());
  EXPECT_EQ(view.m_crTextColor, kSkinText);
  EXPECT_EQ(view.m_crText, kSkinText);
  EXPECT_EQ(view.m_crSelText, RGB(255, 255, 255));
  EXPECT_EQ(view.m_crSelBack, RGB(56, 98, 160));
  LOGBRUSH lb{};
  ASSERT_TRUE(view.GetBkBrush()->GetLogBrush(&lb));
  EXPECT_EQ(lb.lbColor, kSkinBack);

  view.SetBkColor(RGB(1, 2, 3));
  ASSERT_TRUE(view.GetBkBrush()->GetLogBrush(&lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  view.SetTextColor(RGB(9, 8, 7));
  EXPECT_EQ(view.m_crText, RGB(9, 8, 7));
}

// A text of 25 equal lines in a view 10 lines high (2.5 window heights).
class ScrollTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    CQVTextView probe;
    probe.SetText(Markup(Lines(1)));
    CreateView(probe, &m_parent, 0, 0, 300, 100);
    h = LineHeight(probe);
    ASSERT_GT(h, 0);
    probe.DestroyWindow();
    view = std::make_unique<CQVTextView>();
    view->SetSkin(SampleSkin());
    view->SetText(Markup(Lines(25)));
    CreateView(*view, &m_parent, 0, 0, 300, 10 * h);
  }
  void TearDown() override {
    view.reset();
    ViewTest::TearDown();
  }
  // The engine's scroll offset of the text.
  int Offset() const { return view->m_nScrollY; }

  int h = 0;
  std::unique_ptr<CQVTextView> view;
};

TEST_F(ScrollTest, LongTextCountsPagesTenthsAndLines) {
  EXPECT_FALSE(view->m_bTextFits);
  EXPECT_EQ(view->m_nPageCount, 3);
  EXPECT_EQ(view->m_nTotalTenths, 25 * h / 10);
  EXPECT_EQ(view->m_nVisibleTenths, 10 * h / 10);
  // The bar counts lines: 25 in all, 10 visible.
  EXPECT_EQ(view->GetScrollTotal(), 25);
  EXPECT_EQ(view->GetScrollPage(), 10);
  CQVSkinScrollBar* bar = view->GetScrollBar();
  ASSERT_NE(bar->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(bar->IsWindowVisible());
  int page = 0, total = 0;
  bar->GetRange(&page, &total);
  EXPECT_EQ(page, 10);
  EXPECT_EQ(total, 25);
  EXPECT_EQ(bar->GetMaximum(), 15);
  CRect barRect;
  bar->GetWindowRect(&barRect);
  view->ScreenToClient(&barRect);
  EXPECT_EQ(barRect, CRect(0, 0, 15, 10 * h));
  EXPECT_EQ(bar->GetDlgCtrlID(), 56000);
}

TEST_F(ScrollTest, LastPositionShowsTheEndWithoutBlankSpace) {
  CQVSkinScrollBar* bar = view->GetScrollBar();
  // Tenths of the text height would let the bar go 25h/10 - h positions,
  // each a line: past the end for lines taller than 10 pixels.
  bar->ChangePos(bar->GetMaximum());
  run_until_idle();
  EXPECT_EQ(view->m_nScrollPos, 15);
  EXPECT_EQ(view->m_nTopLine, 15);
  EXPECT_EQ(Offset(), 15 * h);
  // The last line ends exactly at the bottom of the text area.
  const RECT last = *static_cast<const RECT*>(view->m_arrLineRects[24]);
  EXPECT_EQ(last.bottom - Offset(), view->m_rcText.bottom);
  // And the engine cannot go further: bar and text stay in step.
  bar->ChangePos(bar->GetMaximum() + 5);
  run_until_idle();
  EXPECT_EQ(view->m_nScrollPos, 15);
  EXPECT_EQ(Offset(), 15 * h);
  // The top line shown is line 16 (16 letters).
  EXPECT_EQ(RunsOf(*view, kSkinText, h / 2, 30, 300), 16);

  bar->ChangePos(0);
  run_until_idle();
  EXPECT_EQ(view->m_nScrollPos, 0);
  EXPECT_EQ(Offset(), 0);
  EXPECT_EQ(RunsOf(*view, kSkinText, h / 2, 30, 300), 1);
}

TEST_F(ScrollTest, ArrowOfTheBarScrollsOneLine) {
  CQVSkinScrollBar* bar = view->GetScrollBar();
  CRect rc;
  bar->GetClientRect(&rc);
  POINT down = client_point(bar->m_hWnd, 7, rc.bottom - 7);
  move_to(down.x, down.y);
  press();
  release();
  run_until_idle();
  EXPECT_EQ(bar->GetPos(), 1);
  EXPECT_EQ(view->m_nScrollPos, 1);
  EXPECT_EQ(Offset(), h);
  EXPECT_EQ(RunsOf(*view, kSkinText, h / 2, 30, 300), 2);

  POINT up = client_point(bar->m_hWnd, 7, 7);
  advance(1000);
  move_to(up.x, up.y);
  press();
  release();
  run_until_idle();
  EXPECT_EQ(view->m_nScrollPos, 0);
  EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollTest, TrackClickScrollsAPageOfLines) {
  CQVSkinScrollBar* bar = view->GetScrollBar();
  CRect rc;
  bar->GetClientRect(&rc);
  POINT track = client_point(bar->m_hWnd, 7, rc.bottom - 20);
  move_to(track.x, track.y);
  press();
  release();
  run_until_idle();
  EXPECT_EQ(bar->GetPos(), 10);
  EXPECT_EQ(view->m_nScrollPos, 10);
  EXPECT_EQ(Offset(), 10 * h);
}

TEST_F(ScrollTest, TextAFewPixelsTallerThanTheAreaStillScrolls) {
  // 11 lines in an area 6 pixels shorter: the same count of tenths, but the
  // last line's bottom is hidden without a bar.
  CQVTextView shorter;
  shorter.SetText(Markup(Lines(11)));
  CreateView(shorter, &m_parent, 0, 0, 300, 11 * h - 6);
  ASSERT_EQ(shorter.m_nTotalTenths, shorter.m_nVisibleTenths);
  EXPECT_FALSE(shorter.m_bTextFits);
  ASSERT_NE(shorter.GetScrollBar()->GetSafeHwnd(), nullptr);
  EXPECT_EQ(shorter.GetScrollBar()->GetMaximum(), 1);
  shorter.GetScrollBar()->ChangePos(1);
  run_until_idle();
  EXPECT_EQ(shorter.m_nScrollY, h);
}

TEST_F(ScrollTest, LineScrollingStepsOneLineAtATime) {
  EXPECT_FALSE(view->ScrollUpTo(0));
  EXPECT_TRUE(view->ScrollDownTo(3));
  EXPECT_EQ(view->m_nScrollPos, 3);
  EXPECT_EQ(Offset(), 3 * h);
  EXPECT_FALSE(view->ScrollDownTo(3));
  EXPECT_FALSE(view->ScrollDownTo(2));
  EXPECT_TRUE(view->ScrollUpTo(1));
  EXPECT_EQ(view->m_nScrollPos, 1);
  EXPECT_EQ(Offset(), h);
  view->PageDownTo(4);
  EXPECT_EQ(Offset(), 4 * h);
  view->PageUpTo(0);
  EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollTest, ResizeLaysOutAgainFromTheTop) {
  view->GetScrollBar()->ChangePos(5);
  run_until_idle();
  ASSERT_EQ(view->m_nScrollPos, 5);
  view->MoveWindow(0, 0, 300, 30 * h);
  EXPECT_TRUE(view->m_bLayoutPending);
  EXPECT_TRUE(view->m_rcText.IsRectEmpty());
  EXPECT_EQ(view->m_nPageCount, 0);
  run_until_idle();
  EXPECT_FALSE(view->m_bLayoutPending);
  EXPECT_EQ(view->m_nScrollPos, 0);
  EXPECT_EQ(Offset(), 0);
  EXPECT_TRUE(view->m_bTextFits);
  EXPECT_EQ(view->m_nPageCount, 1);
  EXPECT_FALSE(view->GetScrollBar()->IsWindowVisible());
  EXPECT_EQ(At(*view, 5, 5), kSkinBack);
}

TEST_F(ViewTest, WithoutScrollColumnTheBarIsHidden) {
  CQVTextView view;
  view.m_bScrollColumn = FALSE;
  view.SetText(Markup(Lines(40)));
  CreateView(view, &m_parent, 0, 0, 300, 100);
  EXPECT_FALSE(view.m_bTextFits);
  ASSERT_NE(view.GetScrollBar()->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(view.GetScrollBar()->IsWindowVisible());
  // It still drives the text.
  view.GetScrollBar()->ChangePos(2);
  run_until_idle();
  EXPECT_EQ(view.m_nScrollPos, 2);
}

}  // namespace
}  // namespace qv::textview::test
