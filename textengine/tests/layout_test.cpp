// Layout with the fixed-metric test face: 12-point text at 96 dpi is 16
// pixels high and every character 8 pixels wide.

#include <cstring>
#include <string>
#include <vector>

#include "gdi/font.h"

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class LayoutTest : public EngineTest {};

std::string Repeat(const char* s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST_F(LayoutTest, BreaksAtSpacesAndKeepsTheSpaceAtTheLineEnd) {
  // 100 pixels hold 12 characters (96 pixels) and overflow at the 13th.
  auto e = MakeEngine("aaaa bbbb cccc dddd", 0, 0, 100, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 2);
  EXPECT_EQ(LineText(*e, 0), "aaaa bbbb ");
  EXPECT_EQ(LineText(*e, 1), "cccc dddd");
  RECT r0 = Line(*e, 0), r1 = Line(*e, 1);
  EXPECT_EQ(r0.left, 0);
  EXPECT_EQ(r0.top, 0);
  EXPECT_EQ(r0.bottom, 16);
  EXPECT_EQ(r0.right, 72);  // up to the space that ends the line
  EXPECT_EQ(r1.top, 16);
  EXPECT_EQ(r1.right, 72);
  WORD pages = 0;
  e->GetPageCount(&pages);
  EXPECT_EQ(pages, 1);
}

TEST_F(LayoutTest, BreaksAfterSlashAndHyphen) {
  auto e = MakeEngine("aaaaaaaaaa-bbbbbbbb/cccc", 0, 0, 100, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 3);
  EXPECT_EQ(LineText(*e, 0), "aaaaaaaaaa-");
  EXPECT_EQ(Line(*e, 0).right, 88);  // the hyphen stays on the line
  EXPECT_EQ(LineText(*e, 1), "bbbbbbbb/");
  EXPECT_EQ(LineText(*e, 2), "cccc");
}

TEST_F(LayoutTest, AWordWithoutBreakIsCutAfterTheOverflowingCharacter) {
  auto e = MakeEngine("abcdefghijklmnopqrstuvwxyz", 0, 0, 100, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(LineText(*e, 0), "abcdefghijklm");
  EXPECT_EQ(Line(*e, 0).right, 104);  // the line keeps the width it uses
  EXPECT_EQ(LineText(*e, 1), "nopqrstuvwxyz");
}

TEST_F(LayoutTest, PageStartsInRectangleAndPageMode) {
  std::string text = Repeat("line<BR>", 9) + "last";
  auto rect = MakeEngine(text.c_str(), 0, 0, 200, 100, true);
  ASSERT_EQ(rect->Layout(m_mem->dc()), 0);
  ASSERT_EQ(rect->m_arrPageStarts.GetSize(), 3);
  EXPECT_EQ(rect->m_arrPageStarts[1], 7);
  EXPECT_EQ(rect->m_arrPageStarts[2], 10);
  EXPECT_EQ(Line(*rect, 7).top, 112);  // one continuous column
  auto page = MakeEngine(text.c_str(), 0, 0, 200, 100, false);
  ASSERT_EQ(page->Layout(m_mem->dc()), 0);
  ASSERT_EQ(page->m_arrPageStarts.GetSize(), 3);
  EXPECT_EQ(page->m_arrPageStarts[1], 6);
  EXPECT_EQ(page->m_arrPageStarts[2], 10);
  EXPECT_EQ(Line(*page, 6).top, 100);  // y 0 of the second page
  WORD n = 0;
  page->GetPageCount(&n);
  EXPECT_EQ(n, 2);
  page->NextPage();
  WORD cur = 0;
  page->GetCurrentPage(&cur);
  EXPECT_EQ(cur, 1);
  page->NextPage();  // on the last page nothing changes
  page->GetCurrentPage(&cur);
  EXPECT_EQ(cur, 1);
}

TEST_F(LayoutTest, TriangleGivesShortLinesNearItsApex) {
  std::string text = Repeat("ab ", 120);
  auto e = MakeEngine(text.c_str(), 0, 0, 10, 10, false);
  e->SetVertexCount(3);
  e->SetVertex(0, 150, 0);
  e->SetVertex(1, 300, 300);
  e->SetVertex(2, 0, 300);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  int n = e->m_arrLineRects.GetSize();
  ASSERT_GT(n, 5);
  // A line's right edge carries the width it uses (plus the area's left).
  int firstWidth = Line(*e, 0).right;
  int lastWidth = Line(*e, n - 1).right;
  EXPECT_GT(Line(*e, 0).top, 0);  // the apex band has no span
  EXPECT_LT(firstWidth, 60);
  EXPECT_GT(lastWidth, 3 * firstWidth);
  for (int i = 0; i < n; ++i) {
    RECT r = Line(*e, i);
    // The line lies inside the triangle's chord at the band's top.
    EXPECT_GE(r.left, 150 - r.top / 2 - 1) << i;
    EXPECT_LE(r.left + r.right, 150 + r.top / 2 + 1) << i;
  }
}

TEST_F(LayoutTest, CentredLineIsShifted) {
  auto e = MakeEngine("<DIV ALIGN=CENTER>aaaaaaaaaaaa</DIV>next", 0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 2);
  RECT r = Line(*e, 0);
  EXPECT_EQ(r.left, 102);  // (300 - 96) / 2
  EXPECT_EQ(r.right, 198);
  EXPECT_EQ(Line(*e, 1).left, 0);
}

TEST_F(LayoutTest, TooSmallAreaStopsWithoutPages) {
  auto e = MakeEngine("some text that cannot be placed", 0, 0, 100, 5);
  EXPECT_EQ(e->Layout(m_mem->dc()), 1);
  WORD pages = 7;
  e->GetPageCount(&pages);
  EXPECT_EQ(pages, 0);
  // A rectangle without width holds nothing, however low its bottom (a
  // table cell's is open): the layout stops at once.
  for (const RECT& rc : {RECT{0, 0, 0, 100}, RECT{40, 0, 40, 0x7FFFFFFE}}) {
    auto narrow = MakeEngine("abc def", rc.left, rc.top, rc.right, rc.bottom, true);
    EXPECT_EQ(narrow->Layout(m_mem->dc()), 1) << rc.right << " " << rc.bottom;
    narrow->GetPageCount(&pages);
    EXPECT_EQ(pages, 0);
  }
}

TEST_F(LayoutTest, EmptyAndBlankTexts) {
  auto e = MakeEngine("   ", 0, 0, 100, 100);
  EXPECT_EQ(e->Layout(m_mem->dc()), 13);
  CQVTextEngine none(m_mem->dc(), FALSE);
  EXPECT_EQ(none.Layout(m_mem->dc()), 1);
  none.SetText("text");
  EXPECT_EQ(none.Layout(m_mem->dc()), 1);  // no vertex

  // A text emptied after a layout leaves nothing of the old one behind: no
  // lines, pages, tables or link zones to read or draw.
  auto was = MakeEngine("before<TABLE BORDER=1><TR><TD>cell</TD></TR></TABLE><A HREF=\"x\">link</A> and more", 0, 0, 200, 100, true);
  ASSERT_EQ(was->Layout(m_mem->dc()), 0);
  ASSERT_GT(was->m_arrLinkZones.GetSize(), 0);
  ASSERT_GT(was->m_arrTables.GetSize(), 0);
  was->SetText("");
  EXPECT_EQ(was->Layout(m_mem->dc()), 1);
  WORD lines = 9, pages = 9;
  was->GetLineCount(&lines);
  was->GetPageCount(&pages);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(was->m_arrLineRects.GetSize(), 0);
  EXPECT_EQ(was->m_arrTables.GetSize(), 0);
  EXPECT_EQ(was->m_arrLinkZones.GetSize(), 0);
  EXPECT_EQ(was->Draw(m_mem->dc()), 1);
}

TEST_F(LayoutTest, ANulInsideTheTextIsACharacter) {
  // Measured like any other character: the walk neither stops nor loops
  // there, and every line starts where the one before it ended.
  auto e = MakeEngine("", 0, 0, 40, 200);
  const char kText[] = "ab\0cd efgh\0 ij\0";
  const int n = static_cast<int>(sizeof(kText)) - 1;
  e->SetText(CString(kText, n));
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  const int lines = e->m_arrLineEnd.GetSize();
  ASSERT_GT(lines, 1);
  EXPECT_EQ(e->m_arrLineStart[0], 0u);
  for (int i = 1; i < lines; ++i) EXPECT_EQ(e->m_arrLineStart[i], e->m_arrLineEnd[i - 1]) << i;
  EXPECT_EQ(static_cast<int>(e->m_arrLineEnd[lines - 1]), n);
  EXPECT_GT(Line(*e, 0).right, 0);
}

TEST_F(LayoutTest, TallElementsGrowTheirLine) {
  auto e = MakeEngine("ab <FONT SIZE=7>CD</FONT> ef", 0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 1);
  RECT r = Line(*e, 0);
  EXPECT_EQ(r.bottom - r.top, 27);  // 20 points at 96 dpi
  auto pic = MakeEngine("ab <IMG SRC=\"p.bmp\" WIDTH=30 HEIGHT=40> cd", 0, 0, 300, 200);
  ASSERT_EQ(pic->Layout(m_mem->dc()), 0);
  ASSERT_EQ(pic->m_arrLineRects.GetSize(), 1);
  EXPECT_EQ(Line(*pic, 0).bottom, 40);
  EXPECT_EQ(pic->m_arrLineObject[0], 1u);
  EXPECT_EQ(pic->m_arrLineTextHeight[0], 16u);
}

TEST_F(LayoutTest, EntitiesAbbreviationsAndNumericEntities) {
  auto e = MakeEngine("a&alpha;b&OMS;c&#233;d&schwa;e", 0, 0, 1000, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  // a, alpha, b, the 33 characters of the expansion, c, e-acute, d, e.
  EXPECT_EQ(Line(*e, 0).right, 8 * (1 + 1 + 1 + 33 + 1 + 1 + 1 + 1));
}

TEST_F(LayoutTest, ALineGoesOnInTheFormatOfItsBreakOrItsStart) {
  // A line that ends at a break before format tags goes on in the format of
  // the break, however many tags changed it since; a line laid out again
  // for a taller element starts again in the format of its start. Each line
  // as its text and height (12 points are 16 pixels, 20 points 27); the
  // area is 100 pixels wide.
  struct Case {
    const char* markup;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // The size taken after the break is not the next line's at its start.
      {"aaaa bbbb<FONT SIZE=7>ccccc</FONT> dd", {"aaaa |27", "bbbb<FONT SIZE=7>ccccc|27", "</FONT> dd|27"}},
      // Script, face, size and bold after the break, then a forced break.
      {"aaaa bb<SUB>b<B>b<FONT SIZE=7>cc</FONT></B></SUB>ccc<BR>dd",
       {"aaaa |16", "bb<SUB>b<B>b<FONT SIZE=7>cc</FONT></B></SUB>ccc<BR>|16", "dd|16"}},
      // An entity's face is not left on the stack when its line grows.
      {"a&alpha;a <FONT SIZE=7>b</FONT>&big; cccccccccc", {"a&alpha;a <FONT SIZE=7>b</FONT>&big; |27", "cccccccccc|16"}},
      // The default style ends at a break of its own.
      {"aa <FONT STYLE=\"#DEFAULT\">bb<SUB>bbbbb</FONT>ccccccc",
       {"aa <FONT STYLE=\"#DEFAULT\">bb<SUB>bbbbb</FONT>|16", "ccccccc|16"}},
      // Alignment pushed at a line's start, then a break before a size.
      {"<DIV ALIGN=CENTER>aaaa bb<FONT SIZE=7>bbbbbbbbb</FONT></DIV> c",
       {"<DIV ALIGN=CENTER>aaaa |27", "bb<FONT SIZE=7>bbbbbb|27", "bbb</FONT>|27", "</DIV> c|16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    auto e = MakeEngine(c.markup, 0, 0, 100, 400);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    std::vector<std::string> lines;
    for (int i = 0; i < e->m_arrLineRects.GetSize(); ++i) {
      const RECT r = Line(*e, i);
      lines.push_back(LineText(*e, i) + "|" + std::to_string(r.bottom - r.top));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(LayoutTest, LinkAndBubbleZones) {
  auto e = MakeEngine("ab <A HREF=\"12\">link</A> cd", 0, 0, 400, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLinkZones.GetSize(), 1);
  auto* link = static_cast<CQVLinkZone*>(e->m_arrLinkZones[0]);
  EXPECT_EQ(link->m_nStartX, 24);
  EXPECT_EQ(link->m_nEndX, 56);
  EXPECT_EQ(link->m_nStartLine, 0);
  EXPECT_EQ(link->m_nEndLine, 0);
  // The next layout's zones are as new, whatever was done to the last ones
  // (the text view puts regions of its own in them).
  ASSERT_NE(link->m_hRegion, nullptr);
  SetRectRgn(link->m_hRegion, 0, 0, 50, 50);
  link->m_nEndX = 999;
  e->SetText("<A HREF=\"1\">x</A> and <A HREF=\"2\">yy</A>");
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLinkZones.GetSize(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto* z = static_cast<const CQVLinkZone*>(e->m_arrLinkZones[i]);
    ASSERT_NE(z->m_hRegion, nullptr);
    RECT box{};
    EXPECT_EQ(GetRgnBox(z->m_hRegion, &box), NULLREGION) << i;
    EXPECT_EQ(z->m_nStartX, i == 0 ? 0 : 48) << i;
    EXPECT_EQ(z->m_nEndX, i == 0 ? 8 : 64) << i;
  }
  auto b = MakeEngine("<BULLE=\"help text\">xxxx yyyy zzzz</BULLE>", 0, 0, 40, 200);
  ASSERT_EQ(b->Layout(m_mem->dc()), 0);
  ASSERT_EQ(b->m_arrBubbleZones.GetSize(), 1);
  auto* z = static_cast<CQVBubbleZone*>(b->m_arrBubbleZones[0]);
  EXPECT_STREQ(static_cast<LPCSTR>(z->GetText()), "help text");
  EXPECT_EQ(z->m_nStartLine, 0);
  EXPECT_EQ(z->m_nEndLine, 2);
  ASSERT_NE(z->m_hRegion, nullptr);
  // Three rectangles, one on each line of the bubble text.
  EXPECT_TRUE(PtInRegion(z->m_hRegion, 4, 8));
  EXPECT_TRUE(PtInRegion(z->m_hRegion, 4, 24));
  EXPECT_TRUE(PtInRegion(z->m_hRegion, 4, 40));
  EXPECT_FALSE(PtInRegion(z->m_hRegion, 36, 40));
  EXPECT_FALSE(PtInRegion(z->m_hRegion, 4, 50));
}


TEST_F(LayoutTest, MalformedTagsAreText) {
  auto e = MakeEngine("<FONT FACE=\"x>ab", 0, 0, 400, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Line(*e, 0).right, 16 * 8);  // every character takes room
  auto u = MakeEngine("<UNKNOWN>ab< c", 0, 0, 400, 200);
  ASSERT_EQ(u->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Line(*u, 0).right, 5 * 8);  // the unknown tag is skipped, "< c" is text
  auto esp = MakeEngine("x<ESP=5", 0, 0, 400, 200);
  ASSERT_EQ(esp->Layout(m_mem->dc()), 0);  // a reader that cannot move never stalls the walk
}

TEST_F(LayoutTest, WalksKeepTheirFontsAndGiveTheDcItsOwnFontBack) {
  // Many format changes: the walks select the engine's kept fonts and put
  // the DC's own font back at their end; laying out again gives the same
  // lines, and the DC's font outlives the engine.
  HDC dc = m_mem->dc();
  HFONT own = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ before = SelectObject(dc, own);
  std::string markup;
  for (int i = 0; i < 40; ++i)
    markup += "word <B>bold</B> <I>it <U>under</U></I> <FONT SIZE=\"" + std::to_string(8 + i % 6) +
              "\">sized</FONT> x<SUP>2</SUP> ";
  {
    auto e = MakeEngine(markup.c_str(), 0, 0, 300, 2000, true);
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own);
    const int lines = e->m_arrLineRects.GetSize();
    ASSERT_GT(lines, 10);
    std::vector<RECT> first;
    for (int i = 0; i < lines; ++i) first.push_back(Line(*e, i));
    ASSERT_EQ(e->Layout(dc), 0);
    ASSERT_EQ(e->m_arrLineRects.GetSize(), lines);
    for (int i = 0; i < lines; ++i) {
      RECT r = Line(*e, i);
      EXPECT_EQ(std::memcmp(&r, &first[i], sizeof(r)), 0) << "line " << i;
    }
    ASSERT_EQ(e->Draw(dc), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own);
  }
  LOGFONT lf{};
  EXPECT_EQ(GetObject(own, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  SelectObject(dc, before);
  EXPECT_TRUE(DeleteObject(own));
}

TEST_F(LayoutTest, MeasuresAfterAFontMetBeforeUseThatFont) {
  // Layout takes a font it met before from its cache without selecting it;
  // what measures through the DC (an abbreviation) and what reads the DC
  // afterwards must still see the format's font. Real faces: the test face
  // gives every size the same advance.
  qv::gdi::set_test_font(false);
  HDC dc = m_mem->dc();
  auto width = [&](const char* markup) {
    auto e = MakeEngine(markup, 0, 0, 2000, 200);
    EXPECT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(e->m_arrLineRects.GetSize(), 1);
    return e->m_arrLineRects.GetSize() ? Line(*e, 0).right : -1;
  };
  // The line is laid out again when the taller font is met, so the DC holds
  // the base font while the walk goes on in the tall one.
  const long big = width("<FONT SIZE=7>&OMS;");
  const long small = width("&OMS;");
  ASSERT_GT(big, small);
  EXPECT_EQ(width("<FONT SIZE=7>A</FONT>b<FONT SIZE=7>C&OMS;"), width("<FONT SIZE=7>A</FONT>b<FONT SIZE=7>C") + big);
  EXPECT_EQ(width("<FONT SIZE=7>A</FONT>b<FONT SIZE=7>C</FONT>d&OMS;"),
            width("<FONT SIZE=7>A</FONT>b<FONT SIZE=7>C</FONT>d") + small);
  // The DC's colour is the last format's, as when every change is selected.
  auto e = MakeEngine("<FONT COLOR=\"#FF0000\">red</FONT>x<FONT COLOR=\"#00FF00\">green</FONT>"
                      "<FONT COLOR=\"#FF0000\">red", 0, 0, 2000, 200);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  qv::gdi::set_test_font(true);
}

TEST_F(LayoutTest, MeasuresKeptBetweenLayoutsFollowWhatTheyDependOn) {
  // An engine keeps its fonts' measures from one layout to the next. After
  // the test face is switched, or the DC's character spacing changes, its
  // next layout must be that of a new engine.
  HDC dc = m_mem->dc();
  const char* markup = "some words <B>in bold</B> and <FONT SIZE=6>large</FONT> to measure";
  auto rights = [&](CQVTextEngine& e) {
    std::vector<long> r;
    EXPECT_EQ(e.Layout(dc), 0);
    for (int i = 0; i < e.m_arrLineRects.GetSize(); ++i) r.push_back(Line(e, i).right);
    return r;
  };
  auto kept = MakeEngine(markup, 0, 0, 150, 400);
  auto fresh = [&] { return rights(*MakeEngine(markup, 0, 0, 150, 400)); };
  const auto testFace = rights(*kept);
  EXPECT_EQ(rights(*kept), testFace);

  SetTextCharacterExtra(dc, 3);
  const auto spaced = rights(*kept);
  EXPECT_NE(spaced, testFace);
  EXPECT_EQ(spaced, fresh());
  SetTextCharacterExtra(dc, 0);
  EXPECT_EQ(rights(*kept), testFace);

  qv::gdi::set_test_font(false);
  const auto realFace = rights(*kept);
  EXPECT_NE(realFace, testFace);
  EXPECT_EQ(realFace, fresh());
  qv::gdi::set_test_font(true);
  EXPECT_EQ(rights(*kept), testFace);
}

TEST_F(LayoutTest, ACellLooksForANestedTableOnlyBeforeItsEnd) {
  // The cell ends before the later table: the walk goes on from the cell's
  // end, and the text between is laid out.
  auto e = MakeEngine("<TR><TD>a</TD></TR> middle text <TABLE>", 0, 0, 400, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  std::string all;
  for (int i = 0; i < e->m_arrLineRects.GetSize(); ++i) all += LineText(*e, i);
  EXPECT_NE(all.find("middle text"), std::string::npos);
}

TEST_F(LayoutTest, PositionsStayBoundedHoweverManyElementsAddUp) {
  // Every element is bounded, their sum is not: 80,000 spaces of -30000 or
  // +30000 pixels on one line; 800 tables of a hundred rules 30000 pixels
  // high in a short rectangle (each a line taller than a page). Positions
  // stop at the far bounds of the coordinate space instead of wrapping round.
  constexpr long kFar = 0x3FFFFFFF;
  const int n = 80000;
  const std::string tallCell =
      "<TABLE><TR><TD>" + Repeat("<HR SIZE=30000 WIDTH=10><BR>", 100) + "</TD></TR></TABLE>";
  struct Case {
    const char* name;
    std::string markup;
  } cases[] = {
      {"spaces back", Repeat("<ESP=-30000>", n) + "x"},
      {"spaces on", "x" + Repeat("<ESP=30000>", n) + "y"},
      {"tall tables", Repeat((tallCell + "z").c_str(), n / 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = MakeEngine(c.markup.c_str(), 0, 0, 200, 100, true);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    const int lines = e->m_arrLineRects.GetSize();
    ASSERT_GT(lines, 0);
    long lastTop = -kFar;
    for (int i = 0; i < lines; ++i) {
      const RECT r = Line(*e, i);
      ASSERT_GE(r.top, lastTop) << i;
      ASSERT_LE(r.bottom, kFar + 30000) << i;
      ASSERT_GE(r.left, -kFar) << i;
      ASSERT_LE(r.right, kFar + 30000) << i;
      lastTop = r.top;
    }
    // The tables add up to more than the far bound.
    if (c.markup[1] == 'T') {
      EXPECT_EQ(Line(*e, lines - 1).top, kFar);
    }
    int left, top, right, bottom;
    e->GetTextExtent(&left, &top, &right, &bottom);
    EXPECT_GE(bottom, top);
    // The other walks add the same steps.
    EXPECT_EQ(e->Draw(m_mem->dc()), 0);
    int pos = -1;
    e->HitTest(m_mem->dc(), 5, 5, &pos, 0);
    if (c.markup[1] == 'T') continue;  // a single line shows no tables
    BSTR m = CString(c.markup.c_str()).AllocSysString();
    int l = 0, t = 0, r = 200, b = 20;
    e->MeasureMarkup(m_mem->dc(), m, &l, &t, &r, &b);
    EXPECT_LE(r, kFar + 30000);
    EXPECT_GE(r, -kFar);
    SysFreeString(m);
  }
}

}  // namespace
}  // namespace qv::textengine::test
