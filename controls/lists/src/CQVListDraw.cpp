// CQVList: layout and painting. Everything is painted off screen; the
// layout is computed once and kept until rows goes back to 0.
#include <algorithm>

#include "imaging/TransparentBitmap.h"
#include "lists/CQVList.h"
#include "mfc/CPaintDC.h"
#include "mfc/MemoryDC.h"
#include "qvtext/IQVtexte.h"
#include "scroll/CQVScrollBar.h"

namespace {

constexpr COLORREF kShapeTransparent = 0xC0C0C0;
constexpr COLORREF kShapeTolerance = 0x101010;

using qv::mfc::MemoryDC;

// The zeroed result matters when GetObject fails. It leaves a 0 x 0 size, which TileBackground
// rejects before using the width and height as loop steps that would otherwise never advance.
BITMAP BitmapInfo(HBITMAP bitmap) {
  BITMAP bm{};
  ::GetObject(bitmap, sizeof bm, &bm);
  return bm;
}

}  // namespace

void CQVList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Paint(&client, &dc);
}

// The font is selected before UpdateLayout because the layout measures a letter on this dc.
// UpdateLayout must in turn run before any drawing, since it sets the item, scroll and gap
// rectangles that the rest relies on. The items go to the memory picture, the scroll area straight
// to dc, and then only the gap and item rectangles are copied over.
void CQVList::Paint(const CRect* client, CDC* dc) {
  if (!client || !dc) return;
  m_rcClient = *client;
  CFont* oldFont = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  UpdateLayout(dc, *client);
  {
    MemoryDC memory(dc, client->Width(), client->Height());
    DrawItems(client, memory.dc());
    DrawScrollArea(0, dc);
    // While the scroll bar shows, DrawScrollArea paints nothing, so this strip at the right edge
    // of the scroll column gets its background from the memory picture.
    if (!m_rcGap.IsRectEmpty())
      dc->BitBlt(m_rcGap.left, m_rcGap.top, m_rcGap.Width(), m_rcGap.Height(), memory.dc(), m_rcGap.left, m_rcGap.top,
                 SRCCOPY);
    dc->BitBlt(m_rcItems.left, m_rcItems.top, m_rcItems.Width(), m_rcItems.Height(), memory.dc(), m_rcItems.left,
               m_rcItems.top, SRCCOPY);
  }
  DrawBackground(dc, m_rcCorner, 0, 0);
  DrawExtra(dc, m_nTextWidth);
  if (oldFont) dc->SelectObject(oldFont);
}

// The two arrays run in parallel, one entry per visible row, and m_nRowArraySize is the bound that
// drawing and hit testing check beside m_nRows. When the row count is unchanged the memory is
// reused, but it is cleared so that no old hit rectangle survives.
void CQVList::AllocRowArrays() {
  if (m_pRowRects && m_nRowArraySize == m_nRows) {
    std::fill(m_pRowCut, m_pRowCut + m_nRows, 0);
    std::fill(m_pRowRects, m_pRowRects + m_nRows, RECT{0, 0, 0, 0});
    return;
  }
  FreeRowArrays();
  if (m_nRows <= 0) return;
  m_pRowCut = new int[m_nRows]();
  m_pRowRects = new RECT[m_nRows]();
  m_nRowArraySize = m_nRows;
}

void CQVList::UpdateLayout(CDC* dc, CRect client) {
  // An empty or minimized list sets its few metrics on every paint, gives the items the whole
  // client area and leaves m_nRows alone.
  if (IsEmptyOrMinimized()) {
    m_sizeLetter = dc->GetTextExtent("A", 1);
    m_nTextInset = 12;
    m_nTopMargin = 5;
    m_nTextWidth = client.Width() - 5 - 12;
    m_rcCorner.SetRectEmpty();
    m_rcMinimize.SetRectEmpty();
    m_rcItems = client;
    TileBackground(dc, client);
    return;
  }
  // A nonzero row count marks a layout that is still valid. If the window is too low for even one
  // row, m_nRows stays 0 and the full layout runs again on the next paint.
  if (m_nRows != 0) return;
  m_nRangeTotal = static_cast<int>(m_nScrollTotal);
  RecalcLayout(dc, client);
  // The division drops a partial row: 100 pixels with a row height of 16 give 6 rows, and the last
  // 4 pixels hold none. m_nRowHeight must not be 0 here.
  m_nRows = std::max(0, static_cast<int>(m_rcItems.Height()) / m_nRowHeight);
  // The range gets one extra step plus one for each header among the counted items, so 20 items
  // with 3 headers end at 24.
  int extra = 1;
  if (m_bHasHeaders)
    for (UINT i = 0; i < m_nScrollTotal && i < m_nCount; ++i)
      if (m_pItems[i].kind & QVLI_HEADER) ++extra;
  if (m_pScrollBar) {
    m_pScrollBar->SetRange(m_nRows, m_nRangeTotal + extra);
    m_pScrollBar->SetPageSize(m_nRows);
  } else {
    // Nobody reports a clamped position: keep the top inside the range.
    m_nTop = std::clamp(m_nTop, 0, MaxTop());
  }
  // This has to follow the assignment of m_nRows, which decides the size of the arrays.
  AllocRowArrays();
  TileBackground(dc, client);
}

// Places the scroll column first, on the right when bit 1 of m_layoutFlags is set and otherwise on
// the left, and gives the items what remains of the width.
void CQVList::RecalcLayout(CDC* dc, CRect client) {
  m_sizeLetter = dc->GetTextExtent("A", 1);
  m_nTextInset = 17;
  m_nTopMargin = -3;
  m_nTextWidth = client.Width() + 3 - 17;
  const BOOL right = (m_layoutFlags & 1) != 0;
  int x = right ? client.right - kScrollColumn : client.left;
  const int y = client.top;
  int length = client.Height();
  int width = kScrollBarWidth;
  m_rcCorner.SetRectEmpty();
  m_rcMinimize.SetRectEmpty();
  if (m_pScrollBar) {
    // The bar's window is made by the first layout that needs it; later layouts only move it.
    if (!m_pScrollBar->GetSafeHwnd())
      m_pScrollBar->Create(this, x, y, length, QVL_SCROLLBAR_ID, TRUE, kScrollBarWidth);
    else
      m_pScrollBar->Move(x, y, &length, &width);
    // The height is read back from the real window. GetWindowRect answers in screen coordinates,
    // so only the height is used and the position comes from x and y. Without a window the zero
    // rectangle gives a column of no height.
    CRect bar(0, 0, 0, 0);
    if (m_pScrollBar->GetSafeHwnd()) m_pScrollBar->GetWindowRect(&bar);
    m_rcScroll.SetRect(x, y, x + kScrollColumn, y + bar.Height());
    m_rcGap.SetRect(m_rcScroll.right - kGapWidth, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
  } else {
    // No scroll bar: no column for it, the rows take the whole width.
    x = right ? client.right : client.left;
    m_rcScroll.SetRect(x, y, x, y + client.Height());
    m_rcGap.SetRectEmpty();
  }
  if (right)
    m_rcItems.SetRect(client.left, client.top, m_rcScroll.left, client.bottom);
  else
    m_rcItems.SetRect(m_rcScroll.right, client.top, client.right, client.bottom);
}

// Replaces a background smaller than the client area with a tiled copy of client size, so later
// calls return at the size test until the window outgrows it. The list must own m_hBkBitmap,
// because the old handle is deleted here. On failure the old bitmap stays.
void CQVList::TileBackground(CDC* dc, const CRect& client) {
  if (!m_hBkBitmap) return;
  const BITMAP bm = BitmapInfo(m_hBkBitmap);
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  if (bm.bmWidth >= client.Width() && bm.bmHeight >= client.Height()) return;
  if (client.Width() <= 0 || client.Height() <= 0) return;
  // The bitmap is made from dc and not from the new memory DC, which starts with a monochrome
  // bitmap and would yield a monochrome copy.
  HBITMAP tiled = ::CreateCompatibleBitmap(dc->GetSafeHdc(), client.Width(), client.Height());
  if (!tiled) return;
  CDC source, target;
  source.CreateCompatibleDC(dc);
  target.CreateCompatibleDC(dc);
  // Both former objects are kept so that the bitmaps can be selected out again; a bitmap cannot be
  // deleted while a DC still holds it.
  HGDIOBJ oldSource = ::SelectObject(source.GetSafeHdc(), m_hBkBitmap);
  HGDIOBJ oldTarget = ::SelectObject(target.GetSafeHdc(), tiled);
  // Lays one strip of tiles along the top. A 64 pixel tile in a 200 pixel client lands at 0, 64,
  // 128 and 192, with the last one clipped.
  for (int x = client.left; x < client.right; x += bm.bmWidth)
    target.BitBlt(x - client.left, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
  // Copies the finished strip downwards within the target, which takes one blit per strip instead
  // of one per tile. The first pass copies the strip onto itself.
  if (bm.bmHeight < client.Height())
    for (int y = client.top; y < client.bottom; y += bm.bmHeight)
      target.BitBlt(0, y - client.top, client.Width(), bm.bmHeight, &target, 0, 0, SRCCOPY);
  ::SelectObject(source.GetSafeHdc(), oldSource);
  ::SelectObject(target.GetSafeHdc(), oldTarget);
  ::DeleteObject(m_hBkBitmap);
  m_hBkBitmap = tiled;
}

void CQVList::DrawItems(const CRect* client, CDC* dc) {
  MemoryDC memory(dc, client->Width(), client->Height());
  CDC* dc2 = memory.dc();
  CFont* oldFont = m_pFont ? dc2->SelectObject(m_pFont) : nullptr;
  DrawBackground(dc2, *client, client->left, client->top);
  if (m_bDrawLines) DrawFrame(dc2, *client);
  if (!IsEmptyOrMinimized()) {
    int row = 0;
    // m_nTop counts from 0 and is the item shown in row 0.
    for (int i = m_nTop; i < m_nTop + m_nRows && i < static_cast<int>(m_nCount); ++i, ++row) DrawItem(dc2, i, row);
    // Rows below the last item get empty rectangles, which PtInRect never hits. With 10 rows,
    // m_nTop 95 and 100 items, rows 5 to 9 are cleared; otherwise clicks there would still find
    // what was drawn before scrolling.
    for (; row < m_nRowArraySize; ++row) {
      m_pRowRects[row] = RECT{0, 0, 0, 0};
      m_pRowCut[row] = 0;
    }
  }
  dc->BitBlt(0, 0, client->Width(), client->Height(), dc2, 0, 0, SRCCOPY);
  if (oldFont) dc2->SelectObject(oldFont);
}

void CQVList::DrawItem(CDC* dc, int position, int row) {
  if (position < 0 || position >= static_cast<int>(m_nCount)) return;
  const QV_LIST_ITEM& item = m_pItems[position];
  if (!item.text) return;
  const int x = m_rcItems.left;
  // Row 3 with a row height of 16 and a top margin of -3 starts at 45. With a letter height of 13
  // the middle is 51, and a text 13 high then spans 45 to 57.
  const int y = row * m_nRowHeight + m_nTopMargin;
  const int middle = y + m_sizeLetter.cy / 2;
  const CSize size = dc->GetTextExtent(item.text, static_cast<int>(strlen(item.text)));
  CRect text(x, middle - size.cy / 2, x + m_nTextWidth, middle + size.cy / 2);
  const int width = DrawItemText(dc, item.text, text, position, FALSE);
  if (row < m_nRows && row < m_nRowArraySize) {
    m_pRowRects[row] = RECT{text.left, text.top, text.left + std::max(static_cast<int>(text.Width()), width),
                            text.bottom};
    m_pRowCut[row] = (text.Width() < width || text.left + width >= m_rcItems.right) ? 1 : 0;
  }
}

// Draws one line and returns its width in pixels, or 0 for a bad position or null text. DrawItem
// uses that width to decide whether the row is cut. The hot flag has an effect only when a
// renderer is set.
int CQVList::DrawItemText(CDC* dc, LPCSTR text, CRect rect, int position, BOOL hot) {
  if (!text || position < 0 || position >= static_cast<int>(m_nCount)) return 0;
  const QV_LIST_ITEM& item = m_pItems[position];
  const int length = static_cast<int>(strlen(text));
  const CSize size = dc->GetTextExtent(text, length);
  const BOOL selected = IsSelectedId(item.id);
  const COLORREF back = selected ? m_crSelBk : m_crBk;
  const COLORREF fore = selected ? m_crSelText : m_crText;
  if (!m_pRenderer) {
    // The previous colours are put back because the same dc goes on to draw the other rows.
    const COLORREF oldBack = dc->SetBkColor(back);
    const COLORREF oldFore = dc->SetTextColor(fore);
    dc->DrawText(text, length, &rect, 0);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldFore);
    return size.cx;
  }
  CString markup = ((hot || selected) && m_bBoldSelection) ? CString("<B>") + text + "</B>" : CString(text);
  m_pRenderer->SetColor(GetRValue(fore), GetGValue(fore), GetBValue(fore));
  // The string is owned here and freed at the end, so a return added in between would leak it.
  BSTR bstr = markup.AllocSysString();
  // The GDI extent stands when the component cannot measure the line.
  LONG width = size.cx, height = 0;
  if (m_pRenderer->GetMetricsLine(dc->GetSafeHdc(), bstr, rect.left, rect.top, rect.right, rect.bottom, &width,
                                  &height) != S_OK)
    width = size.cx;
  const BOOL icon = m_pIcons && item.icon1 != QVLI_NO_ICON;
  if (icon) width += 14;
  if (hot || selected) {
    // The fill must come before the text and icon, which are drawn over it. It runs to the right
    // edge of the item area and 2 pixels beyond the text above and below.
    CRect fill(rect.left, rect.top - 2, m_rcItems.right, rect.top + size.cy + 2);
    dc->FillRect(&fill, m_pSelBrush);
  }
  if (icon) {
    m_pRenderer->DrawText(dc->GetSafeHdc(), bstr, rect.left + 18, rect.top, rect.right + 20, rect.bottom);
    const int image = (item.kind & QVLI_ICON2) ? item.icon2 : item.icon1;
    m_pIcons->Draw(dc, image, CPoint(rect.left + 4, rect.top - 2), ILD_NORMAL);
  } else {
    m_pRenderer->DrawText(dc->GetSafeHdc(), bstr, rect.left + 4, rect.top, rect.right + 6, rect.bottom);
  }
  SysFreeString(bstr);
  return static_cast<int>(width);
}

// While the range exceeds the visible rows the bar covers the column and nothing is painted. In
// the other cases the bar is hidden and the background takes its place.
void CQVList::DrawScrollArea(UINT, CDC* dc) {
  HWND bar = m_pScrollBar ? m_pScrollBar->GetSafeHwnd() : nullptr;
  if (IsEmptyOrMinimized() || (m_layoutFlags & 4)) {
    DrawBackground(dc, m_rcScroll, m_rcScroll.left, m_rcScroll.top);
    if (bar) m_pScrollBar->ShowWindow(SW_HIDE);
    return;
  }
  if (m_nRangeTotal > m_nRows) {
    if (bar && !m_pScrollBar->IsWindowVisible()) m_pScrollBar->ShowWindow(SW_SHOW);
    return;
  }
  DrawBackground(dc, m_rcScroll, m_rcScroll.left, m_rcScroll.top);
  if (m_bDrawLines && m_pLinePen) {
    CPen* old = dc->SelectObject(m_pLinePen);
    dc->MoveTo(m_rcScroll.right, m_rcScroll.bottom);
    dc->LineTo(m_rcScroll.left, m_rcScroll.bottom);
    dc->MoveTo(m_rcScroll.left, m_rcScroll.top);
    dc->LineTo(m_rcScroll.right, m_rcScroll.top);
    dc->SelectObject(old);
  }
  if (bar) m_pScrollBar->ShowWindow(SW_HIDE);
}

// Passing the rectangle's own corner as the source keeps the picture aligned with the window, so
// separately painted pieces join without a seam. Without a bitmap the brush fills the area and the
// source point is ignored.
void CQVList::DrawBackground(CDC* dc, CRect r, int xSrc, int ySrc) {
  if (r.IsRectEmpty()) return;
  if (!m_hBkBitmap) {
    dc->FillRect(&r, m_pBkBrush);
    return;
  }
  CDC source;
  source.CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source.GetSafeHdc(), m_hBkBitmap);
  dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &source, xSrc, ySrc, SRCCOPY);
  ::SelectObject(source.GetSafeHdc(), old);
}

void CQVList::DrawFrame(CDC* dc, CRect r) {
  if (!m_pLinePen) return;
  CPen* old = dc->SelectObject(m_pLinePen);
  dc->MoveTo(r.right, r.top);
  dc->LineTo(r.left, r.top);
  dc->LineTo(r.left, r.bottom);
  dc->LineTo(r.right, r.bottom);
  dc->LineTo(r.right, r.top);
  dc->SelectObject(old);
}

// Joins three areas: everything above the bitmap's height, the bottom strip left of the bitmap,
// and the bitmap's own outline in the bottom right corner. For a 200 x 100 client and a 16 x 16
// bitmap these are 0,0 to 199,84, then 0,84 to 183,100, then the outline moved by 183,83.
void CQVList::UpdateShape() {
  if (!m_hShape || !m_hWnd) return;
  const BITMAP bm = BitmapInfo(m_hShape);
  CRect client;
  GetClientRect(&client);
  const int w = bm.bmWidth, h = bm.bmHeight;
  HRGN first = ::CreateRectRgn(0, 0, client.Width() - 1, client.Height() - h);
  HRGN second = ::CreateRectRgn(client.left, client.bottom - h, client.right - w - 1, client.bottom);
  ::CombineRgn(first, first, second, RGN_OR);
  ::DeleteObject(second);
  if (HRGN third = CreateRegionFromBitmap(m_hShape, kShapeTransparent, kShapeTolerance)) {
    ::OffsetRgn(third, client.Width() - w - 1, client.Height() - h - 1);
    ::CombineRgn(first, first, third, RGN_OR);
    ::DeleteObject(third);
  }
  // The window owns the region from here on.
  if (!::SetWindowRgn(m_hWnd, first, TRUE)) ::DeleteObject(first);
}

void CQVList::OnSize(UINT type, int cx, int cy) { DoSize(type, cx, cy); }

void CQVList::DoSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx != 0) UpdateShape();
  m_bLayoutDirty = 1;
  // Minimizing keeps the computed layout and asks for no repaint.
  if (type != SIZE_MINIMIZED) {
    ForgetLayout();
    InvalidateIfCreated();
  }
}
