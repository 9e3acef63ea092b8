// Tables, read while laying out in rectangle mode: the "<TABLE" tag (extent,
// attributes, grid size), the end of each cell (attributes, cell engine,
// grid occupation) and the table error. The grid arithmetic after the
// "</TABLE>" and the cell layout are in CQVTextEngineTableLayout.cpp.
//
// Every layout reads every table again: the readers look at a character
// before they try a name there, and the table records come from the pool of
// the previous layout's records.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"
#include "textengine/QVTextEngineHost.h"
#include "user/winuser.h"

namespace {

// Widths and borders beyond any screen are cut so that the grid arithmetic
// stays far from overflow.
constexpr int kMaxTableWidth = 30000;
constexpr int kMaxBorder = 100;

// Records kept for the next layout: every one a layout gave back (the next
// layout of a long article reads as many tables again), then, once it is
// done, as many as the cells of the cell pool fill with a few cells each;
// none with a grid larger than a page holds.
constexpr size_t kTablePoolLimit = 512;
constexpr int kPooledTableSize = 1024;

int ClampInt(long long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the text at p spells `name` (upper case) in any case, as MatchAt
// without case; false for a name that runs past the text's end.
template <size_t N>
inline bool NameAt(const char* t, int len, int p, const char (&name)[N]) {
  constexpr int n = static_cast<int>(N) - 1;
  if (p < 0 || p > len - n) return false;
  for (int i = 0; i < n; ++i)
    if (Upper(t[p + i]) != name[i]) return false;
  return true;
}

// Whether the text at p spells `name` as written (case-sensitive).
template <size_t N>
inline bool WrittenAt(const char* t, int len, int p, const char (&name)[N]) {
  constexpr int n = static_cast<int>(N) - 1;
  return p >= 0 && p <= len - n && std::memcmp(t + p, name, n) == 0;
}

// The value atoll gives for the first n characters of p (n cut to 31, as the
// bounded copy read by atoll was): white space, a sign, digits, saturated at
// the ends of long long.
long long DecimalValue(const char* p, int n) {
  if (n > 31) n = 31;
  int i = 0;
  while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
  unsigned long long v = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
    const unsigned d = static_cast<unsigned>(p[i] - '0');
    if (v > (limit - d) / 10) return negative ? static_cast<long long>(0x8000000000000000ull) : 0x7FFFFFFFFFFFFFFFll;
    v = v * 10 + d;
  }
  return negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
}

// v percent of `whole` (at most 2^32 either way), clamped to [lo, hi]. A
// value that would overflow the product is cut first: with whole not 0 its
// share lies far outside [lo, hi] on the same side either way.
int PercentOf(long long v, long long whole, int lo, int hi) {
  constexpr long long kBig = 1LL << 30;
  if (v > kBig) v = kBig;
  if (v < -kBig) v = -kBig;
  return ClampInt(v * whole / 100, lo, hi);
}

// Sizes an array emptied by QV_TABLE::Reset (a zero size leaves it empty).
template <class A>
void SizeTo(A& a, int n) {
  if (n > 0) a.SetSize(n);
}

}  // namespace

void QV_TABLE::Reset() {
  rcTable = RECT{};
  arrOccupied.RemoveAll();
  arrColWidth.RemoveAll();
  arrColWidthSet.RemoveAll();
  arrCellSlot.RemoveAll();
  arrColSpan.RemoveAll();
  arrRowSpan.RemoveAll();
  arrCells.RemoveAll();
  arrSlotHeight.RemoveAll();
  nRows = nCols = nBorder = 0;
  nTextPos = -1;
  bFinished = bErrorShown = FALSE;
  rcPlaced = RECT{};
  arrCellText.RemoveAll();
  bKeepable = bNestedTables = FALSE;
  hdcLaid = nullptr;
  nLookVersion = nFontGeneration = 0;
  nRectDy = nCellsDy = 0;
  nHeight = 0;
}

void QV_TABLE::CoverRows(int rows) {
  if (rows > nRows) rows = nRows;
  const int stored = StoredRows();
  if (rows <= stored) return;
  const int from = stored * nCols, slots = rows * nCols;
  SizeTo(arrOccupied, slots);
  SizeTo(arrSlotHeight, slots);
  SizeTo(arrColSpan, slots);
  SizeTo(arrRowSpan, slots);
  // New elements are zero: the spans start at 1.
  std::fill(arrColSpan.GetData() + from, arrColSpan.GetData() + slots, WORD{1});
  std::fill(arrRowSpan.GetData() + from, arrRowSpan.GetData() + slots, WORD{1});
}

QV_TABLE* CQVTextEngine::NewTable() {
  std::vector<std::unique_ptr<QV_TABLE>>& pool = Extra().tablePool;
  if (pool.empty()) return new QV_TABLE;
  QV_TABLE* table = pool.back().release();
  pool.pop_back();
  return table;
}

void CQVTextEngine::RecycleTable(QV_TABLE* pTable) {
  // Its cells went to the cell pool. A record whose arrays grew large gives
  // its storage back.
  if (pTable->arrSlotHeight.GetSize() <= kPooledTableSize &&
      pTable->arrCells.GetSize() <= kPooledTableSize) {
    pTable->Reset();
    Extra().tablePool.emplace_back(pTable);
  } else {
    delete pTable;
  }
}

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

bool CQVTextEngine::ScanTableGrid(int first, int attrEnd, int& rowsOut, int& colsOut, int& ownRowsOut) {
  const char* const t = m_pszText;
  const int len = m_nTextLen;
  // One pass over the "<" that follow, for the extent and the grid.
  // The extent ends at a "</TABLE>" as written, unless a "<TABLE" after the
  // first one pairs with it: one before it (a nested table) or one starting
  // at most one character after it (a table following at once).
  // The grid counts the rows and columns of this table only, from the end of
  // its tag to the end of its extent; nested tables raise the depth. Every
  // tag counted starts "<t" or "</t": "<table", "<tr", "<td", "</table>",
  // "</td", "</tr", without case.
  //
  // A table following at once is met with the counts where its own scan
  // starts (depth back to 0, no row open, its "<TABLE" pairing with the end
  // just passed) unless its tag holds a "<"; from there this scan goes on
  // exactly as its own would. Its grid is then the rows counted from there
  // and the widest row after it, kept for when layout reaches it.
  std::vector<ScanFollower>& followers = Extra().scanFollowers;
  followers.clear();
  int opens = 0, ends = 0;
  int depth = 0, rows = 0, cols = 0, open = 0, close = 0;
  int widest = 0;  // the widest row since the last follower
  bool ragged = false;
  for (int p = std::min(first + 1, attrEnd); p < len && !ragged; ++p) {
    const void* lt = std::memchr(t + p, '<', static_cast<size_t>(len - p));
    if (!lt) break;
    p = static_cast<int>(static_cast<const char*>(lt) - t);
    const char c1 = p + 1 < len ? t[p + 1] : '\0';
    if (c1 == 'T' && p > first && p >= attrEnd && depth == -1 && open == 0 && close == 0 && opens + 1 == ends &&
        WrittenAt(t, len, p, "<TABLE")) {
      const void* gt = std::memchr(t + p + 6, '>', static_cast<size_t>(len - p - 6));
      const int tagEnd = gt ? static_cast<int>(static_cast<const char*>(gt) - t) : len;
      if (!std::memchr(t + p + 1, '<', static_cast<size_t>(tagEnd - p - 1))) {
        if (!followers.empty()) followers.back().widestAfter = widest;
        followers.push_back(ScanFollower{p, rows, 0});
        widest = 0;
      }
    }
    if (p >= attrEnd && p + 2 < len) {
      if (c1 == 't' || c1 == 'T') {
        switch (Upper(t[p + 2])) {
          case 'A':
            if (NameAt(t, len, p, "<TABLE")) ++depth;
            break;
          case 'R':
            if (depth == 0) ++rows;
            break;
          case 'D':
            if (depth == 0) ++open;
            break;
          default:
            break;
        }
      } else if (c1 == '/' && p + 3 < len && Upper(t[p + 2]) == 'T') {
        switch (Upper(t[p + 3])) {
          case 'A':
            if (NameAt(t, len, p, "</TABLE>")) --depth;
            break;
          case 'D':
            if (depth == 0) ++close;
            break;
          case 'R':
            if (depth == 0) {
              if (open != close) {
                ragged = true;
                break;
              }
              if (open > cols) cols = open;
              if (open > widest) widest = open;
              open = close = 0;
            }
            break;
          default:
            break;
        }
      }
    }
    if (ragged) break;
    if (p > first) {
      if (c1 == 'T' && WrittenAt(t, len, p, "<TABLE")) {
        ++opens;
      } else if (c1 == '/' && WrittenAt(t, len, p, "</TABLE>")) {
        // "/TABLE>" holds no "<": a table following at once starts 8 or 9
        // characters after this one.
        const int after = p + qv::textengine::kTagLength<QVTAG_TABLE_END>;
        if (opens <= ends && !WrittenAt(t, len, after, "<TABLE") && !WrittenAt(t, len, after + 1, "<TABLE")) break;
        ++ends;
      }
    }
  }
  rowsOut = rows;
  colsOut = cols;
  ownRowsOut = followers.empty() ? rows : followers.front().rowsBefore;
  if (followers.empty()) return !ragged;
  // Keep what the followers' own scans would give, in text order.
  followers.back().widestAfter = widest;
  int widestFrom = 0;
  for (size_t k = followers.size(); k-- > 0;) {
    widestFrom = std::max(widestFrom, followers[k].widestAfter);
    followers[k].widestAfter = widestFrom;
  }
  for (size_t k = 0; k < followers.size(); ++k) {
    const ScanFollower& f = followers[k];
    const int next = k + 1 < followers.size() ? followers[k + 1].rowsBefore : rows;
    const TableScan scan{f.pos, rows - f.rowsBefore, f.widestAfter, next - f.rowsBefore, ragged};
    std::vector<TableScan>& scans = Extra().tableScans;
    auto it = std::lower_bound(scans.begin(), scans.end(), f.pos,
                               [](const TableScan& s, int pos) { return s.pos < pos; });
    if (it == scans.end() || it->pos != f.pos) scans.insert(it, scan);
  }
  return !ragged;
}

void CQVTextEngine::TrimTablePool() {
  if (m_pExtras && m_pExtras->tablePool.size() > kTablePoolLimit) m_pExtras->tablePool.resize(kTablePoolLimit);
}

int CQVTextEngine::ReadTableTag(const RECT& rcLine) {
  if (!m_bRectMode) return 1;
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return 13;
  const char* const t = m_pszText;
  const int len = m_nTextLen;
  const std::string_view text(t, static_cast<size_t>(len));
  const long long defaultWidth = static_cast<long long>(m_nMaxX) - m_nMinX;

  // The table starts at the first "<TABLE" as written (the tag read here in
  // another case has its table further on).
  const size_t found = text.find("<TABLE", static_cast<size_t>(m_nPos));
  if (found == std::string_view::npos) return 13;
  const int first = static_cast<int>(found);

  // Attributes up to the first ">" (a name may start anywhere in the tag,
  // values included).
  int width = ClampInt(defaultWidth, 0, kMaxTableWidth);
  int border = 0;
  const int attrStart = m_nPos + qv::textengine::kTagLength<QVTAG_TABLE>;
  int attrEnd = attrStart;
  if (attrStart < len) {
    const void* gt = std::memchr(t + attrStart, '>', static_cast<size_t>(len - attrStart));
    attrEnd = gt ? static_cast<int>(static_cast<const char*>(gt) - t) : len;
  }
  for (int p = attrStart; p < attrEnd; ++p) {
    const char c = t[p];
    if ((c == 'B' || c == 'b') && NameAt(t, len, p, "BORDER=")) {
      QVTagValue v = ReadTagValue(t, len, p + 7);
      border = v.length > 9 ? 0 : ClampInt(DecimalValue(t + v.start, v.length), 0, kMaxBorder);
    } else if ((c == 'W' || c == 'w') && NameAt(t, len, p, "WIDTH=")) {
      QVTagValue v = ReadTagValue(t, len, p + 6);
      if (v.length > 0 && t[v.start + v.length - 1] == '%')
        width = PercentOf(DecimalValue(t + v.start, v.length - 1), defaultWidth, 0, kMaxTableWidth);
      else
        width = v.length > 9 ? 0 : ClampInt(DecimalValue(t + v.start, v.length), 0, kMaxTableWidth);
    }
  }

  int rows = 0, cols = 0, ownRows = 0;
  bool ragged = false;
  const TableScan* known = nullptr;
  if (m_nPos == first) {
    const std::vector<TableScan>& scans = Extra().tableScans;
    auto it = std::lower_bound(scans.begin(), scans.end(), first,
                               [](const TableScan& s, int pos) { return s.pos < pos; });
    if (it != scans.end() && it->pos == first) known = &*it;
  }
  if (known) {
    rows = known->rows;
    cols = known->cols;
    ownRows = known->ownRows;
    ragged = known->ragged;
  } else {
    ragged = !ScanTableGrid(first, attrEnd, rows, cols, ownRows);
  }
  if (ragged) return 13;
  // A grid beyond what the 16-bit slot numbers address is not a table.
  if (static_cast<long long>(rows) * cols > QV_TABLE_MAX_SLOTS) return 13;

  QV_TABLE* table = NewTable();
  table->nRows = rows;
  table->nCols = cols;
  table->nBorder = border;
  table->nTextPos = m_nPos;
  table->CoverRows(ownRows);
  SizeTo(table->arrColWidth, cols);
  SizeTo(table->arrColWidthSet, cols);
  if (cols > 0) std::fill_n(table->arrColWidth.GetData(), cols, static_cast<WORD>(width / cols));
  m_arrTables.Add(table);

  const long long pageOffset =
      (static_cast<long long>(m_nMaxY) - m_nMinY) * (m_arrPageStarts.GetSize() > 0 ? m_arrPageStarts.GetSize() - 1 : 0) +
      m_nPageShift;
  const int dy = ClampInt(pageOffset + m_nOffsetY, -0x3FFFFFFF, 0x3FFFFFFF);
  table->rcTable = RECT{rcLine.left + m_nOffsetX, rcLine.top + dy, rcLine.left + width + m_nOffsetX, rcLine.bottom + dy};
  table->rcPlaced = table->rcTable;
  // Laid out where the engine stands now.
  table->nRectDy = m_nTablesDy;
  table->nCellsDy = m_nCellsDy;
  m_nPos += qv::textengine::kBareTagLength<QVTAG_TABLE>;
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
  qv::textengine::Host().ReportError(text, nullptr, MB_OK);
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
  if (inGrid) table->CoverRows(m_nRow + 1);
  const int oldWidth = inGrid ? table->arrColWidth[m_nCol] : 0;
  int localRow = m_nRow, localCol = m_nCol;

  int gt = nCellEnd;
  if (nCellStart < nCellEnd) {
    const void* found = std::memchr(t + nCellStart, '>', static_cast<size_t>(nCellEnd - nCellStart));
    if (found) gt = static_cast<int>(static_cast<const char*>(found) - t);
  }
  for (int p = nCellStart; p < gt; ++p) {
    // The names start with W, C or R in either case (bit 0x20 apart).
    const char c = static_cast<char>(t[p] | 0x20);
    if (c != 'w' && c != 'c' && c != 'r') continue;
    if (NameAt(t, m_nTextLen, p, "WIDTH=")) {
      QVTagValue v = ReadTagValue(t, nCellEnd, p + 6);
      if (!inGrid || v.length == 0) continue;
      const long long tableW = static_cast<long long>(table->rcTable.right) - table->rcTable.left;
      int value;
      if (t[v.start + v.length - 1] == '%')
        value = PercentOf(DecimalValue(t + v.start, v.length - 1), tableW, 0, kMaxTableWidth);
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
    } else if (NameAt(t, m_nTextLen, p, "COLSPAN=")) {
      QVTagValue v = ReadTagValue(t, nCellEnd, p + 8);
      if (v.length >= 10) continue;
      // A span covers what is left of the row at most, and at least its cell.
      int span = ClampInt(DecimalValue(t + v.start, v.length), 1, QV_TABLE_MAX_SLOTS);
      if (inGrid) {
        if (span > nCols - m_nCol) span = nCols - m_nCol;
        table->arrColSpan[slot] = static_cast<WORD>(span);
      }
      localCol += span - 1;
    } else if (NameAt(t, m_nTextLen, p, "ROWSPAN=")) {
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
  CQVTextEngine* cell = TakeClaimedCell(textStart, nCellEnd - textStart);
  if (!cell) {
    cell = MakeCell(t + textStart, nCellEnd - textStart);
    cell->m_startPosForTable = textStart;
  }
  table->arrCells.Add(cell);
  table->arrCellText.Add(textStart);
  table->arrCellText.Add(nCellEnd - textStart);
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
    table->CoverRows(m_nRow + rowSpan);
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
  // An engine that never searched has nothing to forget.
  if (!m_pExtras) return;
  for (FindMemo& m : m_pExtras->findMemo) m = FindMemo{};
  m_pExtras->nextMemo = 0;
}

CQVTextEngine::FindMemo* CQVTextEngine::MemoOf(LPCSTR pszLiteral) const {
  FindMemo* slot = nullptr;
  if (!m_pExtras) return nullptr;
  for (FindMemo& m : m_pExtras->findMemo)
    if (m.literal == pszLiteral) slot = &m;
  return slot;
}

void CQVTextEngine::Remember(FindMemo* pSlot, LPCSTR pszLiteral, int nFound) const {
  if (!pSlot) {
    Extras& x = Extra();
    pSlot = &x.findMemo[x.nextMemo];
    x.nextMemo = (x.nextMemo + 1) % static_cast<int>(sizeof(x.findMemo) / sizeof(x.findMemo[0]));
  }
  *pSlot = FindMemo{pszLiteral, m_pszText, m_nTextLen, m_nPos, nFound};
}

int CQVTextEngine::FindFromMemo(LPCSTR pszLiteral) const {
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return FindFrom(pszLiteral);
  FindMemo* slot = MemoOf(pszLiteral);
  if (slot && slot->Answers(m_pszText, m_nTextLen, m_nPos)) return slot->found;
  const int found = FindFrom(pszLiteral);
  Remember(slot, pszLiteral, found);
  return found;
}

int CQVTextEngine::NestedTableEnd(int nTableStart) const {
  // The "</TABLE>" that pairs with the "<TABLE" at nTableStart, counting the
  // tables nested in it (the first "</TABLE>" after it would be the end of
  // the innermost one, and the cell would end inside its own content).
  // Without a pair, the first "</TABLE>", as the search always gave.
  const char* const t = m_pszText;
  const int len = m_nTextLen;
  int depth = 1;
  for (int p = nTableStart + 6; p < len; ++p) {
    const void* lt = std::memchr(t + p, '<', static_cast<size_t>(len - p));
    if (!lt) break;
    p = static_cast<int>(static_cast<const char*>(lt) - t);
    if (NameAt(t, len, p, "<TABLE")) {
      ++depth;
    } else if (NameAt(t, len, p, "</TABLE>") && --depth == 0) {
      return p;
    }
  }
  return FindFromMemo(kTableEnd);
}

void CQVTextEngine::SkipCellContent() {
  // The cell's content, nested tables included, belongs to its engine: the
  // walk goes on at the cell's "</TD>".
  // Where the remembered searches do not answer, one scan finds whichever of
  // "</TD>" and "<TABLE" comes first (a nested table counts only when it
  // starts before the cell's end) and is remembered as the two searches
  // would have been.
  auto remember = [&](LPCSTR literal, int found) { Remember(MemoOf(literal), literal, found); };
  for (;;) {
    int tbl = -1;
    const FindMemo* cellEnd = MemoOf(kCellEnd);
    const bool known = cellEnd && cellEnd->Answers(m_pszText, m_nTextLen, m_nPos);
    if (!known && m_nPos >= 0 && m_nPos < m_nTextLen) {
      const char* const t = m_pszText;
      const int len = m_nTextLen;
      int p = m_nPos;
      bool isEnd = false;
      for (; p < len; ++p) {
        const void* lt = std::memchr(t + p, '<', static_cast<size_t>(len - p));
        if (!lt) {
          p = len;
          break;
        }
        p = static_cast<int>(static_cast<const char*>(lt) - t);
        if (NameAt(t, len, p, "</TD>")) {
          isEnd = true;
          break;
        }
        if (NameAt(t, len, p, "<TABLE")) break;
      }
      if (isEnd) {
        remember(kCellEnd, p);
        m_nPos = p;
        break;
      }
      if (p >= len) {
        remember(kCellEnd, -1);
        remember(kTableStart, -1);
        break;
      }
      tbl = p;
    } else {
      const int e = FindFromMemo(kCellEnd);
      tbl = e >= 0 ? FindFromBefore(kTableStart, e) : FindFromMemo(kTableStart);
      if (tbl < 0) {
        if (e >= 0) m_nPos = e;
        break;
      }
    }
    m_nPos = tbl + 6;
    const int end = NestedTableEnd(tbl);
    if (end < 0) break;
    m_nPos = end + 8;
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
