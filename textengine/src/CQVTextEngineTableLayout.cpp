// Table layout after the "</TABLE>": cell boxes from the column widths and
// the border, the cell engines laid out in them, row heights (a row-spanning
// cell carries its bottom into its last row), final cell rectangles and the
// table's own rectangle; and the layout of an engine that is a cell.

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
    return static_cast<CQVTextEngine*>(tb.arrCells[i]);
  };

  long long H = 0, T = tb.rcTable.top, L = tb.rcTable.left;
  int curRow = 0;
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
    if (!cell) continue;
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
    if (cell->m_strText.IsEmpty()) {
      cell->SetRect(Saturate(left), Saturate(top), Saturate(right), Saturate(top));
      cell->LayoutCell(hdc, Saturate(L + h), 0);
    } else {
      cell->SetRect(Saturate(left), Saturate(top), Saturate(right), kOpenBottom);
      cell->LayoutCell(hdc, Saturate(L + h), Saturate(T + B));
    }
    L += spanW;

    int el = 0, et = 0, er = 0, eb = 0;
    cell->GetTextExtent(&el, &et, &er, &eb);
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
  return tableH;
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
