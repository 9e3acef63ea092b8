// Table drawing: the background fill of a table and, at each "</TD", the
// cell engine drawing itself and its frame.

#include "textengine/CQVTextEngine.h"
#include "user/usergdi.h"

void CQVTextEngine::FillTable(HDC hdc, int nTable) {
  if (nTable < 0 || nTable >= m_arrTables.GetSize()) return;
  if (m_bIsCell || m_bTableText || !m_bFillTables) return;
  auto* table = static_cast<QV_TABLE*>(m_arrTables[nTable]);
  AlignTable(*table);
  HBRUSH br = CreateSolidBrush(m_crGrid);
  FillRect(hdc, &table->rcTable, br);
  DeleteObject(br);
}

int CQVTextEngine::DrawTableCell(HDC hdc, int nTable, int nCell) {
  if (nTable < 0 || nTable >= m_arrTables.GetSize()) return 1;
  auto* table = static_cast<QV_TABLE*>(m_arrTables[nTable]);
  AlignTable(*table);
  CQVTextEngine* cell = GetTableCell(table, nCell);
  // A cell outside the grid draws nothing. An empty cell (or one whose text
  // could not be laid out) has no text to draw, since its own Draw would lay
  // it out afresh outside its table, but keeps its frame.
  if (!cell) return 1;
  if (cell->m_arrPageStarts.GetSize() >= 2) cell->Draw(hdc);
  if (table->nBorder != 0) DrawCellFrame(hdc, table, nCell);
  return 0;
}

void CQVTextEngine::DrawCellFrame(HDC hdc, const QV_TABLE* pTable, int nCell) {
  CQVTextEngine* cell = GetTableCell(pTable, nCell);
  if (!cell) return;
  int l = 0, t = 0, r = 0, b = 0;
  if (cell->GetRect(&l, &t, &r, &b) != 0) return;
  const int B = pTable->nBorder, h = B / 2, q = B / 4, p = m_nCellPadding;
  const int slot = pTable->arrCellSlot[nCell];
  const int col = slot % pTable->nCols, row = slot / pTable->nCols;
  const bool endsLast = col + pTable->arrColSpan[slot] - 1 >= pTable->nCols - 1;
  BOOL nested = FALSE;
  cell->IsTableText(&nested);
  POINT pt[5];
  if (nested) {
    pt[0] = POINT{l, t};
    pt[1] = POINT{r - 2, t};
    pt[2] = POINT{r - 2, b};
    pt[3] = POINT{l, b};
  } else {
    pt[0] = POINT{l - 2, t - 2};
    pt[1] = POINT{r + 1, t - 2};
    pt[2] = POINT{r + 1, b - 2};
    pt[3] = POINT{l - 2, b - 2};
    if (row == 0) {
      pt[2].y -= p;
      pt[3].y -= p;
    }
  }
  const int leftMove = col != 0 ? q : h;
  pt[0].x -= leftMove;
  pt[3].x -= leftMove;
  const int rightMove = endsLast ? h : q;
  pt[1].x += rightMove;
  pt[2].x += rightMove;
  if (row != 0) {
    pt[0].y -= q;
    pt[1].y -= q;
  } else {
    for (int i = 0; i < 4; ++i) pt[i].y -= h;
  }
  pt[4] = pt[0];
  HPEN pen = CreatePen(PS_SOLID, B, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, pen);
  Polyline(hdc, pt, 5);
  MoveToEx(hdc, pt[2].x, pt[2].y, nullptr);
  LineTo(hdc, pt[3].x, pt[3].y);
  SelectObject(hdc, old);
  DeleteObject(pen);
}
