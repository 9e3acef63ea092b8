// Table layout after the "</TABLE>": cell boxes from the column widths and
// the border, the cell engines laid out in them, row heights (a row-spanning
// cell carries its bottom into its last row), final cell rectangles and the
// table's own rectangle; the layout of an engine that is a cell, and the
// cells that keep their previous layout.

#include <cstring>

#include "textengine/CQVTextEngine.h"

namespace {

// The bottom of a cell whose height is not known yet: its text decides.
constexpr int kOpenBottom = 0x7FFFFFFE;

int Saturate(long long v) {
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int>(v));
}

inline int AsInt(DWORD v) { return static_cast<int>(v); }

}  // namespace

int CQVTextEngine::FinishTable(HDC hdc, QV_TABLE* pTable) {
  QV_TABLE& tb = *pTable;
  const int nCols = tb.nCols, nRows = tb.nRows;
  const int B = tb.nBorder, h = B / 2, p = m_nCellPadding;
  auto slotAt = [&](int r, int c) { return r * nCols + c; };
  auto spanWidth = [&](int c, int span) {
    long long w = 0;
    for (int k = c; k < c + span && k < nCols; ++k) w += tb.arrColWidth[k];
    return w;
  };

  // The cells inside the grid (GetTableCell, without a call per cell).
  const int nSlots = nRows * nCols;
  const int nCells = tb.arrCells.GetSize() < tb.arrCellSlot.GetSize() ? tb.arrCells.GetSize() : tb.arrCellSlot.GetSize();
  auto cellAt = [&](int i, int* pSlot) -> CQVTextEngine* {
    const int slot = tb.arrCellSlot[i];
    if (slot == QV_TABLE_NO_SLOT || slot >= nSlots) return nullptr;
    *pSlot = slot;
    return static_cast<CQVTextEngine*>(tb.arrCells.Held(i));
  };

  if (QV_TABLE* kept = m_pKept ? m_pKept->claimed : nullptr) {
    // Every cell came from the same table of the previous layout, in place:
    // its cells, row heights and rectangle stand as they are.
    const int taken = m_pKept->claimedCell;
    const bool whole = taken == kept->arrCells.GetSize() && tb.arrCells.GetSize() == taken &&
                       tb.arrSlotHeight.GetSize() == kept->arrSlotHeight.GetSize();
    if (whole) {
      std::memcpy(tb.arrSlotHeight.GetData(), kept->arrSlotHeight.GetData(),
                  static_cast<size_t>(tb.arrSlotHeight.GetSize()) * sizeof(DWORD));
      tb.rcTable.bottom = kept->rcTable.bottom;
      tb.rcTable.right = kept->rcTable.right;
      tb.bKeepable = TRUE;
      tb.bNestedTables = kept->bNestedTables;
      tb.nHeight = kept->nHeight;
    }
    DropClaim();
    if (whole) {
      NoteTableLayout(hdc, tb);
      return tb.nHeight;
    }
  }

  long long H = 0, T = tb.rcTable.top, L = tb.rcTable.left;
  int curRow = 0;
  // Whether every cell keeps its layout (RecordCellLayout) or is empty.
  bool keepable = !tb.bErrorShown;
  // Rows no cell reaches are not stored (QV_TABLE::StoredRows) and keep no height.
  const int storedRows = tb.StoredRows();
  auto closeRow = [&](int row) {
    if (row < 0 || row >= storedRows) return;
    const DWORD v = static_cast<DWORD>(Saturate(H < 0 ? 0 : H));
    for (int c = 0; c < nCols; ++c) tb.arrSlotHeight[slotAt(row, c)] = v;
  };
  for (int i = 0; i < nCells; ++i) {
    int slot = 0;
    CQVTextEngine* cell = cellAt(i, &slot);
    if (!cell) {
      // Outside the grid: never laid out, made as a new cell would be.
      auto* out = static_cast<CQVTextEngine*>(tb.arrCells.Held(i));
      if (out->m_bCellPending) {
        --m_nPendingCells;
        out->ResolvePendingCell(*this);
      }
      continue;
    }
    const int c = slot % nCols, r = slot / nCols;
    if (r != curRow) {
      closeRow(curRow);
      T += H;
      H = static_cast<long long>(AsInt(tb.arrSlotHeight[slot])) - T;
      if (H < 0) H = 0;
      curRow = r;
    }
    if (c == 0) L = tb.rcTable.left;
    const int colSpan = tb.arrColSpan[slot], rowSpan = tb.arrRowSpan[slot];
    const long long spanW = spanWidth(c, colSpan);
    const bool endsLast = c + colSpan - 1 >= nCols - 1;
    const bool lastCol = c == nCols - 1 || nCols == 1;
    long long left = L + (c == 0 ? 2 * h : h) + 2;
    long long right = L + spanW - (endsLast ? 2 * h : h) - 2;
    if (c == 0) left += p;
    if (lastCol) right -= p;
    long long top = T + (r == 0 ? 2 * h : h) + 2 + (r == 0 ? p : 0);
    // A pending cell still holds its text as its previous layout trimmed it.
    const bool empty = cell->m_bCellPending ? cell->m_nPendingLength == 0 : cell->m_strText.IsEmpty() != FALSE;
    const RECT rc{Saturate(left), Saturate(top), Saturate(right), empty ? Saturate(top) : kOpenBottom};
    const int originX = Saturate(L + h), originY = empty ? 0 : Saturate(T + B);
    bool reused = false;
    if (cell->m_bCellPending) {
      --m_nPendingCells;
      reused = cell->ReuseCellLayout(*this, hdc, rc, originX, originY);
      if (!reused) cell->ResolvePendingCell(*this);
    }
    if (!reused) {
      cell->SetRect(rc.left, rc.top, rc.right, rc.bottom);
      cell->LayoutCell(hdc, originX, originY);
      cell->RecordCellLayout(*this, hdc, rc, originX, originY);
    }
    L += spanW;

    // A cell without text after trimming has nothing a caller changes
    // either; one holding tables is kept with them when they are kept alike.
    if (cell->m_cellMemo.parent != this && cell->m_nTextLen != 0) {
      if (cell->HoldsOnlyKeptTables())
        tb.bNestedTables = TRUE;
      else
        keepable = false;
    }
    int el = rc.left, et = rc.top, er = rc.right, eb = cell->m_cellMemo.extentBottom;
    if (!reused) cell->GetTextExtent(&el, &et, &er, &eb);
    if (c == 0) el -= p;
    if (lastCol) er += p;
    if (r == 0) et -= p;
    const bool hasText = !cell->m_strText.IsEmpty();
    if (rowSpan == 1 && hasText) {
      const long long need = static_cast<long long>(eb) - et + B + 4;
      if (need > H) H = need;
    } else {
      const int lastRow = r + rowSpan - 1;
      if (lastRow < nRows) {
        DWORD& stored = tb.arrSlotHeight.ElementAt(slotAt(lastRow, 0));
        if (eb > AsInt(stored)) stored = static_cast<DWORD>(eb);
      }
    }
  }
  closeRow(curRow);

  // Final rectangles: each cell as high as the rows it spans.
  long long R = 0;
  for (int i = 0; i < nCells; ++i) {
    int slot = 0;
    CQVTextEngine* cell = cellAt(i, &slot);
    if (!cell) continue;
    const int c = slot % nCols, r = slot / nCols;
    int l = 0, t = 0, rr = 0, b = 0;
    if (cell->GetRect(&l, &t, &rr, &b) != 0) continue;
    long long bottom = t;
    for (int k = r; k < r + tb.arrRowSpan[slot] && k < nRows; ++k) bottom += AsInt(tb.arrSlotHeight[slotAt(k, c)]);
    cell->SetRect(l, t, rr, Saturate(bottom));
    if (rr > R) R = rr;
  }

  long long height = 0;
  for (int c = 0; c < nCols; ++c) {
    long long sum = 0;
    for (int r = 0; r < storedRows; ++r) sum += AsInt(tb.arrSlotHeight[slotAt(r, c)]);
    if (sum > height) height = sum;
  }
  const int tableH = Saturate(height > 0x3FFFFFFF ? 0x3FFFFFFF : height);
  tb.rcTable.bottom = Saturate(static_cast<long long>(tb.rcTable.top) + p + B + tableH + 2);
  tb.rcTable.right = Saturate(R + 2 + (nCols == 1 ? p : 0));
  tb.bFinished = TRUE;
  tb.bKeepable = keepable ? TRUE : FALSE;
  tb.nHeight = tableH;
  NoteTableLayout(hdc, tb);
  return tableH;
}

void CQVTextEngine::NoteTableLayout(HDC hdc, QV_TABLE& tb) const {
  tb.bFinished = TRUE;
  tb.hdcLaid = hdc;
  tb.nLookVersion = m_nLookVersion;
  tb.nFontGeneration = m_pFonts ? m_pFonts->Generation() : 0;
  // Reaching the cells afterwards (drawing, hit testing, selection) marks it again.
  tb.arrCells.Settle();
}

bool CQVTextEngine::HoldsOnlyKeptTables() const {
  // Nothing but text and tables whose cells are kept: no picture, link or
  // bubble zone, highlight, nor a cell that is not kept.
  if (m_arrTables.GetSize() == 0 || m_arrPictures.GetSize() != 0 || m_arrLinkZones.GetSize() != 0 ||
      m_arrBubbleZones.GetSize() != 0 || m_pCurLink || m_pCurBubble || m_arrLights.GetSize() != 0)
    return false;
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    const auto* t = static_cast<const QV_TABLE*>(m_arrTables[i]);
    if (!t->bFinished || !t->bKeepable) return false;
  }
  return true;
}

bool CQVTextEngine::NestedTablesUnreached(const QV_TABLE& table) {
  // Only the cells that hold tables are looked at.
  for (int c = 0; c < table.arrCells.GetSize(); ++c) {
    const auto* cell = static_cast<const CQVTextEngine*>(table.arrCells.Held(c));
    for (int i = 0; i < cell->m_arrTables.GetSize(); ++i) {
      const auto* t = static_cast<const QV_TABLE*>(cell->m_arrTables[i]);
      if (t->arrCells.Reached() || (t->bNestedTables && !NestedTablesUnreached(*t))) return false;
    }
  }
  return true;
}

void CQVTextEngine::KeepTables() {
  // Taken in text order by ClaimKeptTable, or given to the pool as the walk
  // passes them (ReleaseKeptTables).
  m_pKept->tables.clear();
  m_pKept->next = 0;
  for (int i = 0; i < m_arrTables.GetSize(); ++i) m_pKept->tables.push_back(static_cast<QV_TABLE*>(m_arrTables[i]));
  m_arrTables.RemoveAt(0, m_arrTables.GetSize());
}

void CQVTextEngine::ReleaseTable(QV_TABLE* pTable, int nFrom) {
  // Last cell first, as FreeTables does: the pool hands them out in text order.
  for (int c = pTable->arrCells.GetSize() - 1; c >= nFrom; --c)
    Extra().cellPool.push_back(static_cast<CQVTextEngine*>(pTable->arrCells.Held(c)));
  RecycleTable(pTable);
}

void CQVTextEngine::ReleaseKeptTables(int nBefore) {
  // The walk is past them (or done): their cells serve the tables read next.
  // Released from the far end first, so that the nearest ones come out of
  // the pool first.
  if (!m_pKept) return;
  size_t end = m_pKept->next;
  while (end < m_pKept->tables.size() && m_pKept->tables[end]->nTextPos < nBefore) ++end;
  for (size_t k = end; k-- > m_pKept->next;) ReleaseTable(m_pKept->tables[k], 0);
  m_pKept->next = end;
  if (m_pKept->next == m_pKept->tables.size()) {
    m_pKept->tables.clear();
    m_pKept->next = 0;
  }
}

void CQVTextEngine::ClaimKeptTable(HDC hdc, const QV_TABLE& table) {
  DropClaim();
  if (!m_pKept || m_pKept->next >= m_pKept->tables.size()) return;
  ReleaseKeptTables(table.nTextPos);
  if (m_pKept->next >= m_pKept->tables.size() || m_pKept->tables[m_pKept->next]->nTextPos != table.nTextPos) return;
  QV_TABLE* kept = m_pKept->tables[m_pKept->next++];
  if (!m_bLookChecked) CheckCellLook();
  // The same text (LayoutArea keeps tables only then) read at the same place,
  // at the same top and width (the line's bottom is not read), with the same look, device context and fonts;
  // and no caller reached its cells since.
  const RECT &a = kept->rcPlaced, &b = table.rcPlaced;
  const bool same = kept->bFinished && kept->bKeepable && !kept->arrCells.Reached() && kept->hdcLaid == hdc &&
                    kept->nLookVersion == m_nLookVersion && m_pFonts &&
                    kept->nFontGeneration == m_pFonts->Generation() && a.left == b.left && a.top == b.top &&
                    a.right == b.right && kept->nRows == table.nRows &&
                    kept->nCols == table.nCols && kept->nBorder == table.nBorder &&
                    (!kept->bNestedTables || NestedTablesUnreached(*kept));
  if (!same) {
    ReleaseTable(kept, 0);
    return;
  }
  m_pKept->claimed = kept;
  m_pKept->claimedCell = 0;
}

CQVTextEngine* CQVTextEngine::TakeClaimedCell(int nStart, int nLength) {
  QV_TABLE* kept = m_pKept ? m_pKept->claimed : nullptr;
  if (!kept) return nullptr;
  const int k = m_pKept->claimedCell;
  if (k < kept->arrCells.GetSize() && 2 * k + 1 < kept->arrCellText.GetSize() && kept->arrCellText[2 * k] == nStart &&
      kept->arrCellText[2 * k + 1] == nLength) {
    ++m_pKept->claimedCell;
    return static_cast<CQVTextEngine*>(kept->arrCells.Held(k));
  }
  // Read otherwise this time: the rest of its cells go to the pool.
  DropClaim();
  return nullptr;
}

void CQVTextEngine::DropClaim() {
  if (!m_pKept || !m_pKept->claimed) return;
  QV_TABLE* kept = m_pKept->claimed;
  m_pKept->claimed = nullptr;
  // The cells taken belong to the table being read.
  ReleaseTable(kept, m_pKept->claimedCell);
  m_pKept->claimedCell = 0;
}

int CQVTextEngine::LayoutCell(HDC hdc, int nOriginX, int nOriginY) {
  if (MatchAt(0, 6, "<TABLE", 0)) {
    // A cell that is a nested table gets room for that table's frame.
    m_bTableText = 1;
    const int n = m_arrVertX.GetSize() < m_arrVertY.GetSize() ? m_arrVertX.GetSize() : m_arrVertY.GetSize();
    if (n > 0) {
      int maxX = AsInt(m_arrVertX[0]), minX = maxX, maxY = AsInt(m_arrVertY[0]), minY = maxY;
      for (int i = 1; i < n; ++i) {
        const int x = AsInt(m_arrVertX[i]), y = AsInt(m_arrVertY[i]);
        if (x > maxX) maxX = x;
        if (x < minX) minX = x;
        if (y > maxY) maxY = y;
        if (y < minY) minY = y;
      }
      m_nMaxX = maxX;
      m_nMinX = minX;
      m_nMaxY = maxY;
      m_nMinY = minY;
      for (int i = 0; i < n; ++i) {
        const long long x = AsInt(m_arrVertX[i]), y = AsInt(m_arrVertY[i]);
        m_arrVertX[i] = static_cast<DWORD>(Saturate(x == maxX ? x + 3 : x - 2));
        m_arrVertY[i] = static_cast<DWORD>(Saturate(y == maxY ? y + 2 : y - 2));
      }
    }
  }
  m_nOffsetX = nOriginX;
  m_nOffsetY = nOriginY;
  const int st = LayoutArea(hdc);
  if (m_hbmBack) DeleteObject(m_hbmBack);
  m_hbmBack = nullptr;
  return st;
}

namespace {

// White space as the text's trimming sees it.
inline bool IsTrimmed(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool SameString(const CString& a, const CString& b) {
  return static_cast<LPCSTR>(a) == static_cast<LPCSTR>(b) || a == b;
}

}  // namespace

void CQVTextEngine::CheckCellLook() {
  // The look CopyLook gives a cell: callers may change it between walks,
  // also by writing the members.
  m_bLookChecked = true;
  auto same = [](const std::vector<UINT>& v, const auto& a) {
    return static_cast<int>(v.size()) == a.GetSize() &&
           (v.empty() || std::memcmp(v.data(), a.GetData(), v.size() * sizeof(UINT)) == 0);
  };
  const COLORREF colors[6] = {m_crText, m_crLink, m_crCite, m_crGrid, m_crSelText, m_crSelBack};
  const BOOL flags[4] = {m_bFaceMissing, m_bUnderlineLinks, m_bScrollByLine, m_bNoThumbnails};
  CellLook* k = m_pCellLook.get();
  if (k && std::memcmp(&k->lf, &m_lfBase, sizeof(LOGFONT)) == 0 && std::memcmp(k->colors, colors, sizeof(colors)) == 0 &&
      std::memcmp(k->flags, flags, sizeof(flags)) == 0 && k->padding == m_nCellPadding && same(k->sizes, m_arrSizes) &&
      same(k->sizeBase, m_arrSizeBase) && SameString(k->dataPath, m_strDataPath) &&
      SameString(k->thumbPrefix, m_strThumbPrefix))
    return;
  if (!k) m_pCellLook = std::make_unique<CellLook>();
  k = m_pCellLook.get();
  k->lf = m_lfBase;
  std::memcpy(k->colors, colors, sizeof(colors));
  std::memcpy(k->flags, flags, sizeof(flags));
  k->padding = m_nCellPadding;
  k->sizes.assign(m_arrSizes.GetData(), m_arrSizes.GetData() + m_arrSizes.GetSize());
  k->sizeBase.assign(m_arrSizeBase.GetData(), m_arrSizeBase.GetData() + m_arrSizeBase.GetSize());
  k->dataPath = m_strDataPath;
  k->thumbPrefix = m_strThumbPrefix;
  ++m_nLookVersion;
}

bool CQVTextEngine::SameCellInput(const CQVTextEngine& parent, LPCSTR pszText, int nLength) const {
  if (m_cellMemo.parent != &parent || m_cellMemo.lookVersion != parent.m_nLookVersion || m_nWalkDepth != 0) return false;
  // The text as layout left it: trimmed at both ends.
  int first = 0, end = nLength;
  while (first < end && IsTrimmed(pszText[first])) ++first;
  while (end > first && IsTrimmed(pszText[end - 1])) --end;
  return end - first == m_nTextLen && std::memcmp(pszText + first, m_pszText, static_cast<size_t>(m_nTextLen)) == 0;
}

void CQVTextEngine::RecordCellLayout(const CQVTextEngine& parent, HDC hdc, const RECT& rc, int nOriginX, int nOriginY) {
  // Kept only when the layout made nothing that callers change afterwards
  // or that depends on more than the text (files, nested tables).
  const bool keep = m_nTextLen > 0 && !m_bTableText && m_arrTables.GetSize() == 0 && m_arrPictures.GetSize() == 0 &&
                    m_arrLinkZones.GetSize() == 0 && m_arrBubbleZones.GetSize() == 0 && !m_pCurLink && !m_pCurBubble &&
                    m_arrLights.GetSize() == 0 && m_pFonts;
  if (!keep) {
    m_cellMemo = CellMemo{};
    return;
  }
  int l = 0, t = 0, r = 0, b = 0;
  GetTextExtent(&l, &t, &r, &b);
  m_cellMemo = CellMemo{&parent,  parent.m_nLookVersion, hdc,          m_pFonts->Generation(), rc.left,
                        rc.top,   rc.right,              rc.bottom,    nOriginX,               nOriginY,
                        m_nPos,   m_nBreakPos,           m_nLineStartPos, m_nLineX,            m_nLineY,
                        m_nPageShift, m_nRow,            m_nCol,       b};
}

bool CQVTextEngine::ReuseCellLayout(const CQVTextEngine& parent, HDC hdc, const RECT& rc, int nOriginX, int nOriginY) {
  m_bCellPending = false;
  const CellMemo& m = m_cellMemo;
  if (m.parent != &parent || m.hdc != hdc || !m_pFonts || m.fontGeneration != m_pFonts->Generation() ||
      m.left != rc.left || m.top != rc.top || m.right != rc.right || m.bottom != rc.bottom || m.originX != nOriginX ||
      m.originY != nOriginY)
    return false;
  // What the layout and the reset before it would set besides the layout's
  // results, which are those of this same input: callers may have scrolled
  // the cell, selected in it or highlighted it since.
  SetRect(rc.left, rc.top, rc.right, rc.bottom);
  PrepareArea();
  m_pSlopes = m_pIntercepts = nullptr;
  m_nOffsetX = nOriginX;
  m_nOffsetY = nOriginY;
  m_nPos = m.pos;
  m_nBreakPos = m.breakPos;
  m_nLineStartPos = m.lineStartPos;
  m_nLineX = m.lineX;
  m_nLineY = m.lineY;
  m_nPageShift = m.pageShift;
  m_nRow = m.row;
  m_nCol = m.col;
  m_nTableIndex = 0;
  m_bFillTables = 0;
  m_nSelEnd = m_nSelAnchor = -1;
  m_nScrollStep = 10;
  m_arrLights.RemoveAll();
  m_bHighlights = 1;
  if (m_hbmBack) DeleteObject(m_hbmBack);
  m_hbmBack = nullptr;
  // The remembered searches are kept: they answer for the same text.
  m_pFormatMarks.reset();
  return true;
}

void CQVTextEngine::ResolvePendingCell(const CQVTextEngine& parent) {
  // Made as MakeCell makes a cell whose text or look changed.
  const int start = m_startPosForTable, length = m_nPendingLength;
  CQVFontCache* fonts = m_pFonts;
  PrefetchFormats();
  ReuseAsCell(parent);
  m_startPosForTable = start;
  m_pFonts = fonts;
  SetCellText(parent.m_pszText + start, length);
}

void CQVTextEngine::ResolvePendingCells() {
  if (m_nPendingCells <= 0) return;
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    const auto* t = static_cast<const QV_TABLE*>(m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c) {
      auto* cell = static_cast<CQVTextEngine*>(t->arrCells.Held(c));
      if (cell->m_bCellPending) cell->ResolvePendingCell(*this);
    }
  }
  m_nPendingCells = 0;
}
