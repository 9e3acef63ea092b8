// The result list on the screen, with the sample skin: background, bullets,
// icons, the selection, the hot frame and the scroll bar strip.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "imaging/TransparentBitmap.h"
#include "resultlist_fixture.h"
#include "scroll/CQVSkinScrollBar.h"
#include "textengine/CQVTextEngine.h"

namespace qv::navcontrols::test {
namespace {

using qv::testkit::run_until_idle;

class ResultDrawTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    // After the prefix: the list reads the installation's registry.
    list = std::make_unique<CQVResultList>();
    list->SetSkin(&Skin());
    bk = Skin().GetColor(32);
  }
  // Pixels of the client rectangle r (list coordinates, unscrolled) that have
  // colour c.
  int Count(const CRect& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(*list, x, y) == c;
    return n;
  }
  std::unique_ptr<CQVResultList> list;
  COLORREF bk = 0;
};

TEST_F(ResultDrawTest, BackgroundAndScrollStripTakeTheSkinColour) {
  list->AddItem("un", 1, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  // The strip at the left, and below the last entry.
  EXPECT_EQ(Pixel(*list, 3, 50), bk);
  EXPECT_EQ(Pixel(*list, 14, 5), bk);
  EXPECT_EQ(Pixel(*list, 100, 90), bk);
  EXPECT_EQ(Pixel(*list, 199, 99), bk);
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_FALSE(list->GetScrollBar()->GetSafeHwnd() && list->GetScrollBar()->IsWindowVisible());
}

// A visible child (the panel's media strip) paints its own area: a paint of
// the list alone leaves it as it stands, and the list's background goes
// round it.
TEST_F(ResultDrawTest, AVisibleChildKeepsItsPixelsWhenTheListPaints) {
  class Green : public CWnd {
   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_ERASEBKGND) return 1;
      if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      CRect r;
      GetClientRect(&r);
      CDC::FromHandle(dc)->FillSolidRect(&r, RGB(0, 200, 0));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
  } child;
  list->AddItem("un", 1, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  ASSERT_TRUE(child.CreateEx(0, nullptr, "strip", WS_CHILD | WS_VISIBLE, 40, 50, 60, 30, list->GetSafeHwnd(), nullptr));
  PaintNow(*list);
  ASSERT_EQ(Pixel(*list, 70, 60), RGB(0, 200, 0));
  list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
  EXPECT_EQ(Pixel(*list, 70, 60), RGB(0, 200, 0));
  EXPECT_EQ(Pixel(*list, 30, 60), bk);
  EXPECT_EQ(Pixel(*list, 110, 85), bk);
  // Hidden, it no longer keeps its area (the windows below repaint first).
  child.ShowWindow(SW_HIDE);
  run_until_idle();
  PaintNow(*list);
  EXPECT_EQ(Pixel(*list, 70, 60), bk);
  child.DestroyWindow();
}

// One-line entries are drawn with an engine the list keeps for them: the
// same pixels, and the same cut flag, as with each entry's own engine.
TEST_F(ResultDrawTest, OneLineEntriesDrawAsWithTheirOwnEngines) {
  list->AddItem("court", 0, 2, -1, nullptr);
  list->AddItem("<B>gras</B> et <I>italique</I>", 0, 1, 3, nullptr);
  list->AddItem("une ligne bien trop longue pour tenir dans la largeur de la liste", 0, 2, -1, nullptr);
  list->AddItem("choisie", 0, 2, -1, nullptr);
  list->AddItem("enveloppe", 1, 2, -1, nullptr);
  CreateList(*list, 200, 120);
  ASSERT_TRUE(list->SetCurSel(3, FALSE));
  PaintNow(*list);
  EXPECT_EQ(list->GetItem(0)->m_pEngine, nullptr);
  std::vector<COLORREF> shared;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) shared.push_back(Pixel(*list, x, y));
  std::vector<BOOL> cut;
  for (int i = 0; i < 4; ++i) cut.push_back(list->GetItem(i)->m_bTruncated);
  EXPECT_TRUE(cut[2]);
  EXPECT_FALSE(cut[0]);

  for (int i = 0; i < list->GetItemCount(); ++i) ASSERT_NE(list->GetItem(i)->GetEngine(), nullptr);
  PaintNow(*list);
  int differ = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) differ += Pixel(*list, x, y) != shared[static_cast<size_t>(y * 200 + x)];
  EXPECT_EQ(differ, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list->GetItem(i)->m_bTruncated, cut[static_cast<size_t>(i)]) << i;
}

// A list that keeps its entries' engines: the same titles added again take
// their engines back, laid out, and draw the same pixels; another text,
// colour or font, or an engine handed out, makes a new one; those not taken
// back go at the next layout.
TEST_F(ResultDrawTest, KeptEnginesComeBackToTheSameEntriesAndDrawAlike) {
  list->KeepEngines(TRUE);
  auto fill = [&] {
    list->AddItem("Articles", 4, 1, -1, nullptr);
    list->AddItem("ligne", 0, 2, -1, nullptr);
    list->AddItem("Atlas", 4, 1, -1, nullptr);
    list->AddItem("Autres cartes", 10, 1, -1, nullptr);
    list->AddItem("Images", 4, 1, -1, nullptr);
  };
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(Pixel(*list, x, y));
    return out;
  };
  fill();
  CreateList(*list, 200, 150);
  PaintNow(*list);
  const std::vector<COLORREF> first = pixels();
  std::vector<CQVTextEngine*> engines;
  for (int i = 0; i < list->GetItemCount(); ++i) engines.push_back(list->GetItem(i)->m_pEngine);
  ASSERT_NE(engines[0], nullptr);

  list->DeleteAllItems();
  fill();
  list->Refresh();
  EXPECT_EQ(list->GetItem(0)->m_pEngine, engines[0]);
  EXPECT_EQ(list->GetItem(3)->m_pEngine, engines[3]);
  EXPECT_EQ(list->GetItem(4)->m_pEngine, engines[4]);
  EXPECT_EQ(pixels(), first);
  // The taken-back entries laid out again after a change draw as new ones.
  list->SetWindowPos(nullptr, 0, 0, 180, 150, SWP_NOMOVE | SWP_NOZORDER);
  list->Refresh();
  list->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  list->Refresh();
  EXPECT_EQ(pixels(), first);

  // Another text, another colour, an engine handed out: not taken back.
  ASSERT_NE(list->GetItem(2)->GetEngine(), nullptr);
  list->DeleteAllItems();
  // Kept: the three titles whose engines were never handed out.
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 3);
  list->m_crHeaderText = RGB(200, 0, 0);
  list->AddItem("Articles", 4, 1, -1, nullptr);
  list->m_crHeaderText = Skin().GetColor(SKIN_TEXT_TITLE_CONTROL_COLOR);
  list->AddItem("Atlas", 4, 1, -1, nullptr);
  list->AddItem("Chronologie", 4, 1, -1, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItem(i)->m_pEngine, nullptr) << i;
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 3);
  // Not taken back: gone with the next layout.
  list->Refresh();
  list->DeleteAllItems();
  list->KeepEngines(FALSE);
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
}

// Entries of one title each take back an engine of their own: a refill of
// many equal titles lays nothing out again, makes no engine and draws alike.
TEST_F(ResultDrawTest, EqualTitlesEachTakeBackAnEngine) {
  list->KeepEngines(TRUE);
  auto fill = [&] {
    for (int g = 0; g < 3; ++g) {
      list->AddItem("Articles", 4, 1, -1, nullptr);
      list->AddItem("c\x9Cur", 1, 2, -1, nullptr);
      list->AddItem("c\x9Cur", 2, 2, -1, nullptr);
    }
  };
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(Pixel(*list, x, y));
    return out;
  };
  fill();
  CreateList(*list, 200, 200);
  PaintNow(*list);
  const std::vector<COLORREF> first = pixels();
  std::set<CQVTextEngine*> engines;
  for (int i = 0; i < list->GetItemCount(); ++i) engines.insert(list->GetItem(i)->m_pEngine);
  ASSERT_EQ(engines.size(), 9u);
  ASSERT_EQ(engines.count(nullptr), 0u);
  const int living = CQVTextEngine::GetLivingCount();

  list->DeleteAllItems();
  fill();
  std::set<CQVTextEngine*> again;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    CQVTextEngine* engine = list->GetItem(i)->m_pEngine;
    EXPECT_EQ(engines.count(engine), 1u) << i;
    // Taken back by an entry of the same kind: it draws the same markup.
    EXPECT_EQ(engine ? CString(engine->GetText()) : CString(), [&] {
      CString text;
      list->GetItem(i)->GetPlainText(text);
      return text;
    }()) << i;
    again.insert(engine);
  }
  EXPECT_EQ(again.size(), 9u);
  list->Refresh();
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), living);
  EXPECT_EQ(pixels(), first);
  list->DeleteAllItems();
  list->KeepEngines(FALSE);
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
}

// One-line entries drawn by the list's line engine keep their measures: a
// refill draws the same pixels and cut flags without measuring again, and
// an entry in another font is measured in its own font (as a fresh list
// draws it).
TEST_F(ResultDrawTest, LinesDrawnAgainWithTheirKeptMeasuresDrawAlike) {
  LOGFONT big{};
  big.lfHeight = -18;
  big.lfWeight = 700;
  std::strcpy(big.lfFaceName, "News Gothic MT");
  auto fill = [&big](CQVResultList& l, bool bigLine) {
    l.AddItem("Articles", 4, 1, -1, nullptr);
    l.AddItem("ligne", 0, 2, -1, nullptr);
    l.AddItem("une ligne bien plus longue que la liste n'est large", 0, 2, -1, nullptr);
    l.AddItem("<B>gras</B> et &alpha;", 0, 2, -1, nullptr);
    if (bigLine) l.GetItem(1)->SetFont(big);
  };
  auto pixels = [](CQVResultList& l) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(Pixel(l, x, y));
    return out;
  };
  auto cuts = [](CQVResultList& l) {
    std::vector<BOOL> out;
    for (int i = 1; i < l.GetItemCount(); ++i) out.push_back(l.GetItem(i)->m_bTruncated);
    return out;
  };
  fill(*list, false);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  const std::vector<COLORREF> first = pixels(*list);
  EXPECT_EQ(cuts(*list), std::vector<BOOL>({FALSE, TRUE, FALSE}));
  list->DeleteAllItems();
  fill(*list, false);
  list->Refresh();
  EXPECT_EQ(pixels(*list), first);
  EXPECT_EQ(cuts(*list), std::vector<BOOL>({FALSE, TRUE, FALSE}));

  list->DeleteAllItems();
  fill(*list, true);
  list->Refresh();
  const std::vector<COLORREF> bigger = pixels(*list);
  EXPECT_NE(bigger, first);
  const std::vector<BOOL> biggerCuts = cuts(*list);
  list.reset();
  auto fresh = std::make_unique<CQVResultList>();
  fresh->SetSkin(&Skin());
  fill(*fresh, true);
  CreateList(*fresh, 200, 100);
  PaintNow(*fresh);
  EXPECT_EQ(pixels(*fresh), bigger);
  EXPECT_EQ(cuts(*fresh), biggerCuts);
}

// Below the last entry of a list that does not scroll, every row is the
// background, also where the paint before left text in the kept buffer;
// a list that scrolls draws to its bottom.
TEST_F(ResultDrawTest, RowsBelowTheLastEntryAreTheBackground) {
  for (int i = 0; i < 40; ++i) list->AddItem("une ligne qui remplit le tampon", 0, 2, -1, nullptr);
  CreateList(*list, 200, 150);
  PaintNow(*list);
  EXPECT_LT(Count(CRect(20, 100, 180, 150), bk), 160 * 50);
  list->DeleteAllItems();
  list->AddItem("seule", 0, 2, -1, nullptr);
  list->Refresh();
  const int lines = list->GetItem(0)->GetRect().bottom;
  ASSERT_LT(lines, 40);
  EXPECT_LT(Count(CRect(20, 0, 180, lines), bk), 160 * lines);
  EXPECT_EQ(Count(CRect(0, lines, 200, 150), bk), 200 * (150 - lines));
}

TEST_F(ResultDrawTest, BulletSquareInTextColourUnlessIconOrKindAbove1) {
  list->AddItem("puce", 1, 2, -1, nullptr);   // bullet inset 2 + 4 = 6
  list->AddItem("puce", 0, 1, -1, nullptr);   // bullet inset 5
  list->AddItem("rien", 2, 2, -1, nullptr);   // no bullet
  list->AddItem("icône", 0, 2, 3, nullptr);  // icon 3 of the strip
  ASSERT_NE(list->m_pImageList, nullptr) << std::string(list->m_strGuiPath);
  EXPECT_EQ(list->m_pImageList->GetImageCount(), 16);
  CreateList(*list, 200, 200);
  PaintNow(*list);
  const COLORREF text = Skin().GetColor(28);
  const auto box = [&](int i) {
    const CQVResultItem* item = list->GetItem(i);
    CRect r = item->m_rcIcon;
    r.OffsetRect(item->m_ptPos);
    return r;
  };
  CRect bullet = box(0);
  bullet.DeflateRect(6, 6);
  EXPECT_EQ(Count(bullet, text), bullet.Width() * bullet.Height());
  EXPECT_EQ(Count(box(0), text), bullet.Width() * bullet.Height()) << "nothing else in the box is text-coloured";
  bullet = box(1);
  bullet.DeflateRect(5, 5);
  EXPECT_EQ(Count(bullet, text), 36);
  // Kind 2: no bullet, the text starts 2 pixels in.
  const CRect two = list->GetItem(2)->GetRect();
  EXPECT_EQ(Count(CRect(two.left, two.top, two.left + 2, two.bottom), bk), 2 * two.Height());
  EXPECT_EQ(Count(CRect(two.left + 8, two.top + 6, two.left + 12, two.top + 10), text), 0);
  // The icon: drawn with magenta transparent, and no bullet square.
  const CRect icon = box(3);
  EXPECT_EQ(Count(icon, kMagenta), 0);
  CRect centre = icon;
  centre.DeflateRect(6, 6);
  const int outside = icon.Width() * icon.Height() - centre.Width() * centre.Height();
  EXPECT_LT(Count(icon, bk) - Count(centre, bk), outside) << "picture pixels around the centre: not a bullet";
}

TEST_F(ResultDrawTest, IconIndexOutsideTheStripDrawsTheBullet) {
  list->AddItem("mauvais", 0, 2, 500, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  CRect bullet = list->GetItem(0)->m_rcIcon;
  bullet.OffsetRect(list->GetItem(0)->m_ptPos);
  bullet.DeflateRect(6, 6);
  EXPECT_EQ(Count(bullet, Skin().GetColor(28)), 16);
}

TEST_F(ResultDrawTest, SelectionFillsTheEntryAndHotEntryIsFramed) {
  for (int i = 0; i < 3; ++i) list->AddItem("entrée", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  const COLORREF selBk = Skin().GetColor(33);
  ASSERT_TRUE(list->SetCurSel(1, FALSE));
  run_until_idle();
  const CRect sel = list->GetItem(1)->GetRect();
  // The right part of the entry carries no text.
  EXPECT_EQ(Count(CRect(sel.right - 40, sel.top, sel.right, sel.bottom), selBk), 40 * 17);
  EXPECT_EQ(Pixel(*list, sel.right - 5, sel.top - 1), bk) << "entry above untouched";
  // Selected bullet in the selected text colour.
  CRect bullet(sel.left + 8, sel.top + 6, sel.left + 12, sel.top + 10);
  EXPECT_EQ(Count(bullet, Skin().GetColor(29)), 16);
  // Hover on entry 2: one-pixel frame in the selection colour.
  const CRect hot = list->GetItem(2)->GetRect();
  list->HotTrackItem(hot.left + 50, hot.top + 5, FALSE);
  run_until_idle();
  EXPECT_EQ(list->GetHotItem(), 2);
  EXPECT_EQ(Pixel(*list, hot.right - 1, hot.top + 8), selBk);
  EXPECT_EQ(Pixel(*list, hot.right - 2, hot.top + 8), bk);
  EXPECT_EQ(Pixel(*list, hot.left + 100, hot.top), selBk);
  EXPECT_EQ(Pixel(*list, hot.left + 100, hot.bottom - 1), selBk);
}

TEST_F(ResultDrawTest, OverflowShowsTheSkinnedBarAtTheLeft) {
  for (int i = 0; i < 20; ++i) list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  CQVSkinScrollBar* bar = list->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(bar->IsWindowVisible());
  CRect r;
  bar->GetWindowRect(&r);
  list->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(0, 0, 15, 100));
  EXPECT_EQ(bar->GetDlgCtrlID(), 56000);
  EXPECT_EQ(list->GetContentHeight(), 20 * 17);
  EXPECT_EQ(bar->GetMaximum(), 20 * 17 - 100);
  EXPECT_EQ(bar->GetLineSize(), 15);
  // The bar paints itself: the strip is not the list's background.
  EXPECT_LT(Count(CRect(0, 20, 15, 80), bk), 15 * 60);
  // Scrolled by the bar: the entries move up.
  bar->ScrollTo(34);
  run_until_idle();
  EXPECT_EQ(list->GetScrollOffset(), 34);
  list->HotTrackItem(100, 1, FALSE);
  EXPECT_EQ(list->GetHotItem(), 2);
  // Fewer entries again: the bar hides and the offset returns to 0.
  while (list->GetItemCount() > 2) {
    list->DeleteItem(list->GetItemCount() - 1);
    run_until_idle();
  }
  run_until_idle();
  EXPECT_EQ(list->GetScrollOffset(), 0);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_EQ(Pixel(*list, 5, 50), bk);
}

TEST_F(ResultDrawTest, ResizingWhileScrolledRescalesTheOffset) {
  for (int i = 0; i < 40; ++i) list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  list->GetScrollBar()->ScrollTo(100);
  run_until_idle();
  ASSERT_EQ(list->GetScrollOffset(), 100);
  list->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  run_until_idle();
  PaintNow(*list);
  EXPECT_EQ(list->GetScrollOffset(), 150);
  EXPECT_EQ(list->GetScrollBar()->GetPos(), 150);
}

}  // namespace
}  // namespace qv::navcontrols::test
