// The outline on the screen with the sample skin and the fixed-metric test
// face: what it draws, the choices it notifies, the keys, the wheel, the
// markup export and printing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcontrols/CQVOutline.h"
#include "resultlist_fixture.h"
#include "scroll/CQVSkinScrollBar.h"
#include "textengine/CQVTextEngine.h"

namespace qv::navcontrols::test {
namespace {

using namespace qv::testkit;

const char kOcean[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\skins\\Océan";

// A document of set 0: title, separator, spacer, headings of levels 1 to 4,
// spacer, box.
const char kArticle[] =
    "<TITRE-ARTICLE ID=\"t1\"><B>Cœur</B></TITRE-ARTICLE><BR><DEFINITION><I>Organe</I></DEFINITION><BR>"
    "<CONTRIBUTION ID=\"c1\"><TITRE>Anatomie</TITRE>Quatre cavités."
    "<SOUS-CONTRIBUTION ID=\"s1\"><TITRE><B>Cavités</B></TITRE>Oreillettes.</SOUS-CONTRIBUTION>"
    "<SECTION ID=\"x1\"><TITRE>Valves</TITRE></SECTION><SOUS-SECTION ID=\"y1\"><TITRE>Mitrale</TITRE>"
    "</SOUS-SECTION><ENCADRE ID=\"e1\"><TITRE><I>À savoir</I></TITRE></ENCADRE></CONTRIBUTION>";
enum { kTitle, kRuleEntry, kSpacer1, kLevel1, kLevel2, kLevel3, kLevel4, kSpacer2, kBox, kEntries };

// The outline's owner: records the chosen indexes and the keys passed on.
class OutlineOwner : public CWnd {
 public:
  std::vector<int> chosen;
  std::vector<UINT> keys;
  std::vector<NMHDR> headers;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY && lParam) {
      const NMHDR hdr = *reinterpret_cast<const NMHDR*>(lParam);
      EXPECT_EQ(wParam, hdr.idFrom);
      headers.push_back(hdr);
      chosen.push_back(static_cast<int>(hdr.code));
      return 0;
    }
    if (message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class OutlineControlTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    // The owner takes the result lists' parent's place.
    m_parent.ShowWindow(SW_HIDE);
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                 m_frame.GetSafeHwnd(), nullptr));
    run_until_idle();
    outline = std::make_unique<CQVOutline>();
    bk = Skin().GetColor(32);
    text = Skin().GetColor(28);
    selBk = Skin().GetColor(33);
  }
  void TearDown() override {
    outline.reset();
    if (m_owner.GetSafeHwnd()) m_owner.DestroyWindow();
    ResultListTest::TearDown();
  }
  // Builds from markup, creates the window as the panel does, skins and
  // shows it, and paints.
  void Show(const char* markup, int w = 240, int h = 260) {
    outline->SelectTagSet(markup);
    outline->BuildOutline(markup);
    ASSERT_TRUE(outline->Create(nullptr, "Plan", WS_CHILD, CRect(10, 10, 10 + w, 10 + h), &m_owner,
                                CQVOutline::kControlId));
    outline->SetSkin(&Skin());
    outline->ShowWindow(SW_SHOW);
    Paint();
  }
  void Paint() {
    outline->Invalidate();
    outline->UpdateWindow();
    run_until_idle();
  }
  COLORREF At(int x, int y) const { return client_pixel(outline->GetSafeHwnd(), x, y); }
  // Screen point of a client point of the outline.
  POINT Screen(int x, int y) const { return client_point(outline->GetSafeHwnd(), x, y); }
  // The middle of entry i as shown, on the screen.
  POINT Middle(int i) const {
    const CRect r = outline->GetItem(i)->GetRect();
    return Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2 - outline->GetScrollOffset());
  }
  // A point of entry i's bullet box (entry coordinates), as shown on the screen.
  COLORREF Bullet(int i, int x, int y) const {
    const CRect r = outline->GetItem(i)->GetRect();
    return At(r.left + x, r.top + y - outline->GetScrollOffset());
  }
  int Count(const CRect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }

  OutlineOwner m_owner;
  std::unique_ptr<CQVOutline> outline;
  COLORREF bk = 0, text = 0, selBk = 0;
};

TEST_F(OutlineControlTest, TwoEntriesDrawNothingButTheBackground) {
  Show("<TITRE-ARTICLE ID=\"t\">Titre seul</TITRE-ARTICLE><DEFINITION>Sans plan</DEFINITION>");
  ASSERT_EQ(outline->GetItemCount(), 2);
  const CRect all(0, 0, 240, 260);
  EXPECT_EQ(Count(all, bk), all.Width() * all.Height());
  // A third entry and the whole outline shows.
  outline->AddItem("Suite", 3, 2, "s");
  Paint();
  EXPECT_LT(Count(CRect(0, 0, 240, 60), bk), 240 * 60);
  EXPECT_EQ(Bullet(0, 8, 7), text) << "the title's page bullet";
}

TEST_F(OutlineControlTest, EntriesMakeTheirEnginesWhenFirstMeasured) {
  outline->SelectTagSet(kArticle);
  outline->BuildOutline(kArticle);
  outline->InsertItem("Avant tout", 4, 2, "z", -5);  // clamped to the start
  outline->InsertItem("<B>Après tout</B>", 1, 2, "y", 99);
  ASSERT_EQ(outline->GetItemCount(), kEntries + 2);
  EXPECT_EQ(std::string(outline->GetItem(0)->GetAnchor()), "z");
  CString last;
  outline->GetItem(kEntries + 1)->GetMarkup(last);
  EXPECT_EQ(std::string(last), "<STRONG>Après tout</STRONG>");
  for (int i = 0; i < outline->GetItemCount(); ++i) EXPECT_EQ(outline->GetItem(i)->m_pEngine, nullptr) << i;
  ASSERT_TRUE(outline->Create(nullptr, "Plan", WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 400), &m_owner,
                              CQVOutline::kControlId));
  outline->SetSkin(&Skin());
  Paint();
  for (int i = 0; i < outline->GetItemCount(); ++i) {
    CQVOutlineItem* item = outline->GetItem(i);
    ASSERT_NE(item->m_pEngine, nullptr) << i;
    CString markup;
    item->GetMarkup(markup);
    EXPECT_EQ(std::string(item->m_pEngine->GetText()), std::string(markup)) << i;
  }
}

TEST_F(OutlineControlTest, BulletsAndBandsOfEachKind) {
  Show(kArticle);
  ASSERT_EQ(outline->GetItemCount(), kEntries);
  // Every entry starts right of the 15-pixel scroll strip, stacked without gaps.
  int bottom = 0;
  for (int i = 0; i < kEntries; ++i) {
    const CRect r = outline->GetItem(i)->GetRect();
    EXPECT_EQ(r.left, 15) << i;
    EXPECT_EQ(r.top, bottom) << i;
    bottom = r.bottom;
  }
    EXPECT_EQ(Count(CRect(0, 0, 15, 260), bk), 15 * 260) << "the scroll strip";
  // Page (kind 0): a 10 x 10 frame from (5, 4) with three lines inside.
  const CRect page(5, 4, 15, 14);
  EXPECT_EQ(Bullet(kTitle, page.left, page.top), text);
  EXPECT_EQ(Bullet(kTitle, page.right - 1, page.bottom - 1), text);
  EXPECT_EQ(Bullet(kTitle, page.left - 1, page.top), bk);
  for (int k : {3, 6, 9}) EXPECT_EQ(Bullet(kTitle, page.left + 3, page.top + k), text) << k;
  for (int k : {3, 6}) EXPECT_EQ(Bullet(kTitle, page.left + 2, page.top + k), bk) << k;  // 9 is the frame's bottom
  EXPECT_EQ(Bullet(kTitle, page.left + 3, page.top + 4), bk);
  // Filled square (kind 2): 10 x 10 from (5, 3).
  int square = 0;
  for (int y = 3; y < 13; ++y)
    for (int x = 5; x < 15; ++x) square += Bullet(kLevel2, x, y) == text;
  EXPECT_EQ(square, 100);
  EXPECT_EQ(Bullet(kLevel2, 4, 8), bk);
  EXPECT_EQ(Bullet(kLevel2, 15, 8), bk);
  // Discs (kinds 3 and 4) inside (5, 5, 11, 11): filled, and hollow.
  EXPECT_EQ(Bullet(kLevel3, 8, 8), text);
  EXPECT_EQ(Bullet(kLevel4, 8, 5), text);
  EXPECT_EQ(Bullet(kLevel4, 8, 8), bk);
  // Level 1: no bullet, its band in the background colour; separators draw no bullet.
  EXPECT_EQ(Count(CRect(15, outline->GetItem(kLevel1)->GetRect().top, 33, outline->GetItem(kLevel1)->GetRect().bottom),
                  bk),
            18 * outline->GetItem(kLevel1)->GetRect().Height());
}

TEST_F(OutlineControlTest, ClicksOnTheTitleOrASeparatorSendNothing) {
  Show(kArticle);
  struct ClickCase {
    int entry;
    int current;   // m_nCurSel afterwards
    int selected;  // the entry marked selected, -1 none
    bool notified;
  };
  const ClickCase cases[] = {
      {kTitle, kTitle, kTitle, false},           {kRuleEntry, kRuleEntry, -1, false},
      {kLevel2, kLevel2, kLevel2, true},         {kSpacer1, kSpacer1, -1, false},
      {kLevel1, kLevel1, kLevel1, true},         {kBox, kBox, kBox, true},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.entry);
    m_owner.chosen.clear();
    const POINT p = Middle(c.entry);
    click(p.x, p.y);
    EXPECT_EQ(outline->GetCurSel(), c.current);
    for (int i = 0; i < kEntries; ++i) EXPECT_EQ(outline->GetItem(i)->IsSelected(), i == c.selected) << i;
    EXPECT_EQ(m_owner.chosen, c.notified ? std::vector<int>{c.entry} : std::vector<int>{});
  }
  ASSERT_FALSE(m_owner.headers.empty());
  EXPECT_EQ(m_owner.headers.back().hwndFrom, outline->GetSafeHwnd());
  EXPECT_EQ(m_owner.headers.back().idFrom, CQVOutline::kControlId);
  // The selected level-1 entry shows its band in the selection colour.
  const POINT p = Middle(kLevel1);
  click(p.x, p.y);
  const CRect band = outline->GetItem(kLevel1)->GetRect();
  EXPECT_EQ(At(band.right - 3, band.top + 1), selBk);
  // A double-click always tells the owner, the title and nothing included.
  m_owner.chosen.clear();
  const POINT title = Middle(kTitle);
  double_click(title.x, title.y);
  const POINT below = Screen(100, 250);
  double_click(below.x, below.y);
  EXPECT_EQ(m_owner.chosen, (std::vector<int>{kTitle, -1}));
}

TEST_F(OutlineControlTest, HoverFramesTheEntryUnderThePointerButNotSeparators) {
  Show(kArticle);
  const CRect r = outline->GetItem(kLevel3)->GetRect();
  const POINT p = Middle(kLevel3);
  move_to(p.x, p.y);
  EXPECT_TRUE(outline->GetItem(kLevel3)->m_bHover);
  EXPECT_EQ(At(r.left, r.top + 2), selBk);
  EXPECT_EQ(At(r.right - 1, r.bottom - 2), selBk);
  const POINT s = Middle(kRuleEntry);
  move_to(s.x, s.y);
  EXPECT_FALSE(outline->GetItem(kLevel3)->m_bHover);
  EXPECT_FALSE(outline->GetItem(kRuleEntry)->m_bHover);
  EXPECT_EQ(At(r.left, r.top + 2), bk);
  const CRect rule = outline->GetItem(kRuleEntry)->GetRect();
  EXPECT_EQ(At(rule.left, rule.top + 1), bk);
}

TEST_F(OutlineControlTest, KeysMoveTheSelectionEnterNotifiesOthersGoToTheOwner) {
  Show(kArticle);
  outline->SetFocus();
  press_key(VK_NEXT);  // no selection: nothing
  EXPECT_EQ(outline->GetCurSel(), -1);
  press_key(VK_DOWN);  // from the first entry
  EXPECT_EQ(outline->GetCurSel(), kTitle);
  press_key(VK_DOWN);  // over the separator and the spacer
  EXPECT_EQ(outline->GetCurSel(), kLevel1);
  press_key(VK_DOWN);
  press_key(VK_UP);
  EXPECT_EQ(outline->GetCurSel(), kLevel1);
  EXPECT_TRUE(m_owner.chosen.empty());
  press_key(VK_RETURN);
  press_key(VK_F5);
  EXPECT_EQ(m_owner.chosen, std::vector<int>{kLevel1});
  EXPECT_EQ(m_owner.keys, std::vector<UINT>{VK_F5});
  EXPECT_EQ(outline->SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTALLKEYS));
  // The owner empties the outline: the keys never reach past its entries.
  outline->DeleteAllItems();
  press_key(VK_UP);
  press_key(VK_DOWN);
  press_key(VK_PRIOR);
  EXPECT_EQ(outline->GetItemCount(), 0);
}

TEST_F(OutlineControlTest, LongOutlinesScrollSixPixelsALineAndTwelveANotch) {
  std::string markup = "<TITRE-ARTICLE ID=\"t\">Long</TITRE-ARTICLE><DEFINITION><CONTRIBUTION ID=\"c\">";
  for (int i = 0; i < 40; ++i)
    markup += "<SOUS-SECTION ID=\"s" + std::to_string(i) + "\"><TITRE>Section " + std::to_string(i) +
              "</TITRE></SOUS-SECTION>";
  markup += "</CONTRIBUTION>";
  Show(markup.c_str(), 200, 120);
  CQVSkinScrollBar* bar = outline->GetScrollBar();
  ASSERT_TRUE(bar && bar->GetSafeHwnd());
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_EQ(bar->GetLineSize(), 6);
  EXPECT_GT(outline->GetContentHeight(), 120);
  const POINT inside = Screen(100, 60);
  outline->HandleMouseWheel(0, -120, inside.x, inside.y);
  run_until_idle();
  EXPECT_EQ(outline->GetScrollOffset(), 12);
  outline->HandleMouseWheel(0, -60, inside.x, inside.y);
  outline->HandleMouseWheel(0, -120, 0, 0);  // outside the window
  run_until_idle();
  EXPECT_EQ(outline->GetScrollOffset(), 12);
  outline->HandleMouseWheel(0, 240, inside.x, inside.y);
  run_until_idle();
  EXPECT_EQ(outline->GetScrollOffset(), 0);
  // Down to an entry below the view scrolls it into view.
  outline->SetFocus();
  for (int i = 0; i < 20; ++i) press_key(VK_DOWN);
  const int sel = outline->GetCurSel();
  ASSERT_GT(sel, 0);
  const CRect r = outline->GetItem(sel)->GetRect();
  EXPECT_LE(r.bottom - outline->GetScrollOffset(), 120);
  EXPECT_GE(r.top - outline->GetScrollOffset(), 0);
}

TEST_F(OutlineControlTest, MarkupExportIndentsByKind) {
  outline->SelectTagSet(kArticle);
  outline->BuildOutline(kArticle);
  const std::string rule = "<HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\">";
  EXPECT_EQ(std::string(outline->GetHtmlText()),
            "<B>Cœur</B><BR>" + rule + "<BR><BR><BR><STRONG><STRONG>Anatomie</STRONG></STRONG><BR>" +
                "<STRONG>   <STRONG>Cavités</STRONG></STRONG><BR>     Valves<BR>        Mitrale<BR><BR><BR>" +
                "<I>À savoir</I><BR>");
}

TEST_F(OutlineControlTest, PrintingPagesTheExportAndSurvivesASkinChange) {
  Show(kArticle);
  int pages = -1;
  // A table makes the pager paint each page's ground with the outline's brush.
  outline->PreparePrint(400, 600, &pages, outline->GetHtmlText() + "<TABLE><TR><TD>cellule</TD></TR></TABLE>\tfin");
  EXPECT_EQ(pages, 1);
  ASSERT_TRUE(outline->HasPager());
  // After a skin change the ground is the new skin's colour, not a freed brush.
  CQVSkin ocean{CString(kOcean)};
  outline->SetSkin(&ocean);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap page;
  ASSERT_TRUE(page.CreateBitmap(400, 600, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&page);
  outline->DrawPrintPage(dc.GetSafeHdc(), 1, 400, 600);
  EXPECT_EQ(dc.GetPixel(200, 590), ocean.GetColor(32));
  dc.SelectObject(old);
  EXPECT_FALSE(outline->HasPager());
}

}  // namespace
}  // namespace qv::navcontrols::test
