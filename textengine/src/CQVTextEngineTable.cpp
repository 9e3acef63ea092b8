// Tables, read while laying out in rectangle mode: the "<TABLE" tag (extent,
// attributes, grid size), the end of each cell (attributes, cell engine,
// grid occupation) and the table error. The grid arithmetic after the
// "</TABLE>" and the cell layout are in CQVTextEngineTableLayout.cpp.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"
#include "user/winuser.h"

namespace {

// Widths and borders beyond any screen are cut so that the grid arithmetic
// stays far from overflow.
constexpr int kMaxTableWidth = 30000;
constexpr int kMaxBorder = 100;

int ClampInt(long long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

// Decimal value of the leading digits of p[0..n) (atol on a bounded copy).
long long DecimalValue(const char* p, int n) {
  char buf[32];
  if (n > 31) n = 31;
  if (n < 0) n = 0;
  std::memcpy(buf, p, static_cast<size_t>(n));
  buf[n] = '\0';
  return std::atoll(buf);
}

}  // namespace

// An attribute value in a tag: it starts after the name and an optional
// double quote, and ends at a space, a double quote, a ">" or nLimit.
struct QVTagValue {
  int start = 0;
  int length = 0;
};

static QVTagValue ReadTagValue(const char* text, int nLimit, int nAfterName) {
  QVTagValue v;
  int s = nAfterName;
  if (s < nLimit && text[s] == '"') ++s;
  int e = s;
  while (e < nLimit && text[e] != ' ' && text[e] != '"' && text[e] != '>') ++e;
  v.start = s;
  v.length = e - s;
  return v;
}

int CQVTextEngine::ReadTableTag(const RECT& rcLine) {
  if (!m_bRectMode) return 1;
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return 13;
  const char* const t = m_pszText;
  const int len = m_nTextLen;
  const std::string_view text(t, static_cast<size_t>(len));
  const long long defaultWidth = static_cast<long long>(m_nMaxX) - m_nMinX;

  // The extent: a nested table's end, or the end of a table followed at once
  // by another one, does not end it.
  const size_t first = text.find("<TABLE", static_cast<size_t>(m_nPos));
  if (first == std::string_view::npos) return 13;
  size_t end = text.find("</TABLE>", first);
  size_t next = first;
  int extentEnd = len;
  while (end != std::string_view::npos) {
    // Only a "<TABLE" starting at most one character after this end matters:
    // the search stops there instead of running on to the next table.
    next = text.substr(0, std::min(text.size(), end + 8 + 1 + 6)).find("<TABLE", next + 1);
    if (next == std::string_view::npos || next > end + 8 + 1) {
      extentEnd = static_cast<int>(end + 8);
      break;
    }
    end = text.find("</TABLE>", end + 8);
  }

  // Attributes up to the first ">".
  int width = ClampInt(defaultWidth, 0, kMaxTableWidth);
  int border = 0;
  int attrEnd = m_nPos + 6;
  while (attrEnd < len && t[attrEnd] != '>') ++attrEnd;
  for (int p = m_nPos + 6; p < attrEnd; ++p) {
    if (MatchAt(p, 7, "BORDER=", 0)) {
      QVTagValue v = ReadTagValue(t, len, p + 7);
      border = v.length > 9 ? 0 : ClampInt(DecimalValue(t + v.start, v.length), 0, kMaxBorder);
    } else if (MatchAt(p, 6, "WIDTH=", 0)) {
      QVTagValue v = ReadTagValue(t, len, p + 6);
      if (v.length > 0 && t[v.start + v.length - 1] == '%')
        width = ClampInt(DecimalValue(t + v.start, v.length - 1 < 31 ? v.length - 1 : 31) * defaultWidth / 100, 0,
                         kMaxTableWidth);
      else
        width = v.length > 9 ? 0 : ClampInt(DecimalValue(t + v.start, v.length), 0, kMaxTableWidth);
    }
  }

  // Rows and columns of this table only (nested tables raise the depth).
  int depth = 0, rows = 0, cols = 0, open = 0, close = 0;
  for (int p = attrEnd; p < extentEnd; ++p) {
    if (t[p] != '<') continue;
    // Every tag counted here starts "<t" or "</".
    const char next = p + 1 < len ? t[p + 1] : '\0';
    if (next != '/' && next != 't' && next != 'T') continue;
    if (MatchAt(p, 6, "<table", 0)) {
      ++depth;
    } else if (MatchAt(p, 8, "</table>", 0)) {
      --depth;
    } else if (depth == 0) {
      if (MatchAt(p, 3, "<tr", 0)) {
        ++rows;
      } else if (MatchAt(p, 3, "<td", 0)) {
        ++open;
      } else if (MatchAt(p, 4, "</td", 0)) {
        ++close;
      } else if (MatchAt(p, 4, "</tr", 0)) {
        if (open != close) return 13;
        if (open > cols) cols = open;
        open = close = 0;
      }
    }
  }
  // A grid beyond what the 16-bit slot numbers address is not a table.
  if (static_cast<long long>(rows) * cols > QV_TABLE_MAX_SLOTS) return 13;

  auto* table = new QV_TABLE;
  table->nRows = rows;
  table->nCols = cols;
  table->nBorder = border;
  table->nTextPos = m_nPos;
  const int slots = rows * cols;
  table->arrOccupied.SetSize(slots);
  table->arrSlotHeight.SetSize(slots);
  table->arrColSpan.SetSize(slots);
  table->arrRowSpan.SetSize(slots);
  for (int i = 0; i < slots; ++i) {
    table->arrOccupied[i] = 0;
    table->arrSlotHeight[i] = 0;
    table->arrColSpan[i] = 1;
    table->arrRowSpan[i] = 1;
  }
  table->arrColWidth.SetSize(cols);
  table->arrColWidthSet.SetSize(cols);
  for (int c = 0; c < cols; ++c) {
    table->arrColWidth[c] = static_cast<WORD>(width / cols);
    table->arrColWidthSet[c] = 0;
  }
  m_arrTables.Add(table);

  const long long pageOffset =
      (static_cast<long long>(m_nMaxY) - m_nMinY) * (m_arrPageStarts.GetSize() > 0 ? m_arrPageStarts.GetSize() - 1 : 0) +
      m_nPageShift;
  const int dy = ClampInt(pageOffset + m_nOffsetY, -0x3FFFFFFF, 0x3FFFFFFF);
  table->rcTable = RECT{rcLine.left + m_nOffsetX, rcLine.top + dy, rcLine.left + width + m_nOffsetX, rcLine.bottom + dy};
  m_nPos += 7;
  return 0;
}

int CQVTextEngine::FindTableAt(int nPos) const {
  // Tables are appended in text order.
  int lo = 0, hi = m_arrTables.GetSize() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int at = static_cast<const QV_TABLE*>(m_arrTables[mid])->nTextPos;
    if (at == nPos) return mid;
    if (at < nPos)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

CQVTextEngine* CQVTextEngine::GetTableCell(const QV_TABLE* pTable, int nCell) {
  if (!pTable || nCell < 0 || nCell >= pTable->arrCells.GetSize() || nCell >= pTable->arrCellSlot.GetSize())
    return nullptr;
  const int slot = pTable->arrCellSlot[nCell];
  if (slot == QV_TABLE_NO_SLOT || slot >= pTable->nRows * pTable->nCols) return nullptr;
  return static_cast<CQVTextEngine*>(pTable->arrCells[nCell]);
}

void CQVTextEngine::ReportTableError(int nCellStart, int nCellEnd) {
  // Damaged markup, not a lack of memory: the box names the table error and
  // the cell only (the grid marking used to raise it as an out-of-memory
  // exception, whose text claimed a failure that never happened).
  CString text("Erreur de tableau sur cellule: ");
  if (nCellStart >= 0 && nCellEnd > nCellStart && nCellEnd <= m_nTextLen)
    text += CString(m_pszText + nCellStart, nCellEnd - nCellStart);
  qv::textengine::EngineMessageBox(text, nullptr, MB_OK);
}

int CQVTextEngine::ReadCellEnd(int nCellStart, int nCellEnd) {
  if (!m_bRectMode || m_arrTables.GetSize() == 0) return 1;
  auto* table = static_cast<QV_TABLE*>(m_arrTables[m_arrTables.GetSize() - 1]);
  const char* const t = m_pszText;
  if (nCellEnd < 0 || nCellEnd > m_nTextLen) nCellEnd = m_nTextLen;
  if (nCellStart < 0 || nCellStart > nCellEnd) nCellStart = nCellEnd;
  const int nCols = table->nCols, nRows = table->nRows;
  const bool inGrid = m_nRow >= 0 && m_nRow < nRows && m_nCol >= 0 && m_nCol < nCols;
  const int slot = inGrid ? m_nRow * nCols + m_nCol : -1;
  const int oldWidth = inGrid ? table->arrColWidth[m_nCol] : 0;
  int localRow = m_nRow, localCol = m_nCol;

  int gt = nCellStart;
  while (gt < nCellEnd && t[gt] != '>') ++gt;
  for (int p = nCellStart; p < gt; ++p) {
    if (MatchAt(p, 6, "WIDTH=", 0)) {
      QVTagValue v = ReadTagValue(t, nCellEnd, p + 6);
      if (!inGrid || v.length == 0) continue;
      const long long tableW = static_cast<long long>(table->rcTable.right) - table->rcTable.left;
      int value;
      if (t[v.start + v.length - 1] == '%')
        value = ClampInt(DecimalValue(t + v.start, v.length - 1) * tableW / 100, 0, kMaxTableWidth);
      else
        value = ClampInt(DecimalValue(t + v.start, v.length), 0, kMaxTableWidth);
      if (table->arrColWidthSet[m_nCol]) {
        if (oldWidth > value) value = oldWidth;
      } else {
        table->arrColWidthSet[m_nCol] = 1;
      }
      table->arrColWidth[m_nCol] = static_cast<WORD>(value);
      long long left = tableW;
      int unset = 0;
      for (int c = 0; c < nCols; ++c) {
        if (table->arrColWidthSet[c])
          left -= table->arrColWidth[c];
        else
          ++unset;
      }
      if (left < 0) left = 0;
      if (unset > 0)
        for (int c = 0; c < nCols; ++c)
          if (!table->arrColWidthSet[c]) table->arrColWidth[c] = static_cast<WORD>(ClampInt(left / unset, 0, 0xFFFF));
    } else if (MatchAt(p, 8, "COLSPAN=", 0)) {
      QVTagValue v = ReadTagValue(t, nCellEnd, p + 8);
      if (v.length >= 10) continue;
      // A span covers what is left of the row at most, and at least its cell.
      int span = ClampInt(DecimalValue(t + v.start, v.length), 1, QV_TABLE_MAX_SLOTS);
      if (inGrid) {
        if (span > nCols - m_nCol) span = nCols - m_nCol;
        table->arrColSpan[slot] = static_cast<WORD>(span);
      }
      localCol += span - 1;
    } else if (MatchAt(p, 8, "ROWSPAN=", 0)) {
      QVTagValue v = ReadTagValue(t, nCellEnd, p + 8);
      if (v.length >= 10) continue;
      int span = ClampInt(DecimalValue(t + v.start, v.length), 1, QV_TABLE_MAX_SLOTS);
      if (inGrid) {
        if (span > nRows - m_nRow) span = nRows - m_nRow;
        table->arrRowSpan[slot] = static_cast<WORD>(span);
      }
    }
  }

  const int textStart = gt < nCellEnd ? gt + 1 : nCellEnd;
  CQVTextEngine* cell = MakeCell();
  cell->m_startPosForTable = textStart;
  cell->SetCellText(t + textStart, nCellEnd - textStart);
  table->arrCells.Add(cell);
  table->arrCellSlot.Add(static_cast<WORD>(inGrid ? slot : QV_TABLE_NO_SLOT));

  if (!inGrid) {
    // A cell pushed outside the grid: reported (once a table: every later
    // cell of a ragged table is pushed out too), kept in the list (the walks
    // count cells by their tags), never laid out or drawn.
    if (!table->bErrorShown) {
      table->bErrorShown = TRUE;
      ReportTableError(nCellStart, nCellEnd);
    }
  } else {
    const int colSpan = table->arrColSpan[slot], rowSpan = table->arrRowSpan[slot];
    for (int c = m_nCol; c < m_nCol + colSpan; ++c) table->arrOccupied[m_nRow * nCols + c] = 1;
    for (int r = m_nRow; r < m_nRow + rowSpan; ++r) table->arrOccupied[r * nCols + m_nCol] = 1;
  }
  m_nRow = localRow;
  // Far beyond any grid already; bounded so that it never overflows.
  m_nCol = localCol + 1 < QV_TABLE_MAX_SLOTS + 1 ? localCol + 1 : QV_TABLE_MAX_SLOTS + 1;
  return 0;
}

namespace {
const char kCellEnd[] = "</TD>";
const char kTableStart[] = "<TABLE";
const char kTableEnd[] = "</TABLE>";
const char kRowStart[] = "<TR";
const char kCellStart[] = "<TD";
}  // namespace

void CQVTextEngine::ForgetFinds() const {
  for (FindMemo& m : m_findMemo) m = FindMemo{};
  m_nNextMemo = 0;
}

int CQVTextEngine::FindFromMemo(LPCSTR pszLiteral) const {
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return FindFrom(pszLiteral);
  FindMemo* slot = nullptr;
  for (FindMemo& m : m_findMemo)
    if (m.literal == pszLiteral) slot = &m;
  // No occurrence between the remembered start and the remembered answer:
  // any start in that range has the same answer.
  if (slot && slot->text == m_pszText && slot->len == m_nTextLen && m_nPos >= slot->from &&
      (slot->found < 0 || m_nPos <= slot->found))
    return slot->found;
  if (!slot) {
    slot = &m_findMemo[m_nNextMemo];
    m_nNextMemo = (m_nNextMemo + 1) % static_cast<int>(sizeof(m_findMemo) / sizeof(m_findMemo[0]));
  }
  const int found = FindFrom(pszLiteral);
  *slot = FindMemo{pszLiteral, m_pszText, m_nTextLen, m_nPos, found};
  return found;
}

void CQVTextEngine::SkipCellContent() {
  // The cell's content, nested tables included, belongs to its engine: the
  // walk goes on at the cell's "</TD>".
  for (;;) {
    const int e = FindFromMemo(kCellEnd);
    // A nested table counts only when it starts before the cell's end: the
    // search stops there.
    const int tbl = e >= 0 ? FindFromBefore(kTableStart, e) : FindFromMemo(kTableStart);
    if (tbl >= 0) {
      m_nPos = tbl + 6;
      const int end = FindFromMemo(kTableEnd);
      if (end < 0) break;
      m_nPos = end + 8;
      continue;
    }
    if (e >= 0) m_nPos = e;
    break;
  }
  if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
}

void CQVTextEngine::SkipToRow() {
  const int p = FindFromMemo(kRowStart);
  if (p >= 0 && p <= m_nTextLen) m_nPos = p;
}

void CQVTextEngine::SkipToCell() {
  const int p = FindFromMemo(kCellStart);
  if (p >= 0 && p <= m_nTextLen) m_nPos = p;
}
