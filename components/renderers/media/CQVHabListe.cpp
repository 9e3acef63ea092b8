/*
 * Turns a text of ids into a grid of cells. Loading a document parses the ids; titles and pictures
 * are fetched once for it, when a window exists or a page is drawn, with m_bFetched as the guard.
 * Painting, hit testing and paging each work out the same grid (a margin of 10 pixels, cells
 * filled row by row), so a change to it in one place must be made in the others.
 */
#include "CQVHabListe.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/CImage.h"

HRESULT CQVHabListe::OnLoadDocument(const CString& text, BOOL) {
  m_ids.clear();
  m_entries.clear();
  m_bFetched = FALSE;
  m_nFirstRow = 0;
  CString rest = text;
  // Empty parts, parts that are not wholly a number and ids below 1 are dropped, while duplicates
  // stay: "12|x|0|7|7" gives 12, 7 and 7.
  while (!rest.IsEmpty() && m_ids.size() < kMaxEntries) {
    const int bar = rest.Find('|');
    CString part = bar < 0 ? rest : rest.Left(bar);
    rest = bar < 0 ? CString() : rest.Mid(bar + 1);
    TrimText(part);
    char* end = nullptr;
    const long id = std::strtol(part, &end, 10);
    if (!part.IsEmpty() && end && !*end && id > 0) m_ids.push_back(static_cast<LONG>(id));
  }
  // Without a window the fetch is left to OnWindowCreated or DrawOnePage.
  if (Window() && Window()->GetSafeHwnd()) Fetch();
  Redraw();
  return S_OK;
}

void CQVHabListe::OnWindowCreated() {
  Fetch();
  CQVHabMedia::OnWindowCreated();
}

void CQVHabListe::Fetch() {
  if (m_bFetched) return;
  // Set before the loop, so an id that fails is not asked for again until another document is
  // loaded.
  m_bFetched = TRUE;
  m_entries.clear();
  for (LONG id : m_ids) {
    Entry e;
    e.id = id;
    BSTR text = nullptr;
    // An id without a thumbnail still gets an entry, titled with its number, so m_entries keeps
    // the order and the count of m_ids.
    if (Browser() && Browser()->GetThumbnail(id, &text) == S_OK) {
      // "title|width|height|media path"
      const CString answer = BstrText(text);
      e.title = answer.Left(answer.Find('|') >= 0 ? answer.Find('|') : answer.GetLength());
      CString cached;
      cached.Format("Cache\\~vignette%ld.jpg", static_cast<long>(id));
      e.picture = LoadPicture(MediaFile(cached));
    }
    SysFreeString(text);
    if (e.title.IsEmpty()) e.title.Format("%ld", static_cast<long>(id));
    m_entries.push_back(std::move(e));
  }
}

void CQVHabListe::PreferredSize(LONG& width, LONG& height) {
  // Counts the ids because the entries may not be fetched yet; none counts as one cell. Seven ids
  // give 3 columns and 3 rows, so 470 by 440.
  const LONG n = static_cast<LONG>(std::max<size_t>(m_ids.size(), 1));
  const LONG columns = std::min<LONG>(n, 3);
  width = columns * kCellWidth + 20;
  height = ((n + columns - 1) / columns) * kCellHeight + 20;
}

void CQVHabListe::DrawCells(HDC dc, const CRect& rect, size_t first) {
  const int columns = Columns(rect.Width() - 10);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, TextColour());
  for (size_t i = first; i < m_entries.size(); ++i) {
    const int k = static_cast<int>(i - first);
    const int x = rect.left + 10 + (k % columns) * kCellWidth;
    const int y = rect.top + 10 + (k / columns) * kCellHeight;
    // Stops at the first row that has less than half its height above the bottom edge.
    if (y + kCellHeight > rect.bottom + kCellHeight / 2) break;
    const Entry& e = m_entries[i];
    const CRect thumb(x + 5, y, x + kCellWidth - 5, y + kThumbHeight);
    if (e.picture) {
      DrawFitted(dc, *e.picture, thumb);
    } else {
      HBRUSH empty = ::CreateSolidBrush(0x00E0E0E0);
      ::FillRect(dc, &thumb, empty);
      ::DeleteObject(empty);
    }
    CRect caption(x + 2, y + kThumbHeight + 4, x + kCellWidth - 2, y + kCellHeight - 4);
    ::DrawText(dc, e.title, -1, &caption, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
}

void CQVHabListe::Paint(HDC dc, const CRect& rect) {
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  // Scrolling goes by whole rows, so the first index is a multiple of the column count and the
  // cells keep their columns.
  DrawCells(dc, rect, static_cast<size_t>(m_nFirstRow) * Columns(rect.Width() - 10));
}

int CQVHabListe::EntryAt(CPoint point) const {
  if (!Window() || !Window()->GetSafeHwnd()) return -1;
  CRect client;
  Window()->GetClientRect(&client);
  const int columns = Columns(client.Width() - 10);
  const int cx = point.x - 10, cy = point.y - 10;
  // Negative values are refused before dividing, since -5 / 150 is 0 and would hit the first
  // column. A point right of the last column would otherwise land on an entry of the next row.
  if (cx < 0 || cy < 0 || cx / kCellWidth >= columns) return -1;
  // With first row 2 and three columns, the point (320, 160) gives column 2 and row 2 + 1, so
  // index 11.
  const size_t index = static_cast<size_t>((m_nFirstRow + cy / kCellHeight) * columns + cx / kCellWidth);
  return index < m_entries.size() ? static_cast<int>(index) : -1;
}

void CQVHabListe::OnClick(CPoint point) {
  const int index = EntryAt(point);
  if (index >= 0 && Browser()) Browser()->PopupWithIdl(m_entries[static_cast<size_t>(index)].id, 0);
}

HRESULT CQVHabListe::PageCount(LONG width, LONG height, LONG& count) {
  if (m_entries.empty() && m_ids.empty()) return S_FALSE;
  // A page of 500 by 700 holds 3 columns and 4 rows, 12 cells, so 25 ids need 3 pages.
  const LONG perPage = Columns(width - 10) * std::max<LONG>((height - 10) / kCellHeight, 1);
  count = (static_cast<LONG>(std::max(m_entries.size(), m_ids.size())) + perPage - 1) / perPage;
  return S_OK;
}

HRESULT CQVHabListe::DrawOnePage(HDC dc, LONG page, LONG width, LONG height) {
  LONG count = 0;
  if (PageCount(width, height, count) != S_OK || page > count) return E_INVALIDARG;
  // Pages can be asked for before there is a window, when nothing has been fetched yet.
  Fetch();
  const CRect rect(0, 0, width, height);
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  const LONG perPage = Columns(width - 10) * std::max<LONG>((height - 10) / kCellHeight, 1);
  // This override does not go through PaintWithFont, so it selects the text font itself.
  HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
  DrawCells(dc, rect, static_cast<size_t>((page - 1) * perPage));
  ::SelectObject(dc, old);
  return S_OK;
}

HRESULT CQVHabListe::CopyText(CString& text) {
  text.Empty();
  for (const Entry& e : m_entries) text += e.title + "<BR>";
  return text.IsEmpty() ? S_FALSE : S_OK;
}

CString CQVHabListe::SaveState() {
  CString state;
  state.Format("ligne=%d", m_nFirstRow);
  return state;
}

HRESULT CQVHabListe::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  // A negative row becomes 0; a row past the end is kept and shows no cells.
  if (state.Left(6) == "ligne=") m_nFirstRow = std::max(0, std::atoi(static_cast<LPCSTR>(state) + 6));
  Redraw();
  return S_OK;
}
