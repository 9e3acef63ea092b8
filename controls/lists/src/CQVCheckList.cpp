// The list with marks: the skin gives colours, background, scroll bar and the
// mark strip; the rows are drawn at visual rows of their own so that check-box
// lists can set the first row and each group apart with blank lines.

#include "lists/CQVCheckList.h"

#include <algorithm>
#include <vector>

#include "base/crt.h"
#include "basic/CQVTextLabel.h"
#include "com/objbase.h"
#include "imaging/TransparentBitmap.h"
#include "qvtext/IQVtexte.h"
#include "scroll/CQVSkinScrollBar.h"
#include "skin/CQVSkin.h"

namespace {

// Gives the list its skinned look and draws rows with check or radio marks, on top of CQVList's
// items, selection and layout. SetSkin supplies colours, brushes, background and mark images. On a
// paint, DrawItems walks the rows from m_nTop, DrawCheckItem places each one, and DrawItemText
// paints it and returns the width from which DrawCheckItem fills m_pRowRects and m_pRowCut.
// OnMouseMove searches those rectangles for the hot row, which the next paint highlights.
// Selection is kept by item id, while drawing works with 0-based positions.
constexpr BYTE kHeaderKind = QVLI_HEADER;

}  // namespace

CQVCheckList::CQVCheckList(BOOL bCheckMarks, BOOL bRadio) : CQVList(TRUE) {
  ReplaceScrollBar();
  m_bCheckMarks = bCheckMarks ? 1 : 0;
  if (m_bCheckMarks) m_bMultiSelect = 1;
  m_bRadio = bRadio ? 1 : 0;
  // A radio list selects one row even with marks.
  if (m_bRadio) m_bMultiSelect = 0;
}

CQVCheckList::CQVCheckList(BOOL bScrollBar) : CQVList(bScrollBar) {
  // A list built without a bar keeps m_pSkinBar null, which is why SetSkin tests it.
  if (m_pScrollBar) ReplaceScrollBar();
}

CQVCheckList::~CQVCheckList() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  delete m_pMarks;
  m_pMarks = nullptr;
  // The scroll bar and the item arrays belong to CQVList, whose destructor
  // frees them once; only the typed alias is dropped here.
  m_pSkinBar = nullptr;
}

// Swaps the base's pointer as well, so the base's scrolling code drives the skinned bar and the
// base destructor deletes it.
void CQVCheckList::ReplaceScrollBar() {
  // The plain bar has no window yet (the first layout creates it).
  delete m_pScrollBar;
  m_pSkinBar = new CQVSkinScrollBar();
  m_pScrollBar = m_pSkinBar;
}

// May run repeatedly: marks, brushes and background of the previous skin are freed before being
// replaced. A null skin leaves an empty image list and keeps the earlier colours and background.
void CQVCheckList::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  delete m_pMarks;
  m_pMarks = new CImageList();
  if (!skin) return;
  // Must come before the strip is loaded and before SetBkBitmap, since both build their paths from
  // m_strGuiFolder.
  m_strGuiFolder = skin->GetFolder();

  CString file;
  // Radio is tested first, so a list with both flags gets the radio strip. With neither flag the
  // name stays empty and no images are loaded.
  if (m_bRadio)
    file.Format("%sradio.bmp", static_cast<LPCSTR>(m_strGuiFolder));
  else if (m_bCheckMarks)
    file.Format("%scoche.bmp", static_cast<LPCSTR>(m_strGuiFolder));
  if (!file.IsEmpty()) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImage(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (bitmap) {
      if (m_pMarks->Create(kMarkSize, kMarkSize, ILC_COLOR24 | ILC_MASK, 2, 1)) {
        // FromHandle gives a wrapper that does not own the handle and Add copies the pixels, so
        // the bitmap is deleted by hand afterwards.
        CBitmap* strip = CBitmap::FromHandle(bitmap);
        m_pMarks->Add(strip, kMagenta);
      }
      ::DeleteObject(bitmap);
    }
  }

  m_crBk = skin->GetColor(SKIN_BKG_CONTROL_COLOR);
  m_crText = skin->GetColor(SKIN_TEXT_CONTROL_COLOR);
  m_crSelBk = skin->GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  m_crSelText = skin->GetColor(SKIN_SELECTED_TEXT_CONTROL_COLOR);
  // A brush keeps the colour it was created with, so new colours need new brushes.
  delete m_pBkBrush;
  m_pBkBrush = new CBrush(m_crBk);
  delete m_pSelBrush;
  m_pSelBrush = new CBrush(m_crSelBk);

  SetBkBitmap("font.bmp");
  if (m_pSkinBar) m_pSkinBar->SetSkin(skin);
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

// An image list whose strip was not loaded exists as an object but has a null handle, so both
// tests are needed.
BOOL CQVCheckList::HasMarkImages() const { return m_pMarks && m_pMarks->GetSafeHandle(); }

// SelectItem refuses disabled items and moves m_nCurrent on each call it accepts, so the current
// item changes too. m_bAllChecked records the last CheckAll or UncheckAll and is not derived from
// the selection.
void CQVCheckList::CheckAll() {
  for (UINT p = 0; p < m_nCount; ++p) SelectItem(static_cast<UINT>(m_pItems[p].id));
  m_bAllChecked = 1;
}

void CQVCheckList::UncheckAll() {
  for (UINT p = 0; p < m_nCount; ++p) DeselectItem(static_cast<UINT>(m_pItems[p].id));
  m_bAllChecked = 0;
}

// FALSE leaves m_bMultiSelect as it is. The mark strip is chosen in SetSkin, so the images change
// at the next SetSkin call.
void CQVCheckList::SetRadio(BOOL radio) {
  m_bRadio = radio ? 1 : 0;
  if (m_bRadio) m_bMultiSelect = 0;
}

void CQVCheckList::MoveCurrentUp() {
  int old = m_nCurrent;
  --m_nCurrent;
  // m_nCurrent is 1-based and m_nTop 0-based, so the first visible item is m_nTop + 1. With top 4,
  // going from item 5 to 4 makes the top 3 and item 4 the first row.
  if (old == m_nTop + 1 && m_nTop > 0) {
    --m_nTop;
    if (m_pScrollBar) m_pScrollBar->ChangePos(m_nTop);
  }
  if (::IsWindow(m_hWnd)) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CQVCheckList::MoveCurrentDown() {
  int old = m_nCurrent;
  ++m_nCurrent;
  // The page ends at item m_nTop + m_nRows. With top 0 and 10 rows, going from 10 to 11 makes the
  // top 1, and the page covers items 2 to 11.
  if (old == m_nTop + m_nRows) {
    ++m_nTop;
    if (m_pScrollBar) m_pScrollBar->ChangePos(m_nTop);
  }
  if (::IsWindow(m_hWnd)) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

// Hides the base method, which is not virtual: a call through a CQVList pointer sorts with strcmp
// instead. Ids travel with their items, so afterwards an id may differ from its position.
void CQVCheckList::SortItems() {
  if (m_nCount < 2 || !m_pItems) return;
  std::sort(m_pItems, m_pItems + m_nCount, [](const QV_LIST_ITEM& a, const QV_LIST_ITEM& b) {
    // Comparing the id 1 item with itself must yield false, because std::sort needs a strict
    // ordering.
    if (a.id == 1 || b.id == 1) return a.id == 1 && b.id != 1;
    return _strcoll(a.text ? a.text : "", b.text ? b.text : "") < 0;
  });
  InvalidateIfCreated();
}

// ---- Drawing ----

void CQVCheckList::DrawItems(const CRect* client, CDC* dc) {
  // The page is composed in a memory bitmap and copied in one blit, which avoids flicker. If
  // either GDI object cannot be made, nothing is drawn and the row rectangles keep their last
  // values.
  CDC mem;
  if (!mem.CreateCompatibleDC(dc)) return;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(dc, client->Width(), client->Height())) return;
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  CFont* oldFont = m_pFont ? mem.SelectObject(m_pFont) : nullptr;

  if (IsEmptyOrMinimized()) {
    DrawBackground(&mem, *client, client->left, client->top);
    if (m_bDrawLines) DrawFrame(&mem, *client);
  } else {
    mem.FillRect(client, m_pBkBrush);
    DrawBackground(&mem, *client, client->left, client->top);
    if (m_bDrawLines) DrawFrame(&mem, *client);
    int row = 0;
    int visualRow = 0;
    // row counts items and indexes the row arrays, while visualRow also counts blank lines. In
    // check-box mode from top 0, a plain item, a plain item and a header get rows 0, 1, 2 and
    // visual rows 0, 2, 4.
    for (int i = m_nTop; i < m_nTop + m_nRows && i < static_cast<int>(m_nCount); ++i) {
      // A blank line before the second item and before every header.
      if (IsCheckBoxMode() && (i == 1 || m_pItems[i].kind == kHeaderKind)) ++visualRow;
      DrawCheckItem(&mem, i, row, visualRow);
      ++row;
      ++visualRow;
    }
    // Clears entries left from a fuller page, so that hit tests cannot match rows no longer drawn.
    for (; row < m_nRowArraySize; ++row) {
      ::SetRectEmpty(&m_pRowRects[row]);
      m_pRowCut[row] = 0;
    }
  }

  dc->BitBlt(0, 0, client->Width(), client->Height(), &mem, 0, 0, SRCCOPY);
  // The old objects go back first, because GDI cannot delete a bitmap still selected into a device
  // context.
  if (oldFont) mem.SelectObject(oldFont);
  mem.SelectObject(oldBitmap);
}

void CQVCheckList::DrawCheckItem(CDC* dc, int position, int row, int visualRow) {
  if (position < 0 || position >= static_cast<int>(m_nCount)) return;
  const QV_LIST_ITEM& item = m_pItems[position];
  if (!item.text) return;
  int x = m_rcItems.left + 2;
  // With no top margin and a row height of 15, visual row 2 starts at 0 + 30 + 5 = 35.
  int y = m_nTopMargin + visualRow * m_nRowHeight + 5;
  int middle = y + m_sizeLetter.cy / 2;
  CSize size = dc->GetTextExtent(item.text, static_cast<int>(strlen(item.text)));
  CRect rect(x, middle - size.cy / 2, x + m_nTextWidth, middle + size.cy / 2);
  int width = DrawItemText(dc, item.text, rect, position, FALSE);
  if (row < m_nRows && row < m_nRowArraySize) {
    m_pRowRects[row] = CRect(rect.left, rect.top, rect.left + std::max(rect.Width(), width), rect.bottom);
    // A row counts as cut when its text is wider than its rectangle or reaches the right edge of
    // the item area.
    m_pRowCut[row] = (rect.Width() < width || rect.left + width >= m_rcItems.right) ? 1 : 0;
  }
}

BOOL CQVCheckList::IsItemSelected(int position) const { return IsSelectedId(m_pItems[position].id); }

void CQVCheckList::DrawMark(CDC* dc, int image, int x, int y) {
  if (HasMarkImages()) m_pMarks->Draw(dc, image, CPoint(x, y), ILD_TRANSPARENT);
}

int CQVCheckList::DrawItemText(CDC* dc, LPCSTR text, CRect rect, int position, BOOL hot) {
  if (!text || position < 0 || position >= static_cast<int>(m_nCount)) return 0;
  const QV_LIST_ITEM& item = m_pItems[position];
  CSize extent = dc->GetTextExtent(text, static_cast<int>(strlen(text)));
  // rect is a by-value copy, so the indent does not reach the rectangle DrawCheckItem stores.
  if (IsCheckBoxMode() && !(item.kind & QVLI_HEADER) && position > 0) rect.left += kIndent;

  BOOL selected = IsItemSelected(position);
  BOOL marks = m_bCheckMarks;
  COLORREF back = m_crBk;
  COLORREF fore = m_crText;
  // With marks, the mark shows the selection and the colours stay plain.
  if (!marks && item.id == m_nCurrent) {
    back = m_crSelBk;
    fore = m_crSelText;
  }
  // m_nHotRow is a row of the page, so the top is added before comparing it with a position.
  if (marks && m_nHotRow >= 0 && m_nHotRow + m_nTop == position) {
    CRect band(rect.left - 2, rect.top + 1, rect.right, rect.bottom + 2);
    dc->FillRect(&band, m_pSelBrush);
    back = m_crSelBk;
    fore = m_crSelText;
  }

  if (m_pRenderer) {
    CString plain(text);
    CString markup(plain);
    // A header turns bold only when a non-header item follows it.
    if (marks && item.kind == kHeaderKind && position + 1 < static_cast<int>(m_nCount) &&
        m_pItems[position + 1].kind != kHeaderKind)
      markup = "<B>" + plain + "</B>";
    // Starts again from plain, so a header already in bold does not get its tags twice.
    if ((hot || selected) && m_bBoldSelection) markup = "<B>" + plain + "</B>";
    m_pRenderer->SetColor(GetRValue(fore), GetGValue(fore), GetBValue(fore));
    BSTR bstr = markup.AllocSysString();
    // The GDI extent stands when the component cannot measure the line.
    LONG width = extent.cx;
    LONG height = 0;
    if (m_pRenderer->GetMetricsLine(dc->GetSafeHdc(), bstr, rect.left, rect.top, rect.right, rect.bottom, &width,
                                    &height) != S_OK)
      width = extent.cx;
    BOOL icon = m_pIcons && item.icon1 != QVLI_NO_ICON;
    int result = static_cast<int>(width);
    CRect band;
    if (icon) {
      band.SetRect(rect.left, rect.top - 2, m_rcItems.right, rect.top + extent.cy + 2);
      result = static_cast<int>(width) + 12;
    } else {
      band.SetRect(0, rect.top + 1, m_rcItems.right, rect.top + extent.cy + 2);
    }
    if (!marks && (hot || item.id == m_nCurrent)) {
      CRect fill(band.left, band.top, band.right, band.bottom - 1);
      dc->FillRect(&fill, m_pSelBrush);
    }
    if (icon) {
      m_pRenderer->DrawText(dc->GetSafeHdc(), bstr, rect.left + 16, rect.top, rect.right + 18, rect.bottom);
      DrawMark(dc, (item.kind & QVLI_ICON2) ? 1 : 0, rect.left, rect.top + 3);
    } else {
      LONG left = marks ? rect.left + 15 : rect.left;
      m_pRenderer->DrawText(dc->GetSafeHdc(), bstr, left, rect.top, rect.right, rect.bottom);
      if (marks && HasMarkImages()) {
        DrawMark(dc, selected ? 1 : 0, rect.left, rect.top + 3);
        // The reported width includes room for the mark: a text 100 wide returns 124, which makes
        // DrawCheckItem flag it as cut sooner.
        result = static_cast<int>(width) + 24;
      }
    }
    ::SysFreeString(bstr);
    return result;
  }

  // Without the renderer GDI draws the text; the old colours are restored because the rows share
  // one device context.
  COLORREF oldBack = dc->SetBkColor(back);
  COLORREF oldFore = dc->SetTextColor(fore);
  CRect textRect(rect);
  if (marks) textRect.left += kIndent;
  dc->DrawText(text, static_cast<int>(strlen(text)), &textRect, 0);
  if (marks) DrawMark(dc, selected ? 1 : 0, rect.left, rect.top + 3);
  dc->SetTextColor(oldFore);
  dc->SetBkColor(oldBack);
  return extent.cx;
}

void CQVCheckList::DrawScrollArea(UINT ignored, CDC* dc) {
  // When the range exceeds the page, just the gap is painted here and a hidden bar is shown again.
  // Other cases go to the base.
  if (!IsEmptyOrMinimized() && !(m_layoutFlags & 4) && m_nRangeTotal > m_nRows) {
    DrawBackground(dc, m_rcGap, m_rcGap.left, m_rcGap.top);
    if (m_pScrollBar && ::IsWindow(m_pScrollBar->m_hWnd) && !m_pScrollBar->IsWindowVisible())
      m_pScrollBar->ShowWindow(SW_SHOW);
    return;
  }
  CQVList::DrawScrollArea(ignored, dc);
}

CWnd* CQVCheckList::CreateTip(int x, int y, int height, LPCSTR text, CWnd* owner, BOOL renderer, int marginY,
                              int marginX, BOOL current) {
  // Other rows get the look of the hovered row.
  COLORREF back = current ? m_crBk : m_crSelBk;
  COLORREF fore = current ? m_crText : m_crSelText;
  auto* label = new CQVTextLabel(x, y, height, CString(text ? text : ""), owner, renderer, marginY, marginX, back,
                                 fore, m_crText);
  // A tip without a font of its own takes the list's.
  if (m_pFont) label->SetFont(m_pFont);
  return label;
}

// ---- Input ----

void CQVCheckList::OnMouseMove(UINT flags, CPoint point) {
  // Only lists with marks track a hot row, since DrawItemText draws its band for them alone.
  // Between rows the last hot row stays.
  if (m_bCheckMarks) {
    for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
      if (::PtInRect(&m_pRowRects[row], point)) {
        // Repaints on a change of row, not on every mouse move.
        if (m_nHotRow != row) {
          m_nHotRow = row;
          Invalidate(FALSE);
        }
        break;
      }
    }
  }
  CQVList::OnMouseMove(flags, point);
}
