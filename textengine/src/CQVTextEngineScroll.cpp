// Scrolling in rectangle mode (by pixels, by lines, to a line, a position or
// a y) and the next page break of printing. Scrolling moves numbers only:
// the scroll offset and the offsets the tables and cells take when reached.

#include <string>

#include "textengine/CQVTextEngine.h"
#include "dialogs/msgbox.h"
#include "textengine/QVTagCatalogues.h"
#include "textengine/QVTextEngineHost.h"

namespace {

// Keeps the vertical scroll state in step: the offset m_nScrollY, the top line m_nTopLine, and the
// running totals m_nTablesDy and m_nCellsDy. Scrolling down adds a step to m_nScrollY and takes it
// from the totals, scrolling up does the reverse. The tables are not touched at that moment;
// AlignTable later applies to each one the difference between the totals and what it has already
// taken. The line rectangles stay fixed while scrolling and serve to find lines, limits and page
// breaks.
inline const RECT& LineRectAt(const CQVTextEngine::LineRectArray& a, int i) { return *static_cast<const RECT*>(a[i]); }

// Moves every cell engine by dy and, for line scrolling, every table's
// rectangle too: in the engine's numbers only, each table follows when it
// is reached (AlignTable). A print scrolls once a page, and moving every
// cell of a long article at each scroll was a tenth of the print.
void OffsetTables(CQVTextEngine& e, int dy, bool moveTables) {
  if (moveTables) e.m_nTablesDy += dy;
  e.m_nCellsDy += dy;
}

int LineCount(const CQVTextEngine& e) { return e.m_arrLineRects.GetSize(); }

// The offset at which the last line's bottom meets the bottom of the area: a last bottom of 1000
// in an area 300 high gives 700. It is negative when the text is shorter than the area, and
// scrolling down then does nothing.
int ScrollLimit(const CQVTextEngine& e) {
  int n = LineCount(e);
  int bottom = n ? LineRectAt(e.m_arrLineRects, n - 1).bottom : 0;
  return bottom - (e.m_nMaxY - e.m_nMinY);
}

int LineTop(const CQVTextEngine& e, int i) { return LineRectAt(e.m_arrLineRects, i).top; }

int LineHeight(const CQVTextEngine& e, int i) {
  const RECT& rc = LineRectAt(e.m_arrLineRects, i);
  return rc.bottom - rc.top;
}

}  // namespace

// Moves the engine itself rather than its scroll offset. AlignTable calls it on cell engines,
// whose own tables only get a new total here and move when they are reached in turn. The stored y
// values are DWORDs but are added to as int, so that negative positions survive.
int CQVTextEngine::OffsetVertical(int dy) {
  m_nMaxY += dy;
  m_nMinY += dy;
  for (int i = 0; i < m_arrY.GetSize(); ++i) m_arrY[i] = static_cast<DWORD>(static_cast<int>(m_arrY[i]) + dy);
  for (int i = 0; i < m_arrVertY.GetSize(); ++i)
    m_arrVertY[i] = static_cast<DWORD>(static_cast<int>(m_arrVertY[i]) + dy);
  OffsetTables(*this, dy, true);
  return 0;
}

// Applies only what is still owed: with m_nTablesDy at -30 and nRectDy at -10 the rectangle moves
// by -20, and a second call moves nothing. Rectangle and cells have separate marks because
// ScrollToLine and ScrollToY add to the cells' total alone.
void CQVTextEngine::AlignTable(QV_TABLE& table) {
  const int rectDy = m_nTablesDy - table.nRectDy, cellsDy = m_nCellsDy - table.nCellsDy;
  if (rectDy != 0) {
    table.rcTable.top += rectDy;
    table.rcTable.bottom += rectDy;
    table.nRectDy = m_nTablesDy;
  }
  if (cellsDy != 0) {
    // Moving a cell is no change a layout must see (its table is not reached).
    for (int c = 0; c < table.arrCells.GetSize(); ++c)
      if (auto* cell = static_cast<CQVTextEngine*>(table.arrCells.Held(c))) cell->OffsetVertical(cellsDy);
    table.nCellsDy = m_nCellsDy;
  }
}

void CQVTextEngine::AlignTables() {
  for (int i = 0; i < m_arrTables.GetSize(); ++i)
    if (auto* t = static_cast<QV_TABLE*>(m_arrTables[i])) AlignTable(*t);
}

int CQVTextEngine::SetScrollByLine(BOOL bByLine) {
  m_cellMemo = CellMemo{};
  m_bScrollByLine = bByLine;
  return 0;
}

int CQVTextEngine::ScrollLineDown() {
  if (!m_bRectMode) return 1;
  if (m_nScrollY >= ScrollLimit(*this)) return 0;
  int step = 10;
  if (m_bScrollByLine && m_nTopLine >= 0 && m_nTopLine < LineCount(*this)) {
    // The step is the height of the line leaving the top, so it must be read before m_nTopLine
    // moves on.
    step = LineHeight(*this, m_nTopLine);
    ++m_nTopLine;
  }
  m_nScrollY += step;
  OffsetTables(*this, -step, true);
  return 0;
}

int CQVTextEngine::ScrollLineUp() {
  if (!m_bRectMode) return 1;
  int step = 10;
  // Mirror of ScrollLineDown: m_nTopLine goes back first, and the step is the height of the line
  // coming into view.
  if (m_nTopLine >= 1 && m_bScrollByLine) {
    --m_nTopLine;
    step = m_nTopLine < LineCount(*this) ? LineHeight(*this, m_nTopLine) : 10;
  }
  // Keeps the offset from going below 0: at offset 4 a step of 10 becomes 4, and the tables move
  // by the same 4.
  if (step > m_nScrollY) step = m_nScrollY;
  m_nScrollY -= step;
  OffsetTables(*this, step, true);
  return 0;
}

int CQVTextEngine::ScrollToLine(int nLine) {
  const int n = LineCount(*this);
  if (nLine < 0 || nLine >= n) return 1;
  // m_nTopLine is not certain to index a line, as ScrollLineDown can raise it to the line count;
  // it must be checked before LineTop uses it.
  const bool topIsLine = m_nTopLine >= 0 && m_nTopLine < n;
  if (nLine <= m_nTopLine && LineTop(*this, nLine) <= m_nScrollY) {
    if (!m_bRectMode) return 1;
    int step;
    if (m_nTopLine >= 1 && m_bScrollByLine && topIsLine) {
      step = LineTop(*this, m_nTopLine) - LineTop(*this, nLine);
      m_nTopLine = nLine;
    } else {
      step = m_nScrollY - LineTop(*this, nLine);
    }
    if (step > m_nScrollY) step = m_nScrollY;
    m_nScrollY -= step;
    OffsetTables(*this, step, false);
    return 0;
  }
  if (!m_bRectMode) return 1;
  const int limit = ScrollLimit(*this);
  if (m_nScrollY >= limit) return 0;
  int step;
  if (m_bScrollByLine && topIsLine) {
    step = LineTop(*this, nLine) - LineTop(*this, m_nTopLine);
    m_nTopLine = nLine;
  } else {
    // Without line scrolling the step stops at the limit: offset 650, limit 700 and a line top of
    // 900 give 50, not 250.
    int a = LineTop(*this, nLine) - m_nScrollY, b = limit - m_nScrollY;
    step = a < b ? a : b;
    m_nTopLine = step / 10;
  }
  m_nScrollY += step;
  OffsetTables(*this, -step, false);
  return 0;
}

// A line owns the positions from the previous line's end up to, not including, its own: with ends
// 10 and 25, position 10 is on the second line. The search covers only lines that have both a
// rectangle and an end.
int CQVTextEngine::ScrollToCharPos(int nPos, int* pnTopLine) {
  if (nPos == -1) return 1;
  const int n = LineCount(*this) < m_arrLineEnd.GetSize() ? LineCount(*this) : m_arrLineEnd.GetSize();
  int line = n;
  for (int i = 0; i < n && line == n; ++i) {
    int prev = i ? static_cast<int>(m_arrLineEnd[i - 1]) : 0;
    if (prev <= nPos && nPos < static_cast<int>(m_arrLineEnd[i])) line = i;
  }
  ScrollToLine(line);
  if (pnTopLine) *pnTopLine = m_nTopLine;
  return 0;
}

int CQVTextEngine::ScrollToY(int y) {
  const int n = LineCount(*this);
  int line = n;
  // Picks the first line reaching below y; one whose bottom equals y is already past.
  for (int i = 0; i < n && line == n; ++i)
    if (LineRectAt(m_arrLineRects, i).bottom > y) line = i;
  const bool topIsLine = m_nTopLine >= 0 && m_nTopLine < n;
  if (line <= m_nTopLine && y <= m_nScrollY) {
    if (!m_bRectMode) return 1;
    int step;
    if (m_nTopLine >= 1 && m_bScrollByLine && topIsLine && line < n) {
      step = LineTop(*this, m_nTopLine) - LineTop(*this, line);
      m_nTopLine = line;
    } else {
      step = m_nScrollY - y;
    }
    if (step > m_nScrollY) step = m_nScrollY;
    m_nScrollY -= step;
    OffsetTables(*this, step, false);
    return 0;
  }
  if (m_nScrollY >= ScrollLimit(*this)) return 0;
  // A y below the last line takes the last line; with no lines this gives -1 and nothing moves.
  if (line == n) line = n - 1;
  if (line < 0) return 0;
  int step;
  if (m_bScrollByLine && topIsLine)
    step = LineTop(*this, line) - LineTop(*this, m_nTopLine);
  else
    step = y - m_nScrollY;
  m_nTopLine = line;
  m_nScrollY += step;
  OffsetTables(*this, -step, false);
  return 0;
}

int CQVTextEngine::GetNextPageBreak(int y, int* pnBreak) {
  int l = 0, t = 0, r = 0, b = 0;
  int h = GetRect(&l, &t, &r, &b) == 0 ? b - t : m_nMaxY - m_nMinY;
  const int n = LineCount(*this);
  for (int i = 0; i < n; ++i) {
    const RECT& rc = LineRectAt(m_arrLineRects, i);
    if (rc.bottom <= y || rc.bottom - y <= h) continue;
    if (rc.bottom - rc.top <= h) {
      if (pnBreak) *pnBreak = rc.top;
      return 0;
    }
    // A line taller than a page (a long table) is cut at the page's end.
    if (pnBreak) *pnBreak = y + h;
    // The message quotes at most 200 characters of the line's markup, fewer near the end of the
    // text.
    std::string text = "Table trop longue pour une page : ";
    if (i < m_arrLineStart.GetSize() && m_pszText) {
      int s = static_cast<int>(m_arrLineStart[i]);
      if (s >= 0 && s < m_nTextLen) {
        int cnt = m_nTextLen - s < 200 ? m_nTextLen - s : 200;
        text.append(m_pszText + s, static_cast<size_t>(cnt));
      }
    }
    qv::textengine::Host().ReportError(text.c_str(), "QVTextEngine", MB_OK);
    return 0;
  }
  return 0;
}
