// Scrolling limits and steps, page breaks, text size steps, the data folder,
// the single-line markup operations and the HTML pager.

#include <memory>
#include <string>

#include "engine_fixture.h"
#include "mfc/CDC.h"
#include "base/crt.h"
#include "dialogs/msgbox.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/QVTagCatalogues.h"

namespace qv::textengine::test {
namespace {

class ScrollTest : public EngineTest {
 protected:
  // n lines of 16 pixels.
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "<BR>l" : "l") + std::to_string(i);
    return s;
  }
  int CountNotWhite(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (m_mem->Pixel(x, y) != 0xFFFFFF) ++n;
    return n;
  }
};

TEST_F(ScrollTest, LineScrollingStepsAndLimits) {
  auto e = MakeEngine(Lines(10).c_str(), 0, 0, 200, 64, true);  // 160 high, limit 96
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  // By 10 pixels without line scrolling.
  EXPECT_EQ(e->ScrollLineDown(), 0);
  EXPECT_EQ(e->m_nScrollY, 10);
  // Up from 4 with a 10-pixel step: by 4 to 0.
  e->m_nScrollY = 4;
  EXPECT_EQ(e->ScrollLineUp(), 0);
  EXPECT_EQ(e->m_nScrollY, 0);
  EXPECT_EQ(e->ScrollLineUp(), 0);
  EXPECT_EQ(e->m_nScrollY, 0);
  // By the height of the line leaving the top with line scrolling.
  e->SetScrollByLine(TRUE);
  EXPECT_EQ(e->ScrollLineDown(), 0);
  EXPECT_EQ(e->m_nScrollY, 16);
  EXPECT_EQ(e->m_nTopLine, 1);
  for (int i = 0; i < 20; ++i) e->ScrollLineDown();
  EXPECT_EQ(e->m_nScrollY, 96);  // stops at the limit
  EXPECT_EQ(e->m_nTopLine, 6);
  EXPECT_EQ(e->ScrollLineUp(), 0);
  EXPECT_EQ(e->m_nScrollY, 80);
  EXPECT_EQ(e->m_nTopLine, 5);
  // Page mode refuses.
  auto p = MakeEngine(Lines(10).c_str(), 0, 0, 200, 64);
  ASSERT_EQ(p->Layout(m_mem->dc()), 0);
  EXPECT_EQ(p->ScrollLineDown(), 1);
  EXPECT_EQ(p->ScrollLineUp(), 1);
  EXPECT_EQ(p->ScrollToLine(3), 1);
}

TEST_F(ScrollTest, ScrollToLineCharPosAndY) {
  std::string text = Lines(10);
  auto e = MakeEngine(text.c_str(), 0, 0, 200, 64, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  e->SetScrollByLine(TRUE);
  int top = -1;
  // A position in the fifth line ("l4").
  int p = static_cast<int>(text.find("l4"));
  EXPECT_EQ(e->ScrollToCharPos(p + 1, &top), 0);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(e->m_nScrollY, 64);
  EXPECT_EQ(e->ScrollToCharPos(-1, &top), 1);
  // Back up to line 1.
  EXPECT_EQ(e->ScrollToLine(1), 0);
  EXPECT_EQ(e->m_nScrollY, 16);
  EXPECT_EQ(e->m_nTopLine, 1);
  EXPECT_EQ(e->ScrollToLine(10), 1);
  // To a y.
  e->SetScrollByLine(FALSE);
  EXPECT_EQ(e->ScrollToY(50), 0);
  EXPECT_EQ(e->m_nScrollY, 50);
  EXPECT_EQ(e->ScrollToY(20), 0);
  EXPECT_EQ(e->m_nScrollY, 20);
}

TEST_F(ScrollTest, NextPageBreak) {
  // Lines ending at 480 and 520 in a 500-pixel rectangle.
  auto e = MakeEngine("a<BR>b", 0, 0, 200, 500, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  static_cast<RECT*>(e->m_arrLineRects[0])->bottom = 480;
  static_cast<RECT*>(e->m_arrLineRects[1])->top = 480;
  static_cast<RECT*>(e->m_arrLineRects[1])->bottom = 520;
  int brk = -1;
  EXPECT_EQ(e->GetNextPageBreak(0, &brk), 0);
  EXPECT_EQ(brk, 480);
  brk = -1;
  EXPECT_EQ(e->GetNextPageBreak(480, &brk), 0);
  EXPECT_EQ(brk, -1);  // nothing passes the page: not written
  // A line taller than a page: cut at the page's end, with a warning.
  static_cast<RECT*>(e->m_arrLineRects[1])->bottom = 1200;
  qv::dialogs::clear_answered_message_boxes();
  EXPECT_EQ(e->GetNextPageBreak(480, &brk), 0);
  EXPECT_EQ(brk, 980);
  auto shown = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("b"), std::string::npos);
}

TEST_F(ScrollTest, TextSizeStepsAndDataPath) {
  auto e = MakeEngine("texte <FONT SIZE=1>petit</FONT>", 0, 0, 300, 200, true);
  ASSERT_EQ(e->SetTextSizeStep(m_mem->dc(), 0), 0);
  EXPECT_EQ(e->m_lfBase.lfHeight, -MulDiv(10, 96, 72));
  int s = 1;
  EXPECT_EQ(e->MapFontSize(&s), 1);
  EXPECT_EQ(s, 6);
  e->SetTextSizeStep(m_mem->dc(), 2);
  EXPECT_EQ(e->m_lfBase.lfHeight, -MulDiv(14, 96, 72));
  s = 1;
  e->MapFontSize(&s);
  EXPECT_EQ(s, 10);
  s = 9;
  EXPECT_EQ(e->MapFontSize(&s), 0);
  EXPECT_EQ(s, 9);
  // The layout followed: lines are as high as the new base size.
  EXPECT_GT(Line(*e, 0).bottom - Line(*e, 0).top, 16);
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(e->SetDataPath(empty), 1);
  EXPECT_EQ(e->m_strDataPath, "c:\\windows\\");
  EXPECT_EQ(e->m_strThumbPrefix, "c:\\windows\\cache\\~vignette");
  SysFreeString(empty);
}

TEST_F(ScrollTest, OffsetVerticalMovesTheArea) {
  auto e = MakeEngine("a", 0, 10, 200, 110, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(e->OffsetVertical(5), 0);
  EXPECT_EQ(e->m_nMinY, 15);
  EXPECT_EQ(e->m_nMaxY, 115);
  EXPECT_EQ(static_cast<int>(e->m_arrVertY[0]), 15);
}

// An article of tables (bordered, filled, nested) between paragraphs.
std::string TableArticle() {
  std::string s;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    s += "para " + n + " with a few words to wrap over the width<BR>";
    s += "<TABLE BORDER=1><TR><TD>cell a" + n + "</TD><TD>b" + n + " a longer text that wraps in its cell</TD></TR>"
         "<TR><TD><TABLE BORDER=1><TR><TD>in" + n + "</TD><TD>x</TD></TR></TABLE></TD><TD><B>d" + n +
         "</B></TD></TR></TABLE>";
  }
  return s + "end";
}

TEST_F(ScrollTest, ScrollingThroughTablesDrawsAndHitsAsScrollingStraightThere) {
  // Tables and cells take the scroll when drawing, hit testing or a
  // highlight reaches them: wherever an engine went before, it draws and
  // hits what an engine scrolled straight to the same place does. Line
  // scrolling moves the table rectangles as well, the other scrolls only the
  // cells: each path is repeated with the same kinds of moves.
  HDC dc = m_mem->dc();
  const std::string text = TableArticle();
  auto make = [&](BOOL byLine) {
    auto e = MakeEngine(text.c_str(), 0, 10, 300, 130, true);
    e->m_bFillTables = TRUE;
    e->SetScrollByLine(byLine);
    EXPECT_EQ(e->Layout(dc), 0);
    return e;
  };
  auto look = [&](CQVTextEngine& e) {
    m_mem->Clear();
    EXPECT_EQ(e.Draw(dc), 0);
    std::vector<uint32_t> s = m_mem->Snapshot();
    for (int y = 12; y < 130; y += 5)
      for (int x = 3; x < 300; x += 9) {
        int pos = -2;
        e.HitTest(dc, x, y, &pos, CQVTextEngine::QV_HIT_ASK);
        s.push_back(static_cast<uint32_t>(pos));
      }
    return s;
  };
  auto pageDown = [&](CQVTextEngine& e) {
    int next = e.m_nScrollY;
    e.GetNextPageBreak(e.m_nScrollY, &next);
    e.ScrollToY(next > e.m_nScrollY ? next : e.m_nScrollY + 120);
  };
  std::vector<std::vector<uint32_t>> seen;
  for (BOOL byLine : {FALSE, TRUE}) {
    auto e = make(byLine);
    ASSERT_GE(e->m_arrTables.GetSize(), 6);
    // Line steps, some drawn on the way (the tables drawn take the scroll
    // then, the others later).
    for (int i = 0; i < 9; ++i) {
      e->ScrollLineDown();
      if (i % 4 == 0) look(*e);
    }
    for (int i = 0; i < 3; ++i) e->ScrollLineUp();
    const int lineY = e->m_nScrollY;
    auto straight = make(byLine);
    while (straight->m_nScrollY < lineY) straight->ScrollLineDown();
    ASSERT_EQ(straight->m_nScrollY, lineY);
    const std::vector<uint32_t> atLine = look(*straight);
    EXPECT_EQ(look(*e), atLine) << byLine;
    seen.push_back(atLine);

    // Then by pages down and back up, to a y, a line and a position, with
    // the line steps above behind both engines.
    for (int i = 0; i < 4; ++i) {
      pageDown(*e);
      if (i == 1) look(*e);
    }
    e->ScrollToY(lineY + 40);
    look(*e);
    e->ScrollToY(lineY / 2);
    e->ScrollToLine(e->m_nTopLine + 3);
    e->ScrollToCharPos(static_cast<int>(text.find("b3 a longer")), nullptr);
    e->ScrollToY(e->m_nScrollY + 30);
    const int y = e->m_nScrollY;
    const int top = e->m_nTopLine;
    straight->ScrollToY(y);
    straight->m_nTopLine = top;
    ASSERT_EQ(straight->m_nScrollY, y);
    const std::vector<uint32_t> there = look(*straight);
    EXPECT_EQ(look(*e), there) << byLine;
    EXPECT_NE(there, atLine);
    seen.push_back(there);

    // A highlight over a table made after scrolling lands where the fresh
    // engine's does.
    const int from = static_cast<int>(text.find("cell a3")), to = static_cast<int>(text.find("end"));
    for (CQVTextEngine* x : {e.get(), straight.get()}) {
      x->SetSelectionStart(from);
      x->SetSelectionEnd(to);
      EXPECT_EQ(x->AddHighlight(0x00FF00), 0);
    }
    EXPECT_EQ(look(*e), look(*straight)) << byLine;

    // Laid out again where they stand: both start over from the top alike.
    ASSERT_EQ(e->Layout(dc), 0);
    ASSERT_EQ(straight->Layout(dc), 0);
    EXPECT_EQ(look(*e), look(*straight)) << byLine;
  }
  // The places compared differ from one another.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[2], seen[3]);
}

TEST_F(ScrollTest, ScrolledTablesMoveWithTheText) {
  // What a scrolled engine shows is what the unscrolled one shows that much
  // further down, cells and frames included.
  HDC dc = m_mem->dc();
  const std::string text = TableArticle();
  for (int kind = 0; kind < 2; ++kind) {
    auto still = MakeEngine(text.c_str(), 0, 10, 300, 230, true);
    auto moved = MakeEngine(text.c_str(), 0, 10, 300, 230, true);
    ASSERT_EQ(still->Layout(dc), 0);
    ASSERT_EQ(moved->Layout(dc), 0);
    if (kind == 0)
      moved->ScrollToY(50);
    else
      for (int i = 0; i < 5; ++i) moved->ScrollLineDown();
    ASSERT_EQ(moved->m_nScrollY, 50);
    m_mem->Clear();
    ASSERT_EQ(still->Draw(dc), 0);
    const std::vector<uint32_t> a = m_mem->Snapshot();
    m_mem->Clear();
    ASSERT_EQ(moved->Draw(dc), 0);
    const std::vector<uint32_t> b = m_mem->Snapshot();
    const int w = m_mem->width();
    int ink = 0, differ = 0;
    for (int y = 10; y + 50 < 230; ++y)
      for (int x = 0; x < 300; ++x) {
        const uint32_t pb = b[static_cast<size_t>(y * w + x)], pa = a[static_cast<size_t>((y + 50) * w + x)];
        ink += pb != 0xFFFFFFu;
        differ += pb != pa;
      }
    EXPECT_GT(ink, 1000) << kind;
    EXPECT_EQ(differ, 0) << kind;
  }
}

class MarkupTest : public ScrollTest {};

TEST_F(MarkupTest, MeasureDrawAndDrawInRect) {
  auto e = MakeEngine("own text", 0, 0, 300, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HDC dc = m_mem->dc();
  BSTR m = CString("ab<B>cd</B>&alpha;<BR>e").AllocSysString();
  int l = 10, t = 20, r = 30, b = 25;
  EXPECT_EQ(e->MeasureMarkup(dc, m, &l, &t, &r, &b), 0);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(t, 20);
  EXPECT_EQ(r, 10 + 5 * 8 + 2 * 9);  // a b, bold c d (9 pixels), alpha, space, e
  EXPECT_EQ(b, 20 + 16);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);  // measuring draws nothing
  // Drawn on one line from (10, 20): wider than the given rectangle, the
  // returned right edge lies beyond it.
  l = 10, t = 20, r = 30, b = 25;
  EXPECT_EQ(e->DrawMarkupInRect(dc, m, &l, &t, &r, &b), 0);
  EXPECT_EQ(r, 68);
  EXPECT_GT(CountNotWhite(10, 20, 68, 36), 0);
  EXPECT_EQ(CountNotWhite(0, 40, 400, 300), 0);
  m_mem->Clear();
  EXPECT_EQ(e->DrawMarkup(dc, m, 100, 100, 300, 130), 0);
  EXPECT_GT(CountNotWhite(100, 100, 160, 116), 0);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 99), 0);
  // The engine's text and layout are its own again.
  EXPECT_EQ(e->GetText(), "own text");
  EXPECT_EQ(e->m_nTextLen, 8);
  SysFreeString(m);
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(e->DrawMarkup(dc, empty, 0, 0, 10, 10), 1);
  EXPECT_EQ(e->DrawMarkupInRect(dc, empty, &l, &t, &r, &b), 1);
  EXPECT_EQ(e->DrawMarkup(dc, nullptr, 0, 0, 10, 10), 1);
  SysFreeString(empty);
}

// Drawing in the rectangle a measure gave draws what DrawMarkupInRect draws,
// for each kind of run a line holds: plain and formatted text, characters,
// a taller font that centres the others, a link, a rule, a selection, and
// text wider than the rectangle.
TEST_F(MarkupTest, DrawingAMeasuredMarkupIsDrawingItInItsRectangle) {
  const char* const markups[] = {
      "plain words",
      "ab<B>cd</B>&alpha;<BR>e",
      "<I>slanted</I> and <U>under</U>",
      "small <FONT SIZE=6>TALL</FONT> small",
      "<A HREF=\"x\">link</A> after",
      "rule <HR WIDTH=20 SIZE=2> after",
      "a line much wider than the rectangle it is drawn in, cut at its right",
  };
  auto e = MakeEngine("own text", 0, 0, 300, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HDC dc = m_mem->dc();
  for (const bool selected : {false, true}) {
    e->m_nSelAnchor = selected ? 2 : -1;
    e->m_nSelEnd = selected ? 6 : -1;
    for (const char* text : markups) {
      SCOPED_TRACE(std::string(text) + (selected ? " (selected)" : ""));
      BSTR m = CString(text).AllocSysString();
      m_mem->Clear();
      int l = 10, t = 20, r = 120, b = 40;
      ASSERT_EQ(e->DrawMarkupInRect(dc, m, &l, &t, &r, &b), 0);
      const std::vector<uint32_t> inRect = m_mem->Snapshot();
      m_mem->Clear();
      int ml = 10, mt = 20, mr = 120, mb = 40;
      ASSERT_EQ(e->MeasureMarkup(dc, m, &ml, &mt, &mr, &mb), 0);
      EXPECT_EQ(ml, l);
      EXPECT_EQ(mt, t);
      EXPECT_EQ(mr, r);
      EXPECT_EQ(mb, b);
      ASSERT_EQ(e->DrawMeasuredMarkup(dc, m, ml, mt, mr, mb), 0);
      EXPECT_GT(CountNotWhite(0, 0, 400, 300), 0);
      EXPECT_TRUE(m_mem->Snapshot() == inRect);
      SysFreeString(m);
    }
  }
  e->m_nSelAnchor = e->m_nSelEnd = -1;
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(e->DrawMeasuredMarkup(dc, empty, 0, 0, 10, 10), 1);
  EXPECT_EQ(e->DrawMeasuredMarkup(dc, nullptr, 0, 0, 10, 10), 1);
  SysFreeString(empty);
  EXPECT_EQ(e->GetText(), "own text");
}

TEST_F(MarkupTest, TableAndBubbleTagsArePassedOver) {
  auto e = MakeEngine("x", 0, 0, 300, 200, true);
  BSTR m = CString("<TABLE><TR><TD>ab</TD></TR></TABLE><BULLE=\"z\">c</BULLE><X").AllocSysString();
  int l = 0, t = 0, r = 0, b = 0;
  EXPECT_EQ(e->MeasureMarkup(m_mem->dc(), m, &l, &t, &r, &b), 0);
  EXPECT_EQ(r, 5 * 8);  // "ab", "c" and the "<X" that is no tag
  SysFreeString(m);
}

class PagerTest : public ScrollTest {
 protected:
  std::unique_ptr<CQVHtmlPager> Pager(const std::string& markup, int w, int h) {
    if (!m_catalogues) WriteCatalogues(DefaultChars(), DefaultAbbrevs());
    CDC* dc = CDC::FromHandle(m_mem->dc());
    return std::make_unique<CQVHtmlPager>(CString(markup.c_str()), dc, w, h, nullptr);
  }
};

TEST_F(PagerTest, PageModeCountsAndDrawsPagesOneByOne) {
  auto p = Pager(Lines(10), 200, 64);  // 4 lines a page
  ASSERT_FALSE(p->IsTableMode());
  EXPECT_EQ(p->GetPageCount(), 3);
  for (int page = 0; page < 3; ++page) {
    m_mem->Clear();
    p->DrawPage(m_mem->dc(), page);
    EXPECT_GT(CountNotWhite(0, 0, 200, 16), 0) << page;
    WORD cur = 0;
    p->GetEngine()->GetCurrentPage(&cur);
    EXPECT_EQ(cur, page);
  }
  // A page past the end draws nothing and returns.
  m_mem->Clear();
  p->DrawPage(m_mem->dc(), 7);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);
  p->DrawPage(m_mem->dc(), 1);  // behind the engine's page: nothing either
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);
}

TEST_F(PagerTest, OnePageText) {
  auto p = Pager("court", 200, 64);
  EXPECT_EQ(p->GetPageCount(), 1);
  p->DrawPage(m_mem->dc(), 0);
  EXPECT_GT(CountNotWhite(0, 0, 200, 16), 0);
}

TEST_F(PagerTest, TableModeRecordsPageStartsAndCoversBelowTheBreak) {
  // "</TABLE>" puts the pager in rectangle mode; 20 lines of 16 pixels in
  // pages of 100 pixels.
  std::string text = Lines(20) + "<BR></TABLE>";
  auto p = Pager(text, 200, 100);
  ASSERT_TRUE(p->IsTableMode());
  ASSERT_GE(p->GetPageCount(), 3);
  EXPECT_EQ(p->GetPageStarts()[0], 0u);
  EXPECT_EQ(p->GetPageStarts()[1], 96u);  // the line that would pass 100
  CBrush brush;
  brush.CreateSolidBrush(0x00FF00);
  p->SetBackgroundBrush(&brush);
  p->DrawPage(m_mem->dc(), 0);
  // Text above the break, the background below it (the next page's first
  // line, also drawn by the engine, is covered).
  EXPECT_GT(CountNotWhite(0, 0, 16, 16), 0);
  for (int y = 96; y < 100; ++y) EXPECT_EQ(m_mem->Pixel(2, y), 0x00FF00u) << y;
  m_mem->Clear();
  p->DrawPage(m_mem->dc(), 1);
  EXPECT_EQ(p->GetEngine()->m_nScrollY, 96);
  EXPECT_GT(CountNotWhite(0, 0, 16, 16), 0);
  brush.DeleteObject();
}

TEST_F(PagerTest, EmptyMarkupMakesNoEngine) {
  auto p = Pager("", 200, 100);
  EXPECT_EQ(p->GetEngine(), nullptr);
  EXPECT_EQ(p->GetPageCount(), 0);
  p->DrawPage(m_mem->dc(), 0);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);
}

}  // namespace
}  // namespace qv::textengine::test
