// Tables with the fixed-metric test face (16-pixel lines, 8-pixel
// characters): grid size, column widths, spans, cell rectangles, nested
// tables, the table error, frames and fills.

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "dialogs/msgbox.h"
#include "textengine/QVTagCatalogues.h"

namespace qv::textengine::test {
namespace {

// The texts of the message boxes shown so far.
std::vector<std::string> RecordedMessages() {
  std::vector<std::string> texts;
  for (const auto& box : qv::dialogs::answered_message_boxes()) texts.push_back(box.text);
  return texts;
}

class TableTest : public EngineTest {
 protected:
  std::unique_ptr<CQVTextEngine> LaidOut(const std::string& markup, int width = 400, int height = 300) {
    auto e = MakeEngine(markup.c_str(), 0, 0, width, height, true);
    EXPECT_EQ(e->Layout(m_mem->dc()), 0);
    return e;
  }
  static QV_TABLE* Table(const CQVTextEngine& e, int i) { return static_cast<QV_TABLE*>(e.m_arrTables[i]); }
  static CQVTextEngine* Cell(const QV_TABLE* t, int i) { return static_cast<CQVTextEngine*>(t->arrCells[i]); }
  static RECT CellRect(const QV_TABLE* t, int i) {
    RECT rc{};
    Cell(t, i)->GetRect(&rc.left, &rc.top, &rc.right, &rc.bottom);
    return rc;
  }
};

TEST_F(TableTest, BorderAndPercentWidthGiveTheGridAndCellRectangles) {
  auto e = LaidOut("<TABLE BORDER=1 WIDTH=\"50%\"><TR><TD>a</TD><TD>b</TD></TR></TABLE>after");
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  QV_TABLE* t = Table(*e, 0);
  EXPECT_EQ(t->nRows, 1);
  EXPECT_EQ(t->nCols, 2);
  EXPECT_EQ(t->nBorder, 1);
  EXPECT_EQ(t->arrColWidth[0], 100);
  EXPECT_EQ(t->arrColWidth[1], 100);
  ASSERT_EQ(t->arrCells.GetSize(), 2);
  EXPECT_STREQ(static_cast<LPCSTR>(Cell(t, 0)->m_strText), "a");
  EXPECT_EQ(Cell(t, 0)->m_startPosForTable, 36);  // just after "<TD>"
  // Border 1: half border 0; padding 2 on the outer sides, 2 inside.
  const RECT c0 = CellRect(t, 0), c1 = CellRect(t, 1);
  EXPECT_EQ(c0.left, 4);
  EXPECT_EQ(c0.top, 4);
  EXPECT_EQ(c0.right, 98);
  EXPECT_EQ(c1.left, 102);
  EXPECT_EQ(c1.right, 196);  // the last column gives back the padding
  // Row height: one 16-pixel line from top 2 (padding taken back) + B + 4.
  EXPECT_EQ(t->arrSlotHeight[0], 23u);
  EXPECT_EQ(c0.bottom, 4 + 23);
  EXPECT_EQ(c1.bottom, 4 + 23);
  EXPECT_EQ(t->rcTable.left, 0);
  EXPECT_EQ(t->rcTable.top, 0);
  EXPECT_EQ(t->rcTable.right, 198);
  EXPECT_EQ(t->rcTable.bottom, 2 + 1 + 23 + 2);
  // The table is one line as high as itself; the text goes on below.
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 2);
  EXPECT_EQ(Line(*e, 0).bottom, 28);
  EXPECT_EQ(Line(*e, 1).top, 28);
  EXPECT_EQ(LineText(*e, 1), "after");
}

TEST_F(TableTest, ColumnsComeFromTheWidestRowAndWidthsFromCellAttributes) {
  auto e = LaidOut(
      "<TABLE><TR><TD WIDTH=30%>a</TD><TD>b</TD><TD>c</TD></TR>"
      "<TR><TD WIDTH=60>d</TD><TD>e</TD></TR></TABLE>",
      300);
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  QV_TABLE* t = Table(*e, 0);
  EXPECT_EQ(t->nRows, 2);
  EXPECT_EQ(t->nCols, 3);
  EXPECT_EQ(t->arrColWidth[0], 90);   // 30% of 300; the later 60 pixels do not shrink it
  EXPECT_EQ(t->arrColWidth[1], 105);  // the other 210 shared
  EXPECT_EQ(t->arrColWidth[2], 105);
  EXPECT_EQ(t->arrOccupied[3], 1);
  EXPECT_EQ(t->arrOccupied[4], 1);
  EXPECT_EQ(t->arrOccupied[5], 0);  // the second row leaves its last slot empty
  ASSERT_EQ(t->arrCellSlot.GetSize(), 5);
  EXPECT_EQ(t->arrCellSlot[3], 3);
  EXPECT_EQ(t->arrCellSlot[4], 4);
}

TEST_F(TableTest, SpansCoverTheirColumnsAndRows) {
  auto e = LaidOut("<TABLE><TR><TD COLSPAN=2>wide</TD></TR><TR><TD ROWSPAN=2>a</TD><TD>b</TD></TR>"
                   "<TR><TD>c</TD><TD>d</TD></TR></TABLE>");
  QV_TABLE* t = Table(*e, 0);
  ASSERT_EQ(t->nCols, 2);
  EXPECT_EQ(t->arrColSpan[0], 2);
  const RECT wide = CellRect(t, 0);
  EXPECT_EQ(wide.left, 4);
  EXPECT_EQ(wide.right, 398);  // spans both columns; not in the last column, so no padding taken
  // ROWSPAN stores the span and marks the slot below; the next cell stays in
  // its row.
  EXPECT_EQ(t->arrRowSpan[2], 2);
  EXPECT_EQ(t->arrOccupied[4], 1);
  EXPECT_EQ(t->arrCellSlot[2], 3);
}

TEST_F(TableTest, SpansAreClampedToTheGrid) {
  auto e = LaidOut("<TABLE><TR><TD COLSPAN=9>a</TD></TR><TR><TD ROWSPAN=7>b</TD><TD>c</TD></TR></TABLE>");
  QV_TABLE* t = Table(*e, 0);
  ASSERT_EQ(t->nRows, 2);
  ASSERT_EQ(t->nCols, 2);
  EXPECT_EQ(t->arrColSpan[0], 2);
  EXPECT_EQ(t->arrRowSpan[2], 1);
  EXPECT_TRUE(RecordedMessages().empty());
  for (int i = 0; i < t->arrCells.GetSize(); ++i) EXPECT_NE(CQVTextEngine::GetTableCell(t, i), nullptr);
}

TEST_F(TableTest, ACellPushedOutsideTheGridIsReportedOnceAndSkipped) {
  auto e = LaidOut("<TABLE BORDER=2><TR><TD COLSPAN=3>x</TD><TD>y</TD></TR></TABLE>");
  QV_TABLE* t = Table(*e, 0);
  ASSERT_EQ(t->nCols, 2);
  ASSERT_EQ(t->arrCells.GetSize(), 2);
  ASSERT_EQ(RecordedMessages().size(), 1u);
  const std::string box = RecordedMessages()[0];
  // Damaged markup, not a lack of memory.
  EXPECT_EQ(box, "Erreur de tableau sur cellule: <TD>y");
  EXPECT_EQ(t->arrCellSlot[1], QV_TABLE_NO_SLOT);
  EXPECT_EQ(CQVTextEngine::GetTableCell(t, 1), nullptr);
  // The table still draws: the first cell's frame is there.
  EXPECT_EQ(e->Draw(m_mem->dc()), 0);
  const RECT c0 = CellRect(t, 0);
  EXPECT_EQ(m_mem->Pixel(c0.left - 3, (c0.top + c0.bottom) / 2), 0x000000u);
  EXPECT_EQ(RecordedMessages().size(), 1u);
}

TEST_F(TableTest, ARaggedTableIsReportedOnceAndItsValidCellsRead) {
  // The cells after the wide one and its neighbour are pushed out of the
  // grid: one box for the table, one for the next damaged table, none
  // claiming a lack of memory.
  std::string markup = "<TABLE><TR><TD COLSPAN=3>x</TD><TD>a</TD><TD>b</TD><TD>c</TD></TR><TR><TD>d</TD></TR></TABLE>";
  markup += " - " + markup;
  auto e = LaidOut("<TABLE><TR><TD>ok</TD></TR></TABLE> - " + markup);
  ASSERT_EQ(e->m_arrTables.GetSize(), 3);
  const auto boxes = RecordedMessages();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box, "Erreur de tableau sur cellule: <TD>b");
    EXPECT_EQ(box.find("memory"), std::string::npos);
  }
  // What is valid is read: the wide cell and the second row's cell.
  QV_TABLE* t = Table(*e, 1);
  ASSERT_EQ(t->arrCells.GetSize(), 5);
  EXPECT_NE(CQVTextEngine::GetTableCell(t, 0), nullptr);
  EXPECT_NE(CQVTextEngine::GetTableCell(t, 1), nullptr);
  for (int i = 2; i < 4; ++i) EXPECT_EQ(CQVTextEngine::GetTableCell(t, i), nullptr);
  ASSERT_NE(CQVTextEngine::GetTableCell(t, 4), nullptr);
  EXPECT_STREQ(static_cast<LPCSTR>(CQVTextEngine::GetTableCell(t, 4)->m_strText), "d");
  EXPECT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(RecordedMessages().size(), 2u);
}

TEST_F(TableTest, UnreadableTablesAreText) {
  // A row with unequal "<td" and "</td" counts; a grid larger than the slot
  // numbers address; page mode.
  std::string huge = "<TABLE><TR>";
  for (int i = 0; i < 300; ++i) huge += "<TD></TD>";
  huge += "</TR>";
  for (int i = 0; i < 300; ++i) huge += "<TR></TR>";
  huge += "</TABLE>";
  for (const std::string& markup : {std::string("<TABLE><TR><TD>a<TD>b</TD></TR></TABLE>"), huge}) {
    auto e = LaidOut(markup);
    EXPECT_EQ(e->m_arrTables.GetSize(), 0);
    EXPECT_EQ(LineText(*e, 0).rfind("<TABLE>", 0), 0u);
  }
  auto page = MakeEngine("<TABLE><TR><TD>cell</TD></TR></TABLE>after", 0, 0, 400, 200, false);
  ASSERT_EQ(page->Layout(m_mem->dc()), 0);
  EXPECT_EQ(page->m_arrTables.GetSize(), 0);
  EXPECT_EQ(LineText(*page, 0).rfind("<TABLE>", 0), 0u);
  EXPECT_EQ(Line(*page, 0).right, 7 * 8);  // only "<TABLE>" takes room: the cell is skipped
  // Drawn as layout placed it: "<TABLE>" as text.
  ASSERT_EQ(page->Draw(m_mem->dc()), 0);
  for (int ch = 0; ch < 7; ++ch) {
    bool ink = false;
    for (int y = 0; y < 16 && !ink; ++y)
      for (int x = ch * 8; x < ch * 8 + 8 && !ink; ++x) ink = m_mem->Pixel(x, y) == 0x000000u;
    EXPECT_TRUE(ink) << "character " << ch;
  }
}

TEST_F(TableTest, ATableAlwaysStartsALine) {
  auto e = LaidOut("before<TABLE><TR><TD>a</TD></TR></TABLE>");
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 2);
  EXPECT_EQ(LineText(*e, 0), "before");
  EXPECT_EQ(Table(*e, 0)->rcTable.top, 16);
  EXPECT_EQ(Table(*e, 0)->nTextPos, 6);
  EXPECT_EQ(e->FindTableAt(6), 0);
  EXPECT_EQ(e->FindTableAt(0), -1);
}

TEST_F(TableTest, ATableFollowedAtOnceByAnotherCountsBothInItsExtent) {
  auto e = LaidOut("<TABLE><TR><TD>a</TD></TR></TABLE><TABLE><TR><TD>b</TD><TD>c</TD></TR></TABLE>");
  ASSERT_GE(e->m_arrTables.GetSize(), 1);
  QV_TABLE* t = Table(*e, 0);
  EXPECT_EQ(t->nRows, 2);
  EXPECT_EQ(t->nCols, 2);
}

TEST_F(TableTest, ARunOfTablesFollowingAtOnceIsReadInLinearWork) {
  // Each table's grid counts the rows of every table after it and takes the
  // widest of their rows; the rows no cell of its own reaches hold no slots
  // and no height. A row span runs into the rows that follow.
  const int n = 2000;
  std::string markup = "<TABLE BORDER=1><TR><TD>a</TD><TD ROWSPAN=2>s</TD></TR></TABLE>";
  for (int i = 1; i < n; ++i)
    markup += i == n - 1 ? "<TABLE><TR><TD>1</TD><TD>2</TD><TD>3</TD></TR></TABLE>" : "<TABLE><TR><TD>b</TD></TR></TABLE>";
  auto e = LaidOut(markup);
  ASSERT_EQ(e->m_arrTables.GetSize(), n);
  long long slots = 0;
  for (int i = 0; i < n; ++i) {
    const QV_TABLE* t = Table(*e, i);
    ASSERT_EQ(t->nRows, n - i) << i;
    ASSERT_EQ(t->nCols, 3) << i;
    slots += t->arrSlotHeight.GetSize();
  }
  EXPECT_LE(slots, 4LL * 3 * n);
  // The first table: its own row, and the second one for the span.
  const QV_TABLE* first = Table(*e, 0);
  EXPECT_EQ(first->arrSlotHeight.GetSize(), 2 * 3);
  EXPECT_EQ(first->arrRowSpan[1], 2);
  EXPECT_EQ(first->arrOccupied[3 + 1], 1);
  // As high as the same table standing alone.
  const QV_TABLE* second = Table(*e, 1);
  EXPECT_EQ(second->arrSlotHeight.GetSize(), 3);
  auto alone = LaidOut("<TABLE><TR><TD>b</TD></TR></TABLE>");
  const RECT rc = Table(*alone, 0)->rcTable;
  EXPECT_EQ(second->rcTable.bottom - second->rcTable.top, rc.bottom - rc.top);
}

TEST_F(TableTest, ANestedTableBelongsToItsCell) {
  const std::string markup =
      "<TABLE BORDER=2><TR><TD><TABLE BORDER=1><TR><TD>in1</TD><TD>in2</TD></TR></TABLE></TD>"
      "<TD>right</TD></TR></TABLE> xx <TABLE WIDTH=100><TR><TD>second</TD></TR></TABLE>";
  auto e = LaidOut(markup);
  // The outer text reads two tables; the nested one is its cell's.
  ASSERT_EQ(e->m_arrTables.GetSize(), 2);
  QV_TABLE* outer = Table(*e, 0);
  EXPECT_EQ(outer->nCols, 2);
  ASSERT_EQ(outer->arrCells.GetSize(), 2);
  CQVTextEngine* cell = Cell(outer, 0);
  BOOL nested = FALSE;
  cell->IsTableText(&nested);
  EXPECT_TRUE(nested);
  ASSERT_EQ(cell->m_arrTables.GetSize(), 1);
  QV_TABLE* inner = Table(*cell, 0);
  EXPECT_EQ(inner->nCols, 2);
  EXPECT_STREQ(static_cast<LPCSTR>(Cell(inner, 1)->m_strText), "in2");
  // The cell's area was enlarged by 2 on the left, top and bottom, 3 on the right.
  // Its box before: left 0 + 2h(2) + 2 + p(2) = 6; right 200 - h(1) - 2 = 197; top 2h + 2 + p = 6.
  EXPECT_EQ(cell->m_nMinX, 4);
  EXPECT_EQ(cell->m_nMaxX, 200);
  EXPECT_EQ(cell->m_nMinY, 4);
  // The second, narrower table has its own right edge and position.
  QV_TABLE* second = Table(*e, 1);
  EXPECT_EQ(second->nTextPos, static_cast<int>(markup.find("<TABLE WIDTH=100>")));
  EXPECT_EQ(e->FindTableAt(second->nTextPos), 1);
  EXPECT_EQ(e->FindTableAt(static_cast<int>(markup.find("<TABLE BORDER=1>"))), -1);
  EXPECT_EQ(second->arrColWidth[0], 100);
  EXPECT_EQ(second->rcTable.right, 100 - 2 - 2 + 2 + 2);
  EXPECT_LT(second->rcTable.right, outer->rcTable.right);
  EXPECT_GT(second->rcTable.top, outer->rcTable.bottom);
}

TEST_F(TableTest, NestedTablesDrawEveryLevel) {
  // Tables nested d deep, each cell a letter followed by the next table:
  // every level draws its letter inside its cell and its cell's frame.
  for (int depth : {2, 3, 5}) {
    std::string markup;
    for (int k = 0; k < depth; ++k) markup += std::string("<TABLE BORDER=1><TR><TD>") + char('a' + k);
    for (int k = 0; k < depth; ++k) markup += "</TD></TR></TABLE>";
    markup += "after";
    m_mem->Clear();
    auto e = MakeEngine(markup.c_str(), 0, 0, 400, 300, true);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    ASSERT_EQ(e->Draw(m_mem->dc()), 0);
    CQVTextEngine* level = e.get();
    for (int k = 0; k < depth; ++k) {
      ASSERT_EQ(level->m_arrTables.GetSize(), 1) << depth << " level " << k;
      const QV_TABLE* t = Table(*level, 0);
      ASSERT_EQ(t->arrCells.GetSize(), 1) << depth << " level " << k;
      const RECT rc = CellRect(t, 0);
      bool ink = false;
      for (int y = rc.top; y < rc.top + 16 && !ink; ++y)
        for (int x = rc.left; x < rc.left + 8 && !ink; ++x) ink = m_mem->Pixel(x, y) != 0xFFFFFFu;
      EXPECT_TRUE(ink) << "depth " << depth << ": the letter of level " << k << " at " << rc.left << "," << rc.top;
      EXPECT_EQ(m_mem->Pixel(rc.left - 2, rc.top + 4), 0x000000u)
          << "depth " << depth << ": the frame of level " << k;
      level = Cell(t, 0);
    }
  }
}

TEST_F(TableTest, RowSpanningCellsFarDownTheArticleKeepTheirHeight) {
  // Tall pictures put the table about 90000 pixels down; the bottom of the
  // row-spanning cell is carried into its last row.
  std::string markup;
  for (int i = 0; i < 3; ++i) markup += "<IMG SRC=\"x.bmp\" WIDTH=10 HEIGHT=30000><BR>";
  markup += "<TABLE><TR><TD>a</TD><TD ROWSPAN=2>l1<BR>l2<BR>l3<BR>l4<BR>l5<BR>l6</TD></TR>"
            "<TR><TD>b</TD></TR></TABLE>";
  auto e = LaidOut(markup, 400, 200000);
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  QV_TABLE* t = Table(*e, 0);
  ASSERT_GT(t->rcTable.top, 65536);
  CQVTextEngine* tall = Cell(t, 1);
  // The cell is laid out where it is, whatever its distance from the top.
  int l, top, r, b;
  tall->GetRect(&l, &top, &r, &b);
  EXPECT_EQ(tall->m_nMinY, top);
  ASSERT_EQ(tall->m_arrLineRects.GetSize(), 6);
  // Both rows together hold the six lines of the spanning cell.
  const int rows = static_cast<int>(t->arrSlotHeight[0] + t->arrSlotHeight[2]);
  EXPECT_GE(rows, 6 * 16);
  EXPECT_GE(b - top, 6 * 16);
  EXPECT_GE(t->rcTable.bottom - t->rcTable.top, 6 * 16);
}

TEST_F(TableTest, FramesAndFillAreDrawnAroundTheCells) {
  auto e = MakeEngine("<TABLE BORDER=2><TR><TD>a</TD><TD>b</TD></TR></TABLE>", 0, 0, 200, 200, true);
  e->m_bFillTables = TRUE;
  e->m_crGrid = RGB(0, 200, 0);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  QV_TABLE* t = Table(*e, 0);
  const RECT c0 = CellRect(t, 0), c1 = CellRect(t, 1);
  // B 2: h 1, q 0. Cell 0 (row 0, column 0): box (l-2-h, t-2-h) to (r+1+q, b-2-p-h).
  const int midY = (c0.top + c0.bottom) / 2;
  EXPECT_EQ(m_mem->Pixel(c0.left - 3, midY), 0x000000u);      // left side
  EXPECT_EQ(m_mem->Pixel(c0.right + 1, midY), 0x000000u);     // right side
  EXPECT_EQ(m_mem->Pixel(c0.left + 10, c0.top - 3), 0x000000u);  // top side
  EXPECT_EQ(m_mem->Pixel(c1.right + 2, midY), 0x000000u);     // last column: right side moved by h
  // The background is the grid colour between frames, the text on top.
  EXPECT_EQ(m_mem->Pixel(c0.left + 40, midY), RGB(0, 200, 0));
  EXPECT_EQ(m_mem->Pixel(t->rcTable.right + 3, midY), 0xFFFFFFu);
  // A second drawing gives the same pixels.
  auto first = m_mem->Snapshot();
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Snapshot(), first);
}

TEST_F(TableTest, AnEmptyCellKeepsItsFrame) {
  auto e = LaidOut("<TABLE BORDER=2><TR><TD>a</TD><TD></TD></TR><TR><TD>b</TD><TD>c</TD></TR></TABLE>", 200);
  QV_TABLE* t = Table(*e, 0);
  ASSERT_EQ(t->arrCells.GetSize(), 4);
  EXPECT_EQ(Cell(t, 1)->m_arrPageStarts.GetSize(), 0);  // nothing to lay out
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // Its box runs over the whole first row: the frame's right side is there.
  const RECT c1 = CellRect(t, 1), c0 = CellRect(t, 0);
  EXPECT_EQ(c1.bottom - c1.top, c0.bottom - c0.top);
  EXPECT_EQ(m_mem->Pixel(c1.right + 2, (c0.top + c0.bottom) / 2), 0x000000u);
}

TEST_F(TableTest, TablesDrawAtTheAreaCorner) {
  // An area away from the corner of the device context: the table's cells
  // and frames move with the text.
  auto e = MakeEngine("<TABLE BORDER=2><TR><TD>a</TD></TR></TABLE>", 50, 40, 250, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  const RECT c0 = CellRect(Table(*e, 0), 0);
  EXPECT_EQ(m_mem->Pixel(50 + c0.left - 3, 40 + (c0.top + c0.bottom) / 2), 0x000000u);
  EXPECT_EQ(m_mem->Pixel(c0.left - 3, (c0.top + c0.bottom) / 2), 0xFFFFFFu);
  // The cell's text: the first black pixels of "a" lie inside the cell box.
  bool ink = false;
  for (int y = 40 + c0.top; y < 40 + c0.top + 16 && !ink; ++y)
    for (int x = 50 + c0.left; x < 50 + c0.left + 8 && !ink; ++x) ink = m_mem->Pixel(x, y) == 0x000000u;
  EXPECT_TRUE(ink);
}

TEST_F(TableTest, ALineLaidOutAgainReadsItsTableOnce) {
  // A tall character between the rows makes the table's line grow and be
  // laid out again from its start.
  auto e = LaidOut("<TABLE><TR><TD>a</TD></TR><FONT SIZE=7>X</FONT><TR><TD>b</TD></TR></TABLE>");
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  EXPECT_EQ(Table(*e, 0)->arrCells.GetSize(), 2);
}

// Where every line of an engine and of its cells (nested ones included) lies.
std::vector<long> Snapshot(const CQVTextEngine& e) {
  std::vector<long> s;
  for (int i = 0; i < e.m_arrLineRects.GetSize(); ++i) {
    const auto* r = static_cast<const RECT*>(e.m_arrLineRects[i]);
    s.insert(s.end(), {r->left, r->top, r->right, r->bottom, static_cast<long>(e.m_arrLineEnd[i])});
  }
  for (int t = 0; t < e.m_arrTables.GetSize(); ++t) {
    const auto* table = static_cast<const QV_TABLE*>(e.m_arrTables[t]);
    s.insert(s.end(), {-1, table->rcTable.left, table->rcTable.top, table->rcTable.right, table->rcTable.bottom});
    for (int c = 0; c < table->arrCells.GetSize(); ++c) {
      const auto* cell = static_cast<const CQVTextEngine*>(table->arrCells.Peek(c));
      RECT rc{};
      cell->GetRect(&rc.left, &rc.top, &rc.right, &rc.bottom);
      s.insert(s.end(), {-2, rc.left, rc.top, rc.right, rc.bottom, cell->m_nTextLen, cell->m_bTableText});
      const std::vector<long> inner = Snapshot(*cell);
      s.insert(s.end(), inner.begin(), inner.end());
    }
  }
  return s;
}

TEST_F(TableTest, CellsOfAnEarlierLayoutLayOutAsNewOnes) {
  // Each layout reads the tables again with the cell engines of the layout
  // before: nothing of their earlier text, size or tables may remain.
  const std::string first =
      "<TABLE BORDER=2><TR><TD><TABLE BORDER=1><TR><TD>in1</TD><TD><B>in2</B></TD></TR></TABLE></TD>"
      "<TD WIDTH=120>right <FONT SIZE=6>big</FONT></TD></TR></TABLE> xx <TABLE><TR><TD>second</TD></TR></TABLE>";
  const std::string other =
      "<TABLE><TR><TD ROWSPAN=2>a long cell text that wraps over several lines of the cell</TD><TD>b</TD></TR>"
      "<TR><TD><I>c</I></TD></TR></TABLE>";
  const std::vector<long> fresh = Snapshot(*LaidOut(first));
  const std::vector<long> freshOther = Snapshot(*LaidOut(other));
  auto e = LaidOut(first);
  EXPECT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Snapshot(*e), fresh);
  e->SetText(other.c_str());
  EXPECT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Snapshot(*e), freshOther);
  e->SetText(first.c_str());
  EXPECT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Snapshot(*e), fresh);
  EXPECT_NE(fresh, freshOther);
}

// Snapshot, with what a layout sets besides the lines of each cell: its
// bounds, origin, working vertices, selection, highlights and scrolling.
std::vector<long> CellState(const CQVTextEngine& e) {
  std::vector<long> s = Snapshot(e);
  for (int t = 0; t < e.m_arrTables.GetSize(); ++t) {
    const auto* table = static_cast<const QV_TABLE*>(e.m_arrTables[t]);
    for (int c = 0; c < table->arrCells.GetSize(); ++c) {
      const auto* cell = static_cast<const CQVTextEngine*>(table->arrCells.Peek(c));
      s.insert(s.end(), {-3, cell->m_nMinX, cell->m_nMaxX, cell->m_nMinY, cell->m_nMaxY, cell->m_nOffsetX,
                         cell->m_nOffsetY, cell->m_nSelAnchor, cell->m_nSelEnd, cell->m_arrLights.GetSize(),
                         cell->m_nScrollY, cell->m_nTopLine, cell->m_startPosForTable, cell->m_strText.GetLength()});
      for (int i = 0; i < cell->m_arrY.GetSize(); ++i) s.push_back(static_cast<long>(cell->m_arrY[i]));
      for (int i = 0; i < cell->m_arrX.GetSize(); ++i) s.push_back(static_cast<long>(cell->m_arrX[i]));
      WORD pages = 0;
      cell->GetPageCount(&pages);
      s.push_back(pages);
    }
  }
  return s;
}

// Two tables between running text: spaced, empty and blank cells, a wrapped
// cell, bold, a row span.
constexpr const char* kTwoTables =
    "intro<TABLE BORDER=1 WIDTH=\"90%\"><TR><TD>a</TD><TD>  spaced  </TD><TD></TD><TD> </TD></TR>"
    "<TR><TD>a</TD><TD>a longer text that wraps over lines</TD><TD><B>b</B></TD><TD>c</TD></TR></TABLE>"
    "between<TABLE BORDER=2><TR><TD ROWSPAN=2>a</TD><TD>x</TD></TR><TR><TD>y</TD></TR></TABLE>end";

TEST_F(TableTest, ALayoutAgainGivesEveryCellWhatANewLayoutWould) {
  // Cells whose text, look and place stay the same keep their layout from
  // one layout to the next; whatever was done to them in between (scrolled,
  // selected, highlighted), and whatever changed around them (text, width,
  // size step, font), the result is that of a new engine.
  const std::string markup = kTwoTables;
  HDC dc = m_mem->dc();
  auto fresh = [&](const std::string& text, int width, WORD step) {
    auto e = MakeEngine(text.c_str(), 0, 0, width, 300, true);
    if (step) e->SetTextSizeStep(nullptr, step);
    EXPECT_EQ(e->Layout(dc), 0);
    return CellState(*e);
  };
  auto e = MakeEngine(markup.c_str(), 0, 0, 400, 300, true);
  ASSERT_EQ(e->Layout(dc), 0);
  const std::vector<long> first = CellState(*e);
  EXPECT_EQ(first, fresh(markup, 400, 0));
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), first);

  // Scrolled, paged, selected and highlighted, then laid out again.
  auto* cell = Cell(Table(*e, 0), 5);
  cell->SetSelectionStart(0);
  cell->SetSelectionEnd(4);
  EXPECT_EQ(cell->AddHighlight(0x00FF00), 0);
  e->OffsetVertical(-37);
  e->AlignTables();
  e->NextPage();
  e->OnSelectionChange(2, CQVTextEngine::QV_HIT_START, -1);
  e->OnSelectionChange(40, CQVTextEngine::QV_HIT_EXTEND, -1);
  EXPECT_NE(CellState(*e), first);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), first);
  // A cell laid out on its own (at the origin) in between.
  EXPECT_EQ(Cell(Table(*e, 1), 1)->Layout(dc), 0);
  EXPECT_NE(CellState(*e), first);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), first);

  // One cell's text changes.
  std::string other = markup;
  other.replace(other.find("<TD>y</TD>"), 10, "<TD>yy yy yy yy yy yy yy yy yy yy yy yy yy</TD>");
  e->SetText(other.c_str());
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), fresh(other, 400, 0));
  e->SetText(markup.c_str());
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), first);

  // Another width, another size step, another base font.
  e->SetRect(0, 0, 600, 300);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), fresh(markup, 600, 0));
  e->SetRect(0, 0, 400, 300);
  ASSERT_EQ(e->Layout(dc), 0);
  // The step reaches the cells of the current layout, which are laid out
  // with it at the next layout.
  e->SetTextSizeStep(nullptr, 2);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), fresh(markup, 400, 2));
  EXPECT_NE(CellState(*e), first);
  e->SetTextSizeStep(nullptr, 1);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(CellState(*e), first);
  e->SetTextColor(10, 20, 30);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(Snapshot(*e), Snapshot(*LaidOut(markup)));
  for (int c = 0; c < Table(*e, 0)->arrCells.GetSize(); ++c)
    EXPECT_EQ(Cell(Table(*e, 0), c)->m_crText, RGB(10, 20, 30)) << c;
}

std::string DescribeTables(const CQVTextEngine& e);

TEST_F(TableTest, AnUnchangedTableKeepsItsCellsAsTheyStand) {
  // A layout of the same text keeps a table whose place, look and cells are
  // unchanged as it stands, its cells untouched; whatever reaches a cell, or
  // moves or changes its table, lays the table out again.
  const std::string markup = kTwoTables;
  HDC dc = m_mem->dc();
  auto e = MakeEngine(markup.c_str(), 0, 0, 400, 300, true);
  ASSERT_EQ(e->Layout(dc), 0);
  const std::vector<long> first = CellState(*e);
  EXPECT_EQ(first, CellState(*LaidOut(markup)));
  EXPECT_EQ(DescribeTables(*e), DescribeTables(*LaidOut(markup)));
  ASSERT_EQ(e->m_arrTables.GetSize(), 2);
  const auto* kept = static_cast<const CQVTextEngine*>(Table(*e, 1)->arrCells.Peek(2));
  // A mark no layout of the cell leaves: gone only if the cell is laid out
  // again or reset.
  const auto mark = [&](const QV_TABLE* t, int c) -> int& {
    return const_cast<CQVTextEngine*>(static_cast<const CQVTextEngine*>(t->arrCells.Peek(c)))->m_nTopLine;
  };
  for (int t = 0; t < 2; ++t) mark(Table(*e, t), 1) = 77;
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(Table(*e, 1)->arrCells.Peek(2), kept);
  EXPECT_EQ(mark(Table(*e, 0), 1), 77);
  EXPECT_EQ(mark(Table(*e, 1), 1), 77);
  EXPECT_EQ(DescribeTables(*e), DescribeTables(*LaidOut(markup)));
  mark(Table(*e, 0), 1) = 0;
  mark(Table(*e, 1), 1) = 77;

  // Reached through the table (selected, highlighted here): laid out again,
  // the other table kept.
  auto* reached = Cell(Table(*e, 0), 5);
  reached->SetSelectionStart(0);
  reached->SetSelectionEnd(4);
  EXPECT_EQ(reached->AddHighlight(0x00FF00), 0);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_EQ(mark(Table(*e, 1), 1), 77);
  mark(Table(*e, 1), 1) = 0;
  EXPECT_EQ(CellState(*e), first);
  // Scrolled: the cells are not reached (they take the scroll when the
  // walks come to them), and the layout puts them back where it placed them.
  for (int step = 0; step < 2; ++step) {
    mark(Table(*e, 0), 1) = mark(Table(*e, 1), 1) = 77;
    e->OffsetVertical(-37);
    e->ScrollToY(25);
    if (step == 1) e->AlignTables();
    EXPECT_EQ(mark(Table(*e, 0), 1), 77) << step;
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(mark(Table(*e, 0), 1), 77) << step;
    EXPECT_EQ(mark(Table(*e, 1), 1), 77) << step;
    mark(Table(*e, 0), 1) = mark(Table(*e, 1), 1) = 0;
    EXPECT_EQ(CellState(*e), first) << step;
  }
  // Reached by the engine's own walks over every cell: selecting, paging.
  for (int step = 1; step < 3; ++step) {
    mark(Table(*e, 0), 1) = mark(Table(*e, 1), 1) = 77;
    if (step == 1) e->OnSelectionChange(2, CQVTextEngine::QV_HIT_START, -1);
    if (step == 2) e->NextPage();
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(CellState(*e), first) << step;
    EXPECT_NE(mark(Table(*e, 0), 1), 77) << step;
    EXPECT_NE(mark(Table(*e, 1), 1), 77) << step;
  }
  // Drawn: laid out again.
  mark(Table(*e, 0), 1) = mark(Table(*e, 1), 1) = 77;
  EXPECT_EQ(e->Draw(dc), 0);
  ASSERT_EQ(e->Layout(dc), 0);
  EXPECT_NE(mark(Table(*e, 0), 1), 77);
  mark(Table(*e, 1), 1) = 0;
  EXPECT_EQ(CellState(*e), first);

  // A paragraph before the tables changes: the tables move down, and a table
  // whose text changes takes the cells it had as any changed table does.
  const std::vector<std::string> others = {
      "intro that is now a much longer paragraph, wrapping over two lines or more of the area" + markup.substr(5),
      [&] {
        std::string o = markup;
        o.replace(o.find("<TD>y</TD>"), 10, "<TD>yy yy yy yy yy yy yy yy yy yy yy yy yy</TD>");
        return o;
      }(),
      "<B>" + markup + "</B>"};
  for (const std::string& other : others) {
    e->SetText(other.c_str());
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(CellState(*e), CellState(*LaidOut(other))) << other;
    EXPECT_EQ(DescribeTables(*e), DescribeTables(*LaidOut(other))) << other;
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(CellState(*e), CellState(*LaidOut(other))) << other;
    e->SetText(markup.c_str());
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(CellState(*e), first) << other;
  }

  // A table whose cell holds a table is kept with it, unless a cell of the
  // inner table is reached.
  const std::string nested =
      "x<TABLE WIDTH=400><TR><TD>outer</TD><TD><TABLE BORDER=1><TR><TD>in a</TD><TD>in b</TD></TR>"
      "<TR><TD>1</TD><TD>2</TD></TR></TABLE></TD></TR></TABLE>y";
  auto n = LaidOut(nested);
  const std::vector<long> nestedFirst = CellState(*n);
  const std::string nestedTables = DescribeTables(*n);
  const auto* holder = static_cast<const CQVTextEngine*>(Table(*n, 0)->arrCells.Peek(1));
  ASSERT_EQ(holder->m_arrTables.GetSize(), 1);
  const QV_TABLE* inner = static_cast<const QV_TABLE*>(holder->m_arrTables[0]);
  mark(inner, 0) = 77;
  ASSERT_EQ(n->Layout(dc), 0);
  EXPECT_EQ(mark(inner, 0), 77);
  EXPECT_EQ(DescribeTables(*n), nestedTables);
  mark(inner, 0) = 0;
  EXPECT_EQ(CellState(*n), nestedFirst);
  static_cast<CQVTextEngine*>(inner->arrCells[1])->SetSelectionStart(1);
  mark(inner, 0) = 77;
  ASSERT_EQ(n->Layout(dc), 0);
  holder = static_cast<const CQVTextEngine*>(Table(*n, 0)->arrCells.Peek(1));
  ASSERT_EQ(holder->m_arrTables.GetSize(), 1);
  inner = static_cast<const QV_TABLE*>(holder->m_arrTables[0]);
  EXPECT_NE(mark(inner, 0), 77);
  EXPECT_EQ(static_cast<const CQVTextEngine*>(inner->arrCells.Peek(1))->m_nSelAnchor, -1);
  EXPECT_EQ(CellState(*n), nestedFirst);
  EXPECT_EQ(DescribeTables(*n), nestedTables);

  // Another place (width, offset), look, size step: laid out again.
  for (int step = 0; step < 3; ++step) {
    mark(Table(*e, 0), 1) = mark(Table(*e, 1), 1) = 77;
    if (step == 0) e->SetRect(0, 0, 600, 300);
    if (step == 1) e->SetRect(0, 10, 400, 300);
    if (step == 2) e->SetTextColor(10, 20, 30);
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_NE(mark(Table(*e, 1), 1), 77) << step;
    auto fresh = MakeEngine(markup.c_str(), 0, step == 1 ? 10 : 0, step == 0 ? 600 : 400, 300, true);
    if (step == 2) fresh->SetTextColor(10, 20, 30);
    ASSERT_EQ(fresh->Layout(dc), 0);
    EXPECT_EQ(CellState(*e), CellState(*fresh)) << step;
    e->SetRect(0, 0, 400, 300);
  }
}

TEST_F(TableTest, LayoutLeavesTheDeviceContextFontAsItWas) {
  // Cells measure from the fonts their table's walk resolved; whatever each
  // walk selects, the DC ends with the font it had, layout after layout.
  const std::string markup =
      "x<TABLE BORDER=1><TR><TD>a &alpha; b</TD><TD><B>bold</B> <TABLE><TR><TD>in</TD></TR></TABLE></TD></TR>"
      "<TR><TD><FONT SIZE=6>big</FONT></TD><TD>plain</TD></TR></TABLE>y";
  HDC dc = m_mem->dc();
  const HGDIOBJ own = GetCurrentObject(dc, OBJ_FONT);
  auto e = MakeEngine(markup.c_str(), 0, 0, 400, 300, true);
  std::vector<long> first;
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(e->Layout(dc), 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own) << pass;
    if (pass == 0)
      first = Snapshot(*e);
    else
      EXPECT_EQ(Snapshot(*e), first) << pass;
  }
}

// A table record as text: grid, border, position, column widths, spans,
// occupation, row heights, the slot of each cell, the rectangle and flags.
std::string Describe(const QV_TABLE& t) {
  std::ostringstream os;
  auto list = [&](const char* name, const auto& a) {
    os << ' ' << name << '[';
    for (int i = 0; i < a.GetSize(); ++i) os << (i ? "," : "") << static_cast<unsigned long>(a[i]);
    os << ']';
  };
  os << t.nRows << 'x' << t.nCols << " b" << t.nBorder << " @" << t.nTextPos;
  list("w", t.arrColWidth);
  list("set", t.arrColWidthSet);
  list("cs", t.arrColSpan);
  list("rs", t.arrRowSpan);
  list("occ", t.arrOccupied);
  list("h", t.arrSlotHeight);
  list("slot", t.arrCellSlot);
  os << " cells" << t.arrCells.GetSize() << " rc(" << t.rcTable.left << ',' << t.rcTable.top << ','
     << t.rcTable.right << ',' << t.rcTable.bottom << ')' << (t.bFinished ? " done" : "")
     << (t.bErrorShown ? " error" : "");
  return os.str();
}

// The tables an engine read, outer ones first then those of each cell.
std::string DescribeTables(const CQVTextEngine& e) {
  std::string s;
  for (int i = 0; i < e.m_arrTables.GetSize(); ++i) {
    const auto* t = static_cast<const QV_TABLE*>(e.m_arrTables[i]);
    s += (s.empty() ? "" : " | ") + Describe(*t);
    for (int c = 0; c < t->arrCells.GetSize(); ++c) {
      const std::string inner = DescribeTables(*static_cast<const CQVTextEngine*>(t->arrCells.Peek(c)));
      if (!inner.empty()) s += " {" + inner + "}";
    }
  }
  return s.empty() ? "none" : s;
}

// The grid of the "<TABLE" tag read by layout, where a faster scan could read
// otherwise: names in any case or cut by the text's end, values with and
// without quotes, names inside values, nested tables, ragged rows, spans and
// widths over the edge, tags cut by the text's end, a table following
// another at once.
TEST_F(TableTest, TheTableTagAndCellAttributesAreReadAsWritten) {
  struct Case {
    const char* markup;
    const char* grid;  // rows x cols, border, column widths (first table)
  } cases[] = {
      {"<TABLE BORDER=3 WIDTH=\"50%\"><TR><TD>a</TD><TD>b</TD></TR></TABLE>", "1x2 b3 w[100,100]"},
      {"<TABLE border=3 width=\"50%\"><TR><TD>a</TD><TD>b</TD></TR></TABLE>", "1x2 b3 w[100,100]"},
      {"<TABLE BoRdEr=\"4\" wIdTh=120><tr><td>a</td><td>b</td><Td>c</tD></tR></table>", "1x3 b4 w[40,40,40]"},
      {"<TABLE WIDTH=\"BORDER=4\"><TR><TD>a</TD></TR></TABLE>", "1x1 b4 w[0]"},
      {"<TABLE BORDER=\"2\"WIDTH=\"10%\"><TR><TD>a</TD></TR></TABLE>", "1x1 b2 w[40]"},
      {"<TABLE BORDER=1234567890 WIDTH=1234567890><TR><TD>a</TD></TR></TABLE>", "1x1 b0 w[0]"},
      {"<TABLE BORDER=999 WIDTH=99999><TR><TD>a</TD></TR></TABLE>", "1x1 b100 w[30000]"},
      {"<TABLE BORDER=-5 WIDTH=\"-10%\"><TR><TD>a</TD></TR></TABLE>", "1x1 b0 w[0]"},
      {"<TABLE BORDER= 7 WIDTH=\" 25%\"><TR><TD>a</TD></TR></TABLE>", "1x1 b0 w[0]"},
      {"<TABLE BORDERX=5 WIDTH =50><TR><TD>a</TD></TR></TABLE>", "1x1 b0 w[400]"},
      {"<TABLE WIDTH=200><TR><TD WIDTH=50%>a</TD><TD>b</TD></TR><TR><TD width=\"30\">c</TD><TD>d</TD></TR></TABLE>",
       "2x2 b0 w[100,100]"},
      {"<TABLE WIDTH=200><TR><TD Width=\"150\">a</TD><TD>b</TD><TD>c</TD></TR></TABLE>", "1x3 b0 w[150,25,25]"},
      {"<TABLE><TR><TD colspan=2>a</TD></TR><TR><TD RowSpan=\"2\">b</TD><TD>c</TD></TR><TR><TD>d</TD></TR></TABLE>",
       "3x2 b0 w[200,200]"},
      {"<TABLE><TR><TD COLSPAN=0>a</TD><TD ROWSPAN=-4>b</TD><TD COLSPAN=12345678901>c</TD></TR></TABLE>",
       "1x3 b0 w[133,133,133]"},
      // Nested tables count none of their rows and cells.
      {"<TABLE><TR><TD><table><tr><td>x</td><td>y</td><td>z</td></tr><tr><td>w</td></tr></table></TD></TR></TABLE>",
       "1x1 b0 w[400]"},
      {"<TABLE><TR><TD><TABLE><TR><TD>x</TD><TD>y</TD></TR></TABLE></TD><TD>b</TD></TR><TR><TD>c</TD></TR></TABLE>",
       "2x2 b0 w[200,200]"},
      // A table following at once belongs to the first one's extent; two
      // characters later it does not.
      {"<TABLE><TR><TD>a</TD></TR></TABLE> <TABLE><TR><TD>b</TD><TD>c</TD></TR></TABLE>", "2x2 b0 w[200,200]"},
      {"<TABLE><TR><TD>a</TD></TR></TABLE>  <TABLE><TR><TD>b</TD><TD>c</TD></TR></TABLE>", "1x1 b0 w[400]"},
      // Unequal "<td" and "</td" counts in a row: not a table.
      {"<TABLE><tr><td>a</TD><Td>b</tr></TABLE>", "none"},
      {"<TABLE><TR><TD>a</TD><TD>b</TR><TR><TD>c</TD></TR></TABLE>", "none"},
      // Cut by the text's end: in a name, a value, a closing tag.
      {"<TABLE BORDER=5 WIDT", "0x0 b5"},
      {"<TABLE BORDER=5 WIDTH=", "0x0 b5"},
      {"<TABLE BORDER=", "0x0 b0"},
      {"<TABLE BORD", "0x0 b0"},
      {"<TABLE><TR><TD>a</TD></TR><TR><TD>b</TD></T", "2x1 b0 w[400]"},
      {"<TABLE><TR><TD>a</TD><TD>b</TD></TR", "1x2 b0 w[200,200]"},
      {"<TABLE><TR><TD>a</TD><TD>b</TD></T", "1x0 b0"},
      {"<TABLE><TR><TD>a</TD><TD>b</TD></", "1x0 b0"},
  };
  for (const Case& c : cases) {
    auto e = LaidOut(c.markup);
    std::string grid = "none";
    if (e->m_arrTables.GetSize() > 0) {
      const QV_TABLE* t = Table(*e, 0);
      grid = std::to_string(t->nRows) + "x" + std::to_string(t->nCols) + " b" + std::to_string(t->nBorder);
      if (t->nCols > 0) {
        grid += " w[";
        for (int i = 0; i < t->nCols; ++i) grid += (i ? "," : "") + std::to_string(t->arrColWidth[i]);
        grid += "]";
      }
    }
    EXPECT_EQ(grid, c.grid) << c.markup;
  }
}

TEST_F(TableTest, CellSpansAndWidthsAreReadInAnyCase) {
  struct Case {
    const char* markup;
    const char* table;
  } cases[] = {
      {"<TABLE><TR><TD colspan=2>a</TD></TR><TR><TD RowSpan=\"2\">b</TD><TD>c</TD></TR><TR><TD>d</TD></TR></TABLE>",
       "cs[2,1,1,1,1,1] rs[1,1,2,1,1,1] occ[1,1,1,1,1,0] slot[0,2,3,4]"},
      {"<TABLE><TR><TD COLSPAN=0>a</TD><TD ROWSPAN=-4>b</TD><TD COLSPAN=12345678901>c</TD></TR></TABLE>",
       "cs[1,1,1] rs[1,1,1] occ[1,1,1] slot[0,1,2]"},
      {"<TABLE><TR><TD COLSPAN=\"3\">a</TD><TD>b</TD></TR><TR><TD ROWSPAN=5>c</TD><TD>d</TD></TR></TABLE>",
       "cs[2,1,1,1] rs[1,1,1,1] occ[1,1,1,1] slot[0,65535,2,3]"},
      {"<TABLE><TR><TD ROWSPAN=2 COLSPAN=2>a</TD></TR><TR></TR></TABLE>", "cs[1,1] rs[2,1] occ[1,1] slot[0]"},
  };
  for (const Case& c : cases) {
    auto e = LaidOut(c.markup);
    ASSERT_EQ(e->m_arrTables.GetSize(), 1) << c.markup;
    const std::string all = Describe(*Table(*e, 0));
    const size_t from = all.find(" cs["), to = all.find(" h[");
    std::string got = all.substr(from + 1, to - from - 1) + all.substr(all.find(" slot["), all.find(" cells") - all.find(" slot["));
    EXPECT_EQ(got, c.table) << c.markup;
  }
}

// Widths far beyond any number a product holds: cut to the widest table,
// in the tag and in a cell.
TEST_F(TableTest, PercentWidthsBeyondAnyNumberAreCut) {
  auto e = LaidOut("<TABLE WIDTH=\"9999999999999999999999999%\"><TR><TD WIDTH=\"-99999999999999999999999%\">a</TD>"
                   "<TD>b</TD></TR></TABLE>");
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  const QV_TABLE* t = Table(*e, 0);
  EXPECT_EQ(t->rcTable.left, 0);
  EXPECT_EQ(t->arrColWidth[0], 0);
  EXPECT_EQ(t->arrColWidth[1], 30000);
  auto narrow = LaidOut("<TABLE WIDTH=\"-9999999999999999999999999%\"><TR><TD WIDTH=\"99999999999999999999999%\">a</TD>"
                        "</TR></TABLE>");
  ASSERT_EQ(narrow->m_arrTables.GetSize(), 1);
  EXPECT_EQ(Table(*narrow, 0)->arrColWidth[0], 0);
}

// Layout passes over a cell's content to its "</TD>" (in any case): nested
// tables belong to the cell, up to their own end; the cell engines hold what
// lies between the "<TD" tag and that end.
TEST_F(TableTest, ACellRunsToItsEndTagPastNestedTables) {
  struct Case {
    const char* markup;
    const char* cells;  // the texts of the first table's cells
  } cases[] = {
      {"<TABLE><TR><TD>a<table><tr><td>x</td></tr></table>b</TD><TD>c</TD></TR></TABLE>",
       "[a<table><tr><td>x</td></tr></table>b][c]"},
      {"<TABLE><TR><TD>a</td><TD>b</tD></TR></TABLE>", "[a][b]"},
      {"<TABLE><TR><TD>a<TABLE><TR><TD>x</TD></TR></TABLE><TABLE><TR><TD>y</TD></TR></TABLE>b</TD></TR></TABLE>",
       "[a<TABLE><TR><TD>x</TD></TR></TABLE><TABLE><TR><TD>y</TD></TR></TABLE>b]"},
      // The nested table ends at the outer one's end: the cell never ends.
      {"<TABLE><TR><TD>a<TABLE><TR><TD>x</TD></TR></TD></TR></TABLE>", ""},
      {"<TABLE><TR><TD>a</TD><TD>b<TABLE><TR><TD>x", "[a]"},
      {"<TABLE><TR><TD>a</TD><TD>no end", "[a]"},
  };
  for (const Case& c : cases) {
    auto e = LaidOut(c.markup);
    std::string cells = "none";
    if (e->m_arrTables.GetSize() > 0) {
      cells.clear();
      const QV_TABLE* t = Table(*e, 0);
      for (int i = 0; i < t->arrCells.GetSize(); ++i) cells += "[" + std::string(static_cast<LPCSTR>(Cell(t, i)->m_strText)) + "]";
    }
    EXPECT_EQ(cells, c.cells) << c.markup;
    EXPECT_EQ(static_cast<int>(e->m_arrLineEnd[e->m_arrLineEnd.GetSize() - 1]), e->m_nTextLen) << c.markup;
  }
}

// Records of an earlier layout are reused: every table reads as on a new
// engine, whatever the engine read before (larger or smaller grids, errors
// reported, nested tables), and the same text twice reads the same.
TEST_F(TableTest, TableRecordsOfAnEarlierLayoutReadAsNewOnes) {
  const std::string first =
      "<TABLE BORDER=2 WIDTH=\"90%\"><TR><TD WIDTH=100>a</TD><TD COLSPAN=2>b</TD></TR>"
      "<TR><TD ROWSPAN=2>c</TD><TD>d</TD><TD>e</TD></TR><TR><TD>f</TD><TD>g</TD></TR></TABLE>"
      " text <TABLE><TR><TD COLSPAN=3>x</TD><TD>y</TD></TR></TABLE>"
      " <TABLE><TR><TD><TABLE BORDER=1><TR><TD>in</TD><TD>in2</TD></TR></TABLE></TD></TR></TABLE>";
  const std::string second = [] {
    std::string s = "<TABLE WIDTH=150><TR><TD>1</TD></TR></TABLE>";
    for (int i = 0; i < 6; ++i) s += " <TABLE BORDER=1><TR><TD>p</TD><TD WIDTH=20%>q</TD></TR></TABLE>";
    return s;
  }();
  auto fresh = [&](const std::string& markup, size_t* boxes) {
    qv::dialogs::clear_answered_message_boxes();
    auto e = LaidOut(markup);
    *boxes = RecordedMessages().size();
    return std::make_pair(DescribeTables(*e), Snapshot(*e));
  };
  size_t firstBoxes = 0, secondBoxes = 0;
  const auto firstFresh = fresh(first, &firstBoxes);
  const auto secondFresh = fresh(second, &secondBoxes);
  EXPECT_EQ(firstBoxes, 1u);  // the cell pushed outside its grid
  EXPECT_NE(firstFresh.first.find(" error"), std::string::npos);

  auto e = MakeEngine(first.c_str(), 0, 0, 400, 300, true);
  for (const std::string* markup : {&first, &first, &second, &first, &second, &second}) {
    const bool isFirst = markup == &first;
    e->SetText(markup->c_str());
    qv::dialogs::clear_answered_message_boxes();
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    EXPECT_EQ(DescribeTables(*e), isFirst ? firstFresh.first : secondFresh.first);
    EXPECT_EQ(Snapshot(*e), isFirst ? firstFresh.second : secondFresh.second);
    EXPECT_EQ(RecordedMessages().size(), isFirst ? firstBoxes : secondBoxes);
  }
}

// More tables than the records kept for the next layout, and a grid too
// large to keep: every layout reads them all alike.
TEST_F(TableTest, ManyTablesAndLargeGridsReadAlikeAtEveryLayout) {
  std::string markup = "<TABLE>";
  for (int r = 0; r < 180; ++r) markup += "<TR><TD>a</TD><TD>b</TD><TD>c</TD><TD>d</TD><TD>e</TD><TD>f</TD></TR>";
  markup += "</TABLE>";
  for (int i = 0; i < 600; ++i) markup += "<TABLE><TR><TD>" + std::to_string(i) + "</TD></TR></TABLE>";
  auto e = LaidOut(markup, 400, 300);
  ASSERT_EQ(e->m_arrTables.GetSize(), 601);
  const std::string tables = DescribeTables(*e);
  const std::vector<long> lines = Snapshot(*e);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    EXPECT_EQ(DescribeTables(*e), tables);
    EXPECT_EQ(Snapshot(*e), lines);
  }
  e->SetText("<TABLE><TR><TD>only</TD></TR></TABLE>");
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(DescribeTables(*e), DescribeTables(*LaidOut("<TABLE><TR><TD>only</TD></TR></TABLE>")));
}

TEST_F(TableTest, ACellNarrowerThanItsBordersHoldsNothing) {
  // Eight pixels leave the cell no width: its text is not laid out (it used
  // to add empty lines down its open bottom until memory ran out).
  for (const char* markup : {"<TABLE WIDTH=8><TR><TD>1</TD></TR></TABLE>after",
                             "<TABLE WIDTH=8><TR><TD>a b</TD></TR></TABLE><TABLE><TR><TD>c</TD></TR></TABLE>"}) {
    auto e = LaidOut(markup);
    ASSERT_GE(e->m_arrTables.GetSize(), 1) << markup;
    CQVTextEngine* cell = Cell(Table(*e, 0), 0);
    WORD pages = 7;
    cell->GetPageCount(&pages);
    EXPECT_EQ(pages, 0) << markup;
    EXPECT_GT(e->m_arrLineRects.GetSize(), 0) << markup;
  }
}

TEST_F(TableTest, StrayTableTagsFinishNothing) {
  auto e = LaidOut("<TABLE><TR><TD>a</TD></TR></TABLE> text </TD> more </TABLE> end");
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  QV_TABLE* t = Table(*e, 0);
  EXPECT_EQ(t->arrCells.GetSize(), 1);
  const int tableBottom = t->rcTable.bottom;
  ASSERT_GE(e->m_arrLineRects.GetSize(), 2);
  EXPECT_EQ(Line(*e, 1).bottom - Line(*e, 1).top, 16);
  EXPECT_EQ(t->rcTable.bottom, tableBottom);
}

TEST_F(TableTest, TheTableArticleOfTheCorpusReadsEveryTable) {
  const char* src = std::getenv("QV_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : QV_SOURCE_ROOT) + "/data/corpus/tableaux.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_FALSE(ss.str().empty());
  auto e = LaidOut(ss.str(), 400, 300);
  // Six tables in the text; the nested one is its cell's; one cell is pushed
  // outside its grid.
  ASSERT_EQ(e->m_arrTables.GetSize(), 6);
  int nested = 0;
  for (int i = 0; i < e->m_arrTables.GetSize(); ++i) {
    QV_TABLE* t = Table(*e, i);
    EXPECT_TRUE(t->bFinished) << i;
    for (int c = 0; c < t->arrCells.GetSize(); ++c) nested += Cell(t, c)->m_arrTables.GetSize();
  }
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(e->Draw(m_mem->dc()), 0);
}

// A table taller than the area: the page below it starts where it ends, so
// the pictures and text after it lay out in one continuous column.
TEST_F(TableTest, ALineTallerThanThePageLeavesTheRestOfTheLayoutIntact) {
  std::string rows;
  for (int i = 0; i < 8; ++i) rows += "<TR><TD>row</TD></TR>";
  const std::string table = "intro<TABLE BORDER=1>" + rows + "</TABLE>";
  std::string text;
  for (int i = 0; i < 12; ++i) text += "word word word ";
  struct Case {
    const char* what;
    int height;
    std::string markup;
  } cases[] = {
      {"picture after the table", 60, table + "a <IMG SRC=\"f1.bmp\" WIDTH=20 HEIGHT=30> b " + text},
      {"picture as tall as the area", 60, table + "<IMG SRC=\"f1.bmp\" WIDTH=20 HEIGHT=60>" + text},
      {"two tables", 40, table + "a <IMG SRC=\"f1.bmp\" WIDTH=20 HEIGHT=30>" + table + text},
      {"text only", 60, table + text},
  };
  for (const Case& c : cases) {
    auto e = MakeEngine(c.markup.c_str(), 0, 0, 200, c.height, true);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0) << c.what;
    EXPECT_TRUE(e->m_bRectMode) << c.what;
    const int n = e->m_arrLineRects.GetSize();
    ASSERT_GT(n, 3) << c.what;
    EXPECT_EQ(static_cast<int>(e->m_arrLineEnd[n - 1]), e->m_nTextLen) << c.what;
    for (int i = 1; i < n; ++i) {
      EXPECT_EQ(Line(*e, i).top, Line(*e, i - 1).bottom) << c.what << " line " << i;
      EXPECT_GT(Line(*e, i).bottom, Line(*e, i).top) << c.what << " line " << i;
    }
    EXPECT_GT(Line(*e, 1).bottom - Line(*e, 1).top, c.height) << c.what;  // the table's line
    // Pages: increasing starts (a last line passing the page's bottom leaves
    // an empty last page, as anywhere); scrolling page by page reaches the
    // page of the last line.
    WORD pages = 0;
    e->GetPageCount(&pages);
    ASSERT_GE(pages, 2) << c.what;
    ASSERT_EQ(e->m_arrPageStarts.GetSize(), pages + 1) << c.what;
    EXPECT_EQ(e->m_arrPageStarts[pages], n) << c.what;
    int lastPage = 0;
    for (int p = 1; p <= pages; ++p) {
      if (e->m_arrPageStarts[p] == n) break;
      EXPECT_GT(e->m_arrPageStarts[p], e->m_arrPageStarts[p - 1]) << c.what;
      lastPage = p;
    }
    WORD cur = 0, before = 0;
    for (int k = 0; k < 200; ++k) {
      e->NextPage();
      e->GetCurrentPage(&cur);
      EXPECT_GE(cur, before) << c.what;
      before = cur;
    }
    EXPECT_EQ(cur, lastPage) << c.what;
    EXPECT_EQ(e->m_nScrollY, Line(*e, n - 1).bottom) << c.what;
    EXPECT_EQ(e->Draw(m_mem->dc()), 0) << c.what;
  }
}

TEST_F(TableTest, APictureTallerThanThePageAfterATallTableAsksForATallerArea) {
  std::string rows;
  for (int i = 0; i < 8; ++i) rows += "<TR><TD>row</TD></TR>";
  const std::string markup = "intro<TABLE BORDER=1>" + rows + "</TABLE>a <IMG SRC=\"f1.bmp\" WIDTH=20 HEIGHT=61> b";
  auto e = MakeEngine(markup.c_str(), 0, 0, 200, 60, true);
  EXPECT_EQ(e->Layout(m_mem->dc()), 1);
  EXPECT_FALSE(e->m_bRectMode);
  ASSERT_EQ(e->m_arrVertY.GetSize(), 4);
  EXPECT_EQ(static_cast<int>(e->m_arrVertY[2]), 62);
  EXPECT_EQ(static_cast<int>(e->m_arrVertY[3]), 62);
  WORD pages = 7;
  e->GetPageCount(&pages);
  EXPECT_EQ(pages, 0);
}

// Every cell engine of the previous layout is taken back by the next one,
// however many there are (a long article with many tables).
TEST_F(TableTest, EveryCellEngineOfTheLastLayoutIsReused) {
  std::string markup = "<TABLE>";
  for (int r = 0; r < 600; ++r) markup += "<TR><TD>a</TD><TD>b</TD><TD>c</TD><TD>d</TD></TR>";
  markup += "</TABLE>end";
  auto e = LaidOut(markup);
  ASSERT_EQ(e->m_arrTables.GetSize(), 1);
  const int cells = Table(*e, 0)->arrCells.GetSize();
  ASSERT_EQ(cells, 2400);
  std::set<const CQVTextEngine*> before;
  for (int c = 0; c < cells; ++c) before.insert(Cell(Table(*e, 0), c));
  const int lines = e->m_arrLineRects.GetSize();
  const RECT last = CellRect(Table(*e, 0), cells - 1);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(Table(*e, 0)->arrCells.GetSize(), cells);
  EXPECT_EQ(e->m_arrLineRects.GetSize(), lines);
  int reused = 0;
  for (int c = 0; c < cells; ++c) reused += before.count(Cell(Table(*e, 0), c)) ? 1 : 0;
  EXPECT_EQ(reused, cells);
  // Each cell gets back the engine it had.
  std::vector<const CQVTextEngine*> order;
  for (int c = 0; c < cells; ++c) order.push_back(Cell(Table(*e, 0), c));
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  for (int c = 0; c < cells; ++c) EXPECT_EQ(Cell(Table(*e, 0), c), order[static_cast<size_t>(c)]) << c;
  const RECT again = CellRect(Table(*e, 0), cells - 1);
  EXPECT_TRUE(EqualRect(&again, &last));
  // The cells beyond what the pool keeps end; their places serve the cells
  // of the next layout, which lays out as a new engine does.
  const std::vector<long> fresh = Snapshot(*e);
  e->SetText("no table");
  EXPECT_EQ(e->Layout(m_mem->dc()), 0);
  e->SetText(markup.c_str());
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(Table(*e, 0)->arrCells.GetSize(), cells);
  EXPECT_EQ(Snapshot(*e), fresh);
  EXPECT_EQ(DescribeTables(*e), DescribeTables(*LaidOut(markup)));
}

TEST_F(TableTest, AnEngineEndsEachOfItsCellsOnceWhateverItsTablesHold) {
  // An ending engine ends the cells of its tables where they stand and those
  // its pool keeps, nested tables' cells by their own engines: after every
  // layout history below, the living engines go back to what they were.
  const std::string nested =
      "<TABLE BORDER=1><TR><TD>a</TD><TD><TABLE><TR><TD>x</TD><TD>y</TD></TR></TABLE></TD></TR>"
      "<TR><TD>b</TD><TD>c</TD></TR></TABLE>after";
  const std::string shorter = "<TABLE><TR><TD>only</TD></TR></TABLE>";
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // laid out one after the other
    int reached;                     // cells of the first table handed out before the end
  };
  const Case cases[] = {
      {"one layout", {nested}, 0},
      {"the same text again (tables kept)", {nested, nested}, 0},
      {"a reached table laid out again", {nested, nested}, 2},
      {"a shorter text (cells left in the pool)", {nested, shorter}, 0},
      {"no table after tables", {nested, "plain"}, 0},
      {"tables again after the pool", {nested, shorter, nested}, 1},
  };
  for (const Case& c : cases) {
    const int living = CQVTextEngine::GetLivingCount();
    {
      auto e = LaidOut(c.texts.front());
      for (size_t i = 1; i < c.texts.size(); ++i) {
        if (i + 1 == c.texts.size() && c.reached > 0) {
          for (int k = 0; k < c.reached; ++k) ASSERT_NE(Cell(Table(*e, 0), k), nullptr) << c.name;
        }
        e->SetText(c.texts[i].c_str());
        ASSERT_EQ(e->Layout(m_mem->dc()), 0) << c.name;
      }
      EXPECT_GT(CQVTextEngine::GetLivingCount(), living) << c.name;
    }
    EXPECT_EQ(CQVTextEngine::GetLivingCount(), living) << c.name;
  }
}

TEST_F(TableTest, TheTableArticleLaysOutToItsEndInAnAreaLowerThanItsTables) {
  const char* src = std::getenv("QV_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : QV_SOURCE_ROOT) + "/data/corpus/tableaux.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_FALSE(ss.str().empty());
  for (int height : {60, 100, 300}) {
    auto e = MakeEngine(ss.str().c_str(), 0, 0, 330, height, true);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0) << height;
    EXPECT_TRUE(e->m_bRectMode) << height;
    const int n = e->m_arrLineRects.GetSize();
    ASSERT_GT(n, 0) << height;
    EXPECT_EQ(static_cast<int>(e->m_arrLineEnd[n - 1]), e->m_nTextLen) << height;
    for (int i = 1; i < n; ++i) EXPECT_GE(Line(*e, i).top, Line(*e, i - 1).top) << height << " line " << i;
  }
}

}  // namespace
}  // namespace qv::textengine::test
