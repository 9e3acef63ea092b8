// Highlights: coloured character ranges added over the selection, trimmed or
// split by removal, stored in an archive, and painted under the text from
// regions built from their ranges after every layout.

#include <algorithm>

#include "mfc/CArchive.h"
#include "textengine/CQVTextEngine.h"
#include "user/usergdi.h"

namespace {
inline const RECT& LineRectAt(const CQVTextEngine::LineRectArray& a, int i) { return *static_cast<const RECT*>(a[i]); }
}  // namespace

int CQVTextEngine::EnableHighlights(BOOL bEnable) {
  m_bHighlights = bEnable;
  return 0;
}

int CQVTextEngine::AddHighlight(COLORREF cr) {
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int up = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo == -1 || lo == up || !m_bHighlights) return 1;
  CQVLight light(lo, up, cr);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (rgn) {
    if (GetRangeRegion(lo, up, rgn) == 1) light.SetRegion(rgn);
    DeleteObject(rgn);
  }
  m_arrLights.Add(light);
  HandLightToCells(light);
  m_nSelAnchor = m_nSelEnd = -1;
  return 0;
}

void CQVTextEngine::HandLightToCells(const CQVLight& light) {
  for (int t = 0; t < m_arrTables.GetSize(); ++t) {
    auto* table = static_cast<QV_TABLE*>(m_arrTables[t]);
    AlignTable(*table);
    for (int i = 0; i < table->arrCells.GetSize(); ++i) {
      CQVTextEngine* cell = GetTableCell(table, i);
      if (!cell || cell->m_nTextLen == 0) continue;
      // The cell's layout trimmed its text: its position 0 is the first
      // character that is not white space after the cell's start.
      int from = cell->m_startPosForTable;
      for (char c; from < m_nTextLen && ((c = m_pszText[from]) == ' ' || (c >= '\t' && c <= '\r'));) ++from;
      const int lo = std::max(light.m_nStart, from) - from;
      const int hi = std::min(light.m_nEnd, from + cell->m_nTextLen) - from;
      if (lo >= hi) continue;
      CQVLight part(lo, hi, light.m_crColor);
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      if (rgn && cell->GetRangeRegion(lo, hi, rgn) == 1) part.SetRegion(rgn);
      if (rgn) DeleteObject(rgn);
      cell->m_arrLights.Add(part);
      cell->HandLightToCells(part);
    }
  }
}

int CQVTextEngine::RemoveHighlight() {
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int up = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo == -1 || lo == up) return up;
  if (!m_bHighlights) return 0;
  for (int i = 0; i < m_arrLights.GetSize(); ++i) {
    CQVLight& l = m_arrLights.ElementAt(i);
    int s = l.m_nStart, e = l.m_nEnd;
    if (s < lo && lo < e && e <= up) {
      l.m_nEnd = lo;
    } else if (s < lo && up < e) {
      // The tail takes the light's place, the head follows it.
      CQVLight head(s, lo, l.m_crColor);
      head.SetRegion(l.m_hRegion);
      l.m_nStart = up;
      m_arrLights.InsertAt(i + 1, head);
      ++i;
    } else if (lo <= s && e <= up) {
      m_arrLights.RemoveAt(i);
      --i;
    } else if (lo <= s && s < up && up < e) {
      l.m_nStart = up;
    }
  }
  m_nSelAnchor = m_nSelEnd = -1;
  return -1;
}

int CQVTextEngine::SerializeHighlights(CArchive& ar) {
  if (ar.IsLoading()) {
    m_arrLights.RemoveAll();
    DWORD n = ar.ReadCount();
    // A count the data cannot hold is refused before anything is allocated.
    ar.CheckReadCount(n, 12);
    for (DWORD i = 0; i < n; ++i) {
      CQVLight l;
      l.Serialize(ar);
      m_arrLights.Add(l);
    }
  } else {
    ar.WriteCount(static_cast<DWORD>(m_arrLights.GetSize()));
    for (int i = 0; i < m_arrLights.GetSize(); ++i) m_arrLights.ElementAt(i).Serialize(ar);
  }
  ar.Flush();
  return 0;
}

int CQVTextEngine::GetRangeRegion(int nStart, int nEnd, HRGN hRgn) {
  if (!hRgn) return 0;
  if (nStart > m_nTextLen || nEnd > m_nTextLen) return m_nTextLen;
  if (nStart < 0 || nEnd < nStart) return 1;
  HDC dc = GetDC(nullptr);
  if (!dc) return 1;
  int x0 = 0, x1 = 0, line0 = -1, line1 = -1;
  LocateRange(dc, nStart, nEnd, &x0, &line0, &x1, &line1);
  int lineNext = LineOfPosition(nStart + 1);
  ReleaseDC(nullptr, dc);
  const int nLines = m_arrLineRects.GetSize();
  if (line0 < 0 || line0 >= nLines) return 1;
  // A start on the last character of its line, or at its end (which is
  // also the next line's start), begins the range with the next line.
  if (line0 + 1 < nLines && line0 < m_arrLineEnd.GetSize() && line0 + 1 < m_arrLineStart.GetSize() &&
      nStart + 1 >= static_cast<int>(m_arrLineEnd[line0]) &&
      static_cast<int>(m_arrLineStart[line0 + 1]) <= nStart + 1) {
    lineNext = line0 + 1;
  }
  if (lineNext > line0 && lineNext < nLines) {
    line0 = lineNext;
    x0 = LineRectAt(m_arrLineRects, line0).left;
  }
  if (line1 < 0 || line1 >= nLines) {
    // The end lies beyond the laid-out lines (a page area the text overflows).
    line1 = nLines - 1;
    x1 = m_nMaxX - m_nMinX;
  }
  auto add = [&](int l, int r, const RECT& line, bool first) {
    HRGN part = CreateRectRgn(l, line.top, r, line.bottom);
    if (!part) return;
    CombineRgn(hRgn, first ? part : hRgn, first ? nullptr : part, first ? RGN_COPY : RGN_OR);
    DeleteObject(part);
  };
  if (line1 <= line0) {
    const RECT& rc = LineRectAt(m_arrLineRects, line0);
    add(x0 + m_nMinX, (line1 == line0 ? x1 : x0) + m_nMinX, rc, true);
    return 1;
  }
  // Lines after the first are covered from their own left edge, in the same
  // coordinates as the first line's x.
  add(x0 + m_nMinX, m_nMaxX, LineRectAt(m_arrLineRects, line0), true);
  for (int l = line0 + 1; l < line1; ++l) {
    const RECT& rc = LineRectAt(m_arrLineRects, l);
    add(rc.left + m_nMinX, m_nMaxX, rc, false);
  }
  const RECT& last = LineRectAt(m_arrLineRects, line1);
  add(last.left + m_nMinX, x1 + m_nMinX, last, false);
  return 1;
}

void CQVTextEngine::RebuildHighlightRegions() {
  // The kept line-start formats belong to the previous layout.
  m_pFormatMarks.reset();
  for (int i = 0; i < m_arrLights.GetSize(); ++i) {
    CQVLight& l = m_arrLights.ElementAt(i);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (rgn && GetRangeRegion(l.m_nStart, l.m_nEnd, rgn) == 1)
      l.SetRegion(rgn);
    else
      l.SetRegion(nullptr);
    if (rgn) DeleteObject(rgn);
    // The cells were laid out afresh, without lights.
    if (m_bHighlights) HandLightToCells(l);
  }
}

void CQVTextEngine::PaintHighlights(HDC hdc, int dx, int dy, const RECT& rcClip) {
  if (!m_bHighlights || !hdc) return;
  HRGN clip = CreateRectRgnIndirect(&rcClip);
  HRGN work = CreateRectRgn(0, 0, 0, 0);
  if (!clip || !work) {
    if (clip) DeleteObject(clip);
    if (work) DeleteObject(work);
    return;
  }
  // In list order: a later highlight paints over an earlier one. A light on
  // another page or scrolled out of view is not painted outside the area.
  for (int i = 0; i < m_arrLights.GetSize(); ++i) {
    const CQVLight& l = m_arrLights.ElementAt(i);
    if (!l.m_hRegion) continue;
    CombineRgn(work, l.m_hRegion, nullptr, RGN_COPY);
    OffsetRgn(work, dx, dy);
    if (CombineRgn(work, work, clip, RGN_AND) == NULLREGION) continue;
    HBRUSH br = CreateSolidBrush(l.m_crColor);
    FillRgn(hdc, work, br);
    DeleteObject(br);
  }
  DeleteObject(work);
  DeleteObject(clip);
}
