// Hit testing with the fixed-metric test face (8 pixels a character, lines
// 16 pixels high): positions located on their line map back through HitTest,
// in rectangle and page mode, scrolled, and in an area with an origin;
// links, pictures, words and bubbles are found at their points.

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class HitTestTest : public EngineTest {
 protected:
  // Positions of the characters the text shows (outside tags and entities).
  static std::vector<int> ShownPositions(const std::string& s) {
    std::vector<int> r;
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '<') {
        size_t e = s.find('>', i);
        i = e == std::string::npos ? s.size() : e + 1;
      } else if (s[i] == '&') {
        size_t e = s.find(';', i);
        i = e == std::string::npos ? s.size() : e + 1;
      } else {
        r.push_back(static_cast<int>(i));
        ++i;
      }
    }
    return r;
  }

  // Every shown position of the visible lines maps back to itself from one
  // pixel right of the x LocatePosition gives, the last character of the
  // text excepted (a hit there answers the text length, so that dragging
  // onto it selects it). Returns the number of positions checked.
  int CheckRoundTrip(CQVTextEngine& e, const std::string& text, int firstLine, int lastLine) {
    HDC dc = m_mem->dc();
    int checked = 0;
    for (int p : ShownPositions(text)) {
      int x = -1, y = -1, line = -1;
      EXPECT_EQ(e.LocatePosition(dc, &x, &y, &line, p, 0), 0);
      if (line < firstLine || line > lastLine) continue;
      const RECT rc = Line(e, line);
      int ox = x + e.m_nMinX + 1;
      int oy = rc.top - e.m_nScrollY + e.m_nMinY + 1;
      int hit = -2;
      EXPECT_EQ(e.HitTest(dc, ox, oy, &hit, 1), 0);
      int want = p == static_cast<int>(text.size()) - 1 ? static_cast<int>(text.size()) : p;
      EXPECT_EQ(hit, want) << "position " << p << " line " << line << " x " << x;
      ++checked;
    }
    return checked;
  }
};

const char kText[] =
    "Le <B>coeur</B> &alpha; bat <I>vite</I> et fort, a<SUP>2</SUP> puis <FONT SIZE=5>grand</FONT> "
    "&#65; fin <U>de</U> ligne et la suite du texte court encore un peu.";

TEST_F(HitTestTest, EveryShownPositionMapsBackInRectangleMode) {
  auto e = MakeEngine(kText, 0, 0, 200, 300, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_GT(e->m_arrLineRects.GetSize(), 3);
  EXPECT_GT(CheckRoundTrip(*e, kText, 0, 1000), 60);
}

TEST_F(HitTestTest, TheLineOfAPositionAndTheEndsOfARangeAreWhatLocatePositionGives) {
  const std::string longText = std::string(kText) + "<BR><BR>" + kText + "<P>" + kText + " " + kText;
  const std::string table =
      "avant<TABLE BORDER=1><TR><TD>abc def</TD><TD>ghi</TD></TR></TABLE>apres<BR>et la fin";
  struct Case {
    std::string text;
    int right;
    bool rect;
  } cases[] = {{kText, 200, true}, {kText, 1000, true}, {longText, 120, true}, {longText, 160, false},
               {table, 300, true}, {"", 200, true}};
  HDC dc = m_mem->dc();
  for (const Case& c : cases) {
    auto e = MakeEngine(c.text.c_str(), 0, 0, c.right, 2000, c.rect);
    // An empty text lays out nothing (and says so).
    ASSERT_EQ(e->Layout(dc), c.text.empty() ? 1 : 0);
    const int len = static_cast<int>(c.text.size());
    // Before any walk kept line formats (lines searched in turn), then
    // after (searched by halves).
    std::vector<int> before;
    for (int p = -1; p <= len + 1; ++p) before.push_back(e->LineOfPosition(p));
    for (int p = -1; p <= len + 1; ++p) {
      int x = -1, y = -1, line = -1;
      e->LocatePosition(dc, &x, &y, &line, p, 0);
      EXPECT_EQ(before[static_cast<size_t>(p + 1)], line) << "position " << p << " of \"" << c.text << "\"";
      EXPECT_EQ(e->LineOfPosition(p), line) << "position " << p << " of \"" << c.text << "\"";
    }
    // A range's two ends as LocatePosition gives them, in one walk or two.
    const int stride = len > 200 ? 5 : 1;
    for (int a = -1; a <= len; a += stride) {
      for (int b = a - 1; b <= std::min(a + 12, len + 1); ++b) {
        int x0 = -7, y0 = 0, line0 = -7, x1 = -7, y1 = 0, line1 = -7;
        e->LocatePosition(dc, &x0, &y0, &line0, a, 0);
        e->LocatePosition(dc, &x1, &y1, &line1, b, 1);
        int rx0 = -7, rline0 = -7, rx1 = -7, rline1 = -7;
        e->LocateRange(dc, a, b, &rx0, &rline0, &rx1, &rline1);
        EXPECT_TRUE(rx0 == x0 && rline0 == line0 && rx1 == x1 && rline1 == line1)
            << "range " << a << ".." << b << " of \"" << c.text << "\": " << rx0 << "/" << x0 << " " << rline0 << "/"
            << line0 << " " << rx1 << "/" << x1 << " " << rline1 << "/" << line1;
      }
    }
  }
}

TEST_F(HitTestTest, EveryShownPositionMapsBackInAnAreaWithAnOrigin) {
  auto e = MakeEngine(kText, 30, 40, 230, 340, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_GT(CheckRoundTrip(*e, kText, 0, 1000), 60);
}

TEST_F(HitTestTest, EveryShownPositionMapsBackScrolled) {
  auto e = MakeEngine(kText, 0, 0, 200, 40, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->ScrollLineDown(), 0);
  ASSERT_EQ(e->ScrollLineDown(), 0);
  ASSERT_EQ(e->m_nScrollY, 20);
  // Lines 1 to 3 are (at least partly) in view.
  EXPECT_GT(CheckRoundTrip(*e, kText, 2, 3), 20);
  // A line scrolled out of view is not hit.
  int hit = -2;
  EXPECT_EQ(e->HitTest(m_mem->dc(), 5, -10, &hit, 1), 0);
  EXPECT_EQ(hit, -1);
}

TEST_F(HitTestTest, EveryShownPositionMapsBackOnEveryPageInPageMode) {
  // Three lines a page.
  auto e = MakeEngine(kText, 0, 0, 200, 48);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  WORD pages = 0;
  e->GetPageCount(&pages);
  ASSERT_GE(pages, 2);
  for (int page = 0; page < pages; ++page) {
    if (page) e->NextPage();
    int first = e->m_arrPageStarts[page], last = e->m_arrPageStarts[page + 1] - 1;
    EXPECT_GT(CheckRoundTrip(*e, kText, first, last), 10) << "page " << page;
  }
}

TEST_F(HitTestTest, PageModeWithAnOriginMapsBackToo) {
  auto e = MakeEngine(kText, 20, 10, 220, 58);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  e->NextPage();
  int first = e->m_arrPageStarts[1], last = e->m_arrPageStarts[2] - 1;
  EXPECT_GT(CheckRoundTrip(*e, kText, first, last), 10);
}

TEST_F(HitTestTest, LinesOfASlantedPolygonAreHitAlongTheirWholeText) {
  // A triangle: lower lines start further left and are wider; their right
  // edge (the width used plus the area's left) lies left of their text end.
  const char text[] = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo ppp qqq";
  auto e = MakeEngine(text, 0, 0, 10, 10);
  e->SetVertexCount(3);
  e->SetVertex(0, 150, 0);
  e->SetVertex(1, 300, 200);
  e->SetVertex(2, 0, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_GT(e->m_arrLineRects.GetSize(), 3);
  EXPECT_GT(CheckRoundTrip(*e, text, 0, 1000), 30);
}

TEST_F(HitTestTest, ClicksBesideLinesAndAtTheirEnds) {
  const char text[] = "abcd efgh ijkl mnop";  // "abcd efgh " / "ijkl mnop"
  auto e = MakeEngine(text, 0, 0, 100, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HDC dc = m_mem->dc();
  int p = -2;
  // A character owns the pixels after its left edge up to its right edge.
  EXPECT_EQ(e->HitTest(dc, 72, 5, &p, 1), 0);
  EXPECT_EQ(p, 8);
  // The line's rectangle ends at its last break (72), but the space that
  // ends the line is hit too.
  ASSERT_EQ(Line(*e, 0).right, 72);
  EXPECT_EQ(e->HitTest(dc, 73, 5, &p, 1), 0);
  EXPECT_EQ(p, 9);
  // Mode 1 beyond the line's text: nothing; mode 2 there selects to the
  // line's last character.
  EXPECT_EQ(e->HitTest(dc, 95, 5, &p, 1), 0);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(e->HitTest(dc, 95, 5, &p, 2), 0);
  EXPECT_EQ(p, 9);
  EXPECT_EQ(e->m_nSelAnchor, 9);
  // Mode 4 extends from there.
  EXPECT_EQ(e->HitTest(dc, 9, 20, &p, 4), 0);
  EXPECT_EQ(p, 11);
  EXPECT_EQ(e->m_nSelEnd, 11);
  // The first pixel of the second line is its first character, not the
  // line before it; the first pixel of the text is position 0.
  EXPECT_EQ(e->HitTest(dc, 0, 20, &p, 1), 0);
  EXPECT_EQ(p, 10);
  EXPECT_EQ(e->HitTest(dc, 0, 0, &p, 1), 0);
  EXPECT_EQ(p, 0);
  // Below every line: -1, and mode 2 there clears the anchor.
  EXPECT_EQ(e->HitTest(dc, 10, 150, &p, 2), 0);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(e->m_nSelAnchor, -1);
  // Without a layout: 1.
  auto bare = MakeEngine(text, 0, 0, 100, 200, true);
  EXPECT_EQ(bare->HitTest(dc, 5, 5, &p, 1), 1);
  EXPECT_EQ(p, -1);
}

TEST_F(HitTestTest, LinksAreFoundUnderTheirText) {
  const char text[] = "voir <A HREF=\"coeur.htm\">le coeur</A> ici";
  auto e = MakeEngine(text, 0, 0, 390, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HDC dc = m_mem->dc();
  // "voir " is 40 pixels; "le coeur" follows.
  BSTR target = nullptr;
  EXPECT_EQ(e->GetLinkAt(dc, 45, 5, &target), 0);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(CString(target), "coeur.htm");
  SysFreeString(target);
  target = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(e->GetLinkAt(dc, 40 + 64 + 12, 5, &target), 0);  // "ici"
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(e->GetLinkAt(dc, 2, 5, &target), 0);  // "voir": near the text's start
  EXPECT_EQ(target, nullptr);

  BSTR obj = nullptr;
  int kind = -1, pos = -1;
  EXPECT_EQ(e->GetObjectAt(dc, 45, 5, &obj, &kind, &pos), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(CString(obj), "coeur.htm");
  SysFreeString(obj);
}

TEST_F(HitTestTest, PicturesAndWordsAreFoundAtTheirPoints) {
  // The picture is not in the list: it takes the placeholder's 20 pixels.
  const char text[] = "un mot <IMG SRC=\"p.bmp\"> puis <FLASH SRC=\"film.swf\"> fin";
  auto e = MakeEngine(text, 0, 0, 390, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HDC dc = m_mem->dc();
  struct Case {
    int x;
    int kind;
    const char* text;
    int pos;
  } cases[] = {
      {4 * 8 + 3, 3, "mot", 3},           // inside "mot"
      {7 * 8 + 5, 1, "p.bmp", -1},        // the picture
      {7 * 8 + 20 + 8 + 2, 3, "puis", -1},
  };
  for (const Case& c : cases) {
    BSTR obj = nullptr;
    int kind = -1, pos = -1;
    EXPECT_EQ(e->GetObjectAt(dc, c.x, 5, &obj, &kind, &pos), 0) << c.x;
    EXPECT_EQ(kind, c.kind) << c.x;
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(CString(obj), c.text) << c.x;
    if (c.pos >= 0) {
      EXPECT_EQ(pos, c.pos);
    }
    if (c.kind == 3) {
      EXPECT_EQ(std::string(text).substr(static_cast<size_t>(pos), std::string(c.text).size()), c.text);
    }
    SysFreeString(obj);
  }
  // The Flash movie: after "puis " (5 characters) following the picture.
  BSTR obj = nullptr;
  int kind = -1, pos = -1;
  EXPECT_EQ(e->GetObjectAt(dc, 7 * 8 + 20 + 8 + 40 + 5, 5, &obj, &kind, &pos), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(CString(obj), "film.swf");
  SysFreeString(obj);
  // Nothing under a point below the text; no device context: 1.
  EXPECT_EQ(e->GetObjectAt(dc, 5, 150, &obj, &kind, &pos), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(e->GetObjectAt(nullptr, 5, 5, &obj, &kind, &pos), 1);
}

TEST_F(HitTestTest, WordsKeepTheirEntities) {
  struct Case {
    const char* text;
    int pos;
    const char* word;
    int first;
  } cases[] = {
      {"le c&oelig;ur bat", 5, "c&oelig;ur", 3},
      {"le coeur; bat", 4, "coeur", 3},  // a ";" without "&" ends the word
      {"(abc) def", 2, "abc", 1},
      {"abc", 0, "abc", 0},
      {"x, y", 3, "y", 3},
      {"a b", 1, " ", 1},
  };
  for (const Case& c : cases) {
    CString w;
    int p = c.pos;
    EXPECT_EQ(CQVTextEngine::GetWordAt(w, c.text, &p), 0) << c.text;
    EXPECT_EQ(w, c.word) << c.text;
    EXPECT_EQ(p, c.first) << c.text;
  }
  CString w;
  int p = 10;
  EXPECT_EQ(CQVTextEngine::GetWordAt(w, "abc", &p), 1);
  EXPECT_TRUE(w.IsEmpty());
}

TEST_F(HitTestTest, BubblesAreFoundAndKeepTheirTextWhenTheEngineTextChanges) {
  const char text[] = "avant <BULLE=\"texte de la bulle\">mot</BULLE> apres";
  auto e = MakeEngine(text, 0, 0, 390, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrBubbleZones.GetSize(), 1);
  CString s;
  int index = -1;
  RECT rc{};
  EXPECT_EQ(e->GetBubbleAt(POINT{6 * 8 + 4, 5}, s, &index, &rc), 0);
  EXPECT_EQ(s, "texte de la bulle");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(rc.left, 48);
  EXPECT_EQ(rc.right, 72);
  // The single-line and plain-text walks borrow the engine's text; the
  // zone keeps its own copy.
  BSTR b = CString("<B>autre</B> texte bien plus long que le premier").AllocSysString();
  EXPECT_EQ(e->MarkupToPlainText(&b), 0);
  SysFreeString(b);
  EXPECT_EQ(e->GetBubbleAt(POINT{6 * 8 + 4, 5}, s, &index, &rc), 0);
  EXPECT_EQ(s, "texte de la bulle");
  // Outside the zone: 1, empty answers.
  EXPECT_EQ(e->GetBubbleAt(POINT{2, 5}, s, &index, &rc), 1);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(index, -1);
}

TEST_F(HitTestTest, BubbleRectangleIsInViewCoordinatesWhenScrolled) {
  std::string text = "un<BR>deux<BR>trois<BR><BULLE=\"b\">mot</BULLE><BR>cinq<BR>six<BR>sept";
  auto e = MakeEngine(text.c_str(), 0, 0, 200, 40, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->ScrollLineDown(), 0);
  ASSERT_EQ(e->ScrollLineDown(), 0);
  CString s;
  int index = -1;
  RECT rc{};
  // Line 3 (top 48) is at 28 in the view.
  ASSERT_EQ(e->GetBubbleAt(POINT{4, 30}, s, &index, &rc), 0);
  EXPECT_EQ(s, "b");
  EXPECT_EQ(rc.top, 48 - 20);
  EXPECT_EQ(rc.bottom, 64 - 20);
}

}  // namespace
}  // namespace qv::textengine::test

namespace qv::textengine::test {
namespace {

class TableHitTest : public EngineTest {};

TEST_F(TableHitTest, CharactersOfCellsGivePositionsInTheOuterText) {
  const std::string text =
      "avant<TABLE BORDER=1><TR><TD>abc def</TD><TD>ghi</TD></TR><TR><TD>jkl</TD><TD>mno</TD></TR></TABLE>apres";
  auto e = MakeEngine(text.c_str(), 0, 0, 300, 250, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  auto* t = static_cast<QV_TABLE*>(e->m_arrTables[0]);
  ASSERT_EQ(t->arrCells.GetSize(), 4);
  HDC dc = m_mem->dc();
  int checked = 0;
  for (int c = 0; c < 4; ++c) {
    auto* cell = static_cast<CQVTextEngine*>(t->arrCells[c]);
    const int offset = cell->m_startPosForTable;
    ASSERT_EQ(text.compare(static_cast<size_t>(offset), 3, static_cast<LPCSTR>(cell->GetText().Left(3))), 0);
    for (int p = 0; p + 1 < cell->m_nTextLen; ++p) {
      if (cell->m_pszText[p] == ' ') continue;
      int x = -1, y = -1, line = -1;
      ASSERT_EQ(cell->LocatePosition(dc, &x, &y, &line, p, 0), 0);
      ASSERT_GE(line, 0);
      RECT rc = Line(*cell, line);
      int ox = x + cell->m_nMinX + 1 + e->m_nMinX;
      int oy = rc.top - cell->m_nScrollY + cell->m_nMinY + 1 + e->m_nMinY;
      int hit = -2;
      EXPECT_EQ(e->HitTest(dc, ox, oy, &hit, 1), 0);
      EXPECT_EQ(hit, offset + p) << "cell " << c << " position " << p;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
  // A click in a cell starts the selection in the outer text and in that
  // cell; extending it to another cell covers the cells between.
  auto* first = static_cast<CQVTextEngine*>(t->arrCells[0]);
  int x = 0, y = 0, line = 0;
  first->LocatePosition(dc, &x, &y, &line, 1, 0);
  int hit = -1;
  e->HitTest(dc, x + first->m_nMinX + 1, Line(*first, line).top + first->m_nMinY + 1, &hit, 2);
  EXPECT_EQ(e->m_nSelAnchor, first->m_startPosForTable + 1);
  EXPECT_EQ(first->m_nSelAnchor, 1);
}

// Every shown character of the cells of e's tables, nested ones included, at
// the point where it is drawn (cells hold the outer engine's layout
// coordinates, drawn from its area corner), is hit in the outer text, and
// ink lies in its box. Returns the number of characters checked.
int CheckCells(CQVTextEngine& outer, CQVTextEngine& e, int base, HDC dc, const MemoryDC& mem, int* nestedChecked) {
  int checked = 0;
  for (int i = 0; i < e.m_arrTables.GetSize(); ++i) {
    auto* t = static_cast<QV_TABLE*>(e.m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c) {
      CQVTextEngine* cell = CQVTextEngine::GetTableCell(t, c);
      if (!cell) continue;
      const int offset = base + cell->m_startPosForTable;
      checked += CheckCells(outer, *cell, offset, dc, mem, nestedChecked);
      if (cell->m_arrTables.GetSize() > 0) continue;  // its characters are its tables'
      for (int p = 0; p + 1 < cell->m_nTextLen; ++p) {
        const char ch = cell->m_pszText[p];
        if (ch < 'a' || ch > 'z' || cell->m_pszText[p + 1] < 'a' || cell->m_pszText[p + 1] > 'z') continue;
        int x = -1, y = -1, line = -1;
        if (cell->LocatePosition(dc, &x, &y, &line, p, 0) != 0 || line < 0) {
          ADD_FAILURE() << "not located: cell text \"" << static_cast<LPCSTR>(cell->m_strText) << "\" position " << p;
          continue;
        }
        const RECT rc = *static_cast<RECT*>(cell->m_arrLineRects[line]);
        const int ox = x + cell->m_nMinX + outer.m_nMinX;
        const int oy = rc.top - cell->m_nScrollY + cell->m_nMinY + outer.m_nMinY;
        int hit = -2;
        EXPECT_EQ(outer.HitTest(dc, ox + 1, oy + 1, &hit, 1), 0);
        EXPECT_EQ(hit, offset + p) << "cell text \"" << static_cast<LPCSTR>(cell->m_strText) << "\" position " << p;
        bool ink = false;
        for (int yy = oy; yy < oy + (rc.bottom - rc.top) && !ink; ++yy)
          for (int xx = ox; xx < ox + 8 && !ink; ++xx) ink = mem.Pixel(xx, yy) == 0x000000u;
        EXPECT_TRUE(ink) << "cell text \"" << static_cast<LPCSTR>(cell->m_strText) << "\" position " << p;
        ++checked;
        if (e.m_bIsCell) ++*nestedChecked;
      }
    }
  }
  return checked;
}

TEST_F(TableHitTest, CellsAndNestedCellsAreHitWhereTheyAreDrawnAwayFromTheCornerAndAfterASizeStep) {
  // The nested table in a middle cell, and in the first cell of a table at
  // the top without border (the cell's origin is then the area's corner).
  const std::string texts[] = {
      "avant<TABLE BORDER=2><TR><TD>abc</TD><TD><TABLE BORDER=1><TR><TD>ghi</TD><TD>jkl</TD></TR>"
      "<TR><TD>mno</TD><TD>pqr</TD></TR></TABLE></TD></TR><TR><TD>stu</TD><TD>vwx</TD></TR></TABLE>apres",
      "<TABLE><TR><TD><TABLE BORDER=1><TR><TD>ghi</TD><TD>jkl</TD></TR>"
      "<TR><TD>mno</TD><TD>pqr</TD></TR></TABLE></TD><TD>abc</TD></TR><TR><TD>stu</TD><TD>vwx</TD></TR></TABLE>apres",
  };
  for (int k = 0; k < 6; ++k) {
    const std::string& text = texts[k % 2];
    const int step = k < 2 ? -1 : (k < 4 ? 2 : 0);  // none, larger, smaller
    SCOPED_TRACE("text " + std::to_string(k % 2) + " step " + std::to_string(step));
    auto e = MakeEngine(text.c_str(), 30, 20, 330, 280, true);
    HDC dc = m_mem->dc();
    ASSERT_EQ(e->Layout(dc), 0);
    if (step >= 0) {
      ASSERT_EQ(e->SetTextSizeStep(dc, static_cast<WORD>(step)), 0);
    }
    m_mem->Clear();
    ASSERT_EQ(e->Draw(dc), 0);
    ASSERT_EQ(e->m_arrTables.GetSize(), 1);
    int nested = 0;
    EXPECT_GT(CheckCells(*e, *e, 0, dc, *m_mem, &nested), 12) << "text " << k % 2 << " step " << step;
    EXPECT_GE(nested, 8) << "text " << k % 2 << " step " << step;
    // The nested table lies inside its cell.
    auto* cell = CQVTextEngine::GetTableCell(static_cast<QV_TABLE*>(e->m_arrTables[0]), k % 2 ? 0 : 1);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->m_arrTables.GetSize(), 1);
    const RECT inner = static_cast<QV_TABLE*>(cell->m_arrTables[0])->rcTable;
    EXPECT_GE(inner.left, cell->m_nMinX - 4) << "text " << k % 2 << " step " << step;
    EXPECT_GE(inner.top, cell->m_nMinY - 4) << "text " << k % 2 << " step " << step;
  }
}

}  // namespace
}  // namespace qv::textengine::test
