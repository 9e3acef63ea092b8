// The article text view's areas, its double-buffered paint, the scroll bar's
// range and the background picture.

#include <cstdio>

#include "mfc/SharedMemoryDC.h"
#include "scroll/CQVSkinScrollBar.h"
#include "textview/CQVTextView.h"

namespace {

const RECT& LineRect(const CQVTextEngine::LineRectArray& lines, int i) { return *static_cast<const RECT*>(lines[i]); }

}  // namespace

void CQVTextView::SetAreas(CDC*, int l, int t, int r, int b) {
  m_rcWhole.SetRect(l, t, r, b);
  m_rcHeader.SetRect(l, t, r, t);
  m_rcScroll.SetRect(l, t, m_bScrollColumn ? l + kScrollColumnWidth : l, b);
  m_rcFooter.SetRect(m_rcScroll.right, b, r, b);
  m_rcText.SetRect(m_rcScroll.right, t, r, b);
}

void CQVTextView::LayOutPending(CDC* dc, int l, int t, int r, int b) {
  if (!m_bLayoutPending) return;
  SetAreas(dc, l, t, r, b);
  // Without a height there is nothing to lay out in: the layout stays
  // pending until a size gives the text area one.
  if (m_rcText.Height() <= 0) return;
  m_bLayoutPending = FALSE;
  // A view narrower than its scroll column has no room for text: the
  // engine is never handed a reversed rectangle.
  if (m_rcText.Width() > 0 && m_rcText.Width() >= m_nMinLayoutWidth) {
    SetRect(m_rcText.left, m_rcText.top, m_rcText.right - 1, m_rcText.bottom);
    Layout(dc->GetSafeHdc());
  }
  BuildLinkRegions();
  UpdateScrollBar();
  m_nScrollPos = 0;
  TileBackgroundPicture();
}

void CQVTextView::LayoutNow() {
  if (!m_bLayoutPending || !GetSafeHwnd()) return;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  LayOutPending(&dc, client.left, client.top, client.right, client.bottom);
}

void CQVTextView::Draw(CDC* dc, int l, int t, int r, int b) {
  if (!dc) return;
  LayOutPending(dc, l, t, r, b);

  CRect whole = m_rcWhole;
  if (whole.IsRectEmpty()) whole.SetRect(l, t, r, b);
  if (whole.Width() <= 0 || whole.Height() <= 0) return;
  // The memory picture is in client coordinates from the origin. It is the
  // shared back buffer: the four areas below cover every pixel copied out,
  // so nothing of an earlier paint shows and nothing is cleared.
  qv::mfc::SharedMemoryDC buffer(dc, whole.right, whole.bottom);
  CDC* memory = buffer.dc();
  if (!memory) return;
  CDC& mem = *memory;
  DrawHeader(&mem, whole.left, whole.top, whole.right, whole.bottom);
  DrawTextArea(&mem, whole.left, whole.top, whole.right, whole.bottom);
  DrawScrollArea(&mem, whole.left, whole.top, whole.right, whole.bottom);
  DrawFooter(&mem, whole.left, whole.top, whole.right, whole.bottom);
  auto copy = [&](const CRect& rc) {
    if (rc.Width() > 0 && rc.Height() > 0)
      dc->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, rc.left, rc.top, SRCCOPY);
  };
  copy(m_rcHeader);
  copy(m_rcText);
  copy(m_rcFooter);
  // The scroll column around the bar: the bar is a child window that paints
  // itself, the rest of the column is the view's own.
  CRect column = m_rcScroll;
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && m_pScrollBar->IsWindowVisible())
    column.left += kScrollBarThickness;
  copy(column);
}

void CQVTextView::UpdateScrollBar() {
  int el = 0, et = 0, er = 0, eb = 0;
  GetTextExtent(&el, &et, &er, &eb);
  const int textHeight = eb - et;
  const int areaHeight = m_rcText.Height();
  m_nPageCount = textHeight / areaHeight + (textHeight % areaHeight ? 1 : 0);
  m_nTotalTenths = textHeight / 10;
  m_nVisibleTenths = areaHeight / 10;

  // One bar unit is one engine scroll step: a line with line scrolling,
  // else 10 pixels. The page is what fits at the end of the text, so the
  // last position shows the last line at the bottom and no blank after it.
  const int lines = m_arrLineRects.GetSize();
  if (m_bScrollByLine && lines > 0) {
    int page = 0, height = 0;
    for (int i = lines - 1; i >= 0; --i) {
      const RECT& rc = LineRect(m_arrLineRects, i);
      height += rc.bottom - rc.top;
      if (height > areaHeight) break;
      ++page;
    }
    m_nScrollTotal = lines;
    m_nScrollPage = page > 0 ? page : 1;
    if (textHeight <= areaHeight) m_nScrollPage = m_nScrollTotal;
  } else {
    const int page = areaHeight / 10 > 0 ? areaHeight / 10 : 1;
    const int over = textHeight > areaHeight ? (textHeight - areaHeight + 9) / 10 : 0;
    m_nScrollPage = page;
    m_nScrollTotal = page + over;
  }

  if (m_nScrollTotal > m_nScrollPage && m_pScrollBar) {
    m_bTextFits = FALSE;
    int length = m_rcScroll.Height();
    int thickness = kScrollBarThickness;
    if (!m_pScrollBar->GetSafeHwnd()) {
      if (m_bScrollColumn)
        m_pScrollBar->Create(this, m_rcScroll.left, m_rcScroll.top, length, kScrollBarId, TRUE, thickness);
      else
        m_pScrollBar->CreateHidden(this, m_rcScroll.left, m_rcScroll.top, length, kScrollBarId, TRUE, thickness);
    } else if (m_bScrollColumn) {
      m_pScrollBar->Move(m_rcScroll.left, m_rcScroll.top, &length, &thickness);
    } else {
      m_pScrollBar->MoveHidden(m_rcScroll.left, m_rcScroll.top, &length, &thickness);
    }
    m_pScrollBar->SetRange(m_nScrollPage, m_nScrollTotal);
    m_pScrollBar->SetPageSize(m_nScrollPage);
    m_pScrollBar->ChangePos(0);
  } else {
    m_bTextFits = TRUE;
  }
}

void CQVTextView::TileBackgroundPicture() {
  if (!m_hBkPicture) return;
  BITMAP bm{};
  if (!GetObject(m_hBkPicture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  const int w = m_rcWhole.Width(), h = m_rcWhole.Height();
  if (w <= 0 || h <= 0 || (bm.bmWidth >= w && bm.bmHeight >= h)) return;
  HDC screen = ::GetDC(nullptr);
  HDC src = CreateCompatibleDC(screen);
  HDC dst = CreateCompatibleDC(screen);
  HBITMAP tiled = CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  if (src && dst && tiled) {
    HGDIOBJ oldSrc = SelectObject(src, m_hBkPicture);
    HGDIOBJ oldDst = SelectObject(dst, tiled);
    for (int y = 0; y < h; y += bm.bmHeight)
      for (int x = 0; x < w; x += bm.bmWidth) BitBlt(dst, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteObject(m_hBkPicture);
    m_hBkPicture = tiled;
    tiled = nullptr;
  }
  if (tiled) DeleteObject(tiled);
  if (src) DeleteDC(src);
  if (dst) DeleteDC(dst);
}

void CQVTextView::FillBackground(CDC* dc, int l, int t, int r, int b, int srcX, int srcY, CBrush* brush) {
  if (r <= l || b <= t) return;
  CRect rc(l, t, r, b);
  // Every pixel of the rectangle is set: the back buffer holds an earlier
  // paint's pixels, and what neither the picture nor a brush covers is black,
  // as in a new bitmap.
  if (m_hBkPicture) {
    BITMAP bm{};
    if (!GetObject(m_hBkPicture, sizeof bm, &bm) || srcX < 0 || srcY < 0 || srcX + (r - l) > bm.bmWidth ||
        srcY + (b - t) > bm.bmHeight)
      dc->PatBlt(l, t, r - l, b - t, BLACKNESS);
    CDC pic;
    if (!pic.CreateCompatibleDC(dc)) return;
    HGDIOBJ old = ::SelectObject(pic.GetSafeHdc(), m_hBkPicture);
    dc->BitBlt(l, t, r - l, b - t, &pic, srcX, srcY, SRCCOPY);
    ::SelectObject(pic.GetSafeHdc(), old);
  } else if (brush && brush->GetSafeHandle()) {
    dc->FillRect(&rc, brush);
  } else {
    dc->PatBlt(l, t, r - l, b - t, BLACKNESS);
  }
}

void CQVTextView::DrawHeader(CDC* dc, int, int, int, int) {
  FillBackground(dc, m_rcHeader.left, m_rcHeader.top, m_rcHeader.right, m_rcHeader.bottom, m_rcHeader.left,
                 m_rcHeader.top, m_pBkBrush);
}

void CQVTextView::DrawFooter(CDC* dc, int, int, int, int) {
  FillBackground(dc, m_rcFooter.left, m_rcFooter.top, m_rcFooter.right, m_rcFooter.bottom, m_rcFooter.left,
                 m_rcFooter.top, m_pBkBrush);
}

void CQVTextView::DrawTextArea(CDC* dc, int, int, int, int) {
  FillBackground(dc, m_rcText.left, m_rcText.top, m_rcText.right, m_rcText.bottom, m_rcText.left, m_rcText.top,
                 m_pBkBrush);
  // A text never laid out (no height yet) is not drawn.
  if (m_bLayoutPending) return;
  int result = CQVTextEngine::Draw(dc->GetSafeHdc());
  if (result < 0) {
    // A failed draw shows nothing; the diagnostic is only kept for a debugger.
    char diagnostic[64];
    std::snprintf(diagnostic, sizeof diagnostic, "CQVTextView::Draw: %d", result);
    (void)diagnostic;
  }
}

void CQVTextView::DrawScrollArea(CDC* dc, int, int, int, int) {
  const BOOL barUsable = m_pScrollBar && m_pScrollBar->GetSafeHwnd();
  if (m_bTextFits) {
    FillBackground(dc, m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom, m_rcScroll.left,
                   m_rcScroll.top, m_pBkBrush);
    if (barUsable) m_pScrollBar->ShowWindow(SW_HIDE);
  } else if (m_bScrollColumn) {
    // The bar's strip too: the bar covers it on the screen, but a view whose
    // bar does not show copies the whole column out.
    FillBackground(dc, m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom, m_rcScroll.left,
                   m_rcScroll.top, m_pBkBrush);
    if (barUsable && !m_pScrollBar->IsWindowVisible()) m_pScrollBar->ShowWindow(SW_SHOW);
  }
}
