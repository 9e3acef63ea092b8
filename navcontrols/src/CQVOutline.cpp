// CQVOutline: construction, skin, entries, layout, painting, markup export
// and printing.
#include "navcontrols/CQVOutline.h"

#include <algorithm>

#include "mfc/MemoryDC.h"
#include "scroll/CQVSkinScrollBar.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

using qv::mfc::MemoryDC;

}  // namespace

// ---- Construction -------------------------------------------------------------------------

CQVOutline::CQVOutline() {
  // The colours set below hold until SetSkin replaces them. m_crSelBk has to be read before
  // m_crBandSel, which copies it, and the same order holds in SetSkin.
  m_pScrollBar = new CQVSkinScrollBar;
  m_font.CreateFont(10, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 4, 18, "Arial");
  // Until SetSkin, the colours of the skin the installation uses.
  const CQVSkin skin;
  m_crText = skin.GetColor(SKIN_TEXT_CONTROL_COLOR);
  m_crSelText = kWhite;
  m_crSelBk = skin.GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  SetBkBrushColor(skin.GetColor(SKIN_BKG_CONTROL_COLOR));
  m_crHeadingText = m_crText;
  m_crBand = skin.GetColor(SKIN_BKG_CONTROL_COLOR);
  m_crHeadingSelText = kWhite;
  m_crBandSel = m_crSelBk;
}

CQVOutline::~CQVOutline() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  // The array holds untyped pointers and owns the entries, so each is cast back before delete;
  // deleting a void pointer would not run the entry's destructor.
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) delete static_cast<CQVOutlineItem*>(m_arItems[i]);
  m_arItems.RemoveAll();
}

BOOL CQVOutline::PreCreateWindow(CREATESTRUCT& cs) {
  // Double-clicks choose an entry: the class must ask for them.
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return CWnd::PreCreateWindow(cs);
}

// Inside a dialog, Enter, Tab and the arrows would otherwise go to dialog navigation; with this
// answer they arrive as key messages, which DoKeyDown needs.
UINT CQVOutline::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CQVOutline::RecolorItem(CQVOutlineItem* pItem) const {
  pItem->SetSelBkColor(m_crSelBk);
  pItem->SetSelTextColor(m_crSelText);
  pItem->SetHeadingColors(m_crHeadingText, m_crHeadingSelText);
  // Last: the engine takes the normal colour whatever the entry's state.
  pItem->SetTextColor(pItem->GetKind() == 1 ? m_crHeadingText : m_crText);
}

// A null skin is ignored and the current colours stay. Entries keep colours of their own, so those
// already in the list are recoloured one by one; later ones get the new colours through MakeItem.
void CQVOutline::SetSkin(CQVSkin* pSkin) {
  if (!pSkin) return;
  m_pSkin = pSkin;
  if (m_pScrollBar) m_pScrollBar->SetSkin(pSkin);
  m_crText = pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR);
  m_crSelText = kWhite;
  m_crSelBk = pSkin->GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  m_crBand = pSkin->GetColor(SKIN_BKG_CONTROL_COLOR);
  m_crHeadingSelText = kWhite;
  m_crBandSel = m_crSelBk;
  m_crHeadingText = m_crText;
  SetBkBrushColor(pSkin->GetColor(SKIN_BKG_CONTROL_COLOR));
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) RecolorItem(static_cast<CQVOutlineItem*>(m_arItems[i]));
  if (m_hWnd) Invalidate(TRUE);
}

// ---- Entries ----------------------------------------------------------------------------------

CQVOutlineItem* CQVOutline::MakeItem(const CString& text, int kind, int inset, const CString& anchor) const {
  // The caller owns the new entry until it stands in m_arItems, from where the destructor or
  // DeleteAllItems frees it. The kind must be set before RecolorItem runs, because that picks the
  // text colour by kind.
  auto* item = new CQVOutlineItem;
  item->m_nInset = inset;
  item->m_nKind = kind;
  item->SetText(text);
  item->SetFont(const_cast<CFont*>(&m_font));
  item->m_strAnchor = anchor;
  RecolorItem(item);
  return item;
}

// Nothing is measured here. The flag makes the next Paint lay out the whole list, so a run of
// additions costs one layout, and entries can be added before the window exists.
void CQVOutline::AddItem(CString text, int kind, int inset, CString anchor) {
  m_arItems.Add(MakeItem(text, kind, inset, anchor));
  m_bNeedLayout = TRUE;
  if (m_hWnd) Invalidate(TRUE);
}

void CQVOutline::InsertItem(CString text, int kind, int inset, CString anchor, int index) {
  // An index out of range is moved to the nearest end: with 5 entries, -3 inserts at 0 and 99
  // appends at 5.
  index = std::clamp(index, 0, GetItemCount());
  m_arItems.InsertAt(index, MakeItem(text, kind, inset, anchor));
  m_bNeedLayout = TRUE;
  if (m_hWnd) Invalidate(TRUE);
}

// Frees the entries but leaves m_nCurSel as it was and does not repaint. Code that uses the
// selection must therefore check it against the current count, as DoKeyDown does.
void CQVOutline::DeleteAllItems() {
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) delete static_cast<CQVOutlineItem*>(m_arItems[i]);
  m_arItems.RemoveAll();
  m_bNeedLayout = TRUE;
}

// ---- Layout and painting ----------------------------------------------------------------

void CQVOutline::LayoutItems(CDC* pDC, CRect client) {
  if (!m_bNeedLayout) return;
  CalcLayout(pDC, client);
  if (m_rcContent.Height() > 0) {
    // Entries are stacked: each is offered the space from the previous bottom down, and Measure
    // cuts r to what the entry takes. With a content top of 20 and heights of 15 and 30, bottom
    // goes 20, 35, 65, and 65 is what the scrolling is set up with.
    int bottom = m_rcContent.top;
    for (int i = 0; i < GetItemCount(); ++i) {
      CRect r(m_rcContent.left, bottom, m_rcContent.right, m_rcContent.bottom);
      GetItem(i)->Measure(pDC, r);
      // This maximum is never lowered here, so it can exceed the tallest present entry; DrawItems
      // uses it only as a starting height for its scratch bitmap.
      m_nMaxItemHeight = std::max(m_nMaxItemHeight, r.Height());
      bottom = r.bottom;
    }
    if (SetUpScrolling(bottom, kLineSize)) ChangePos(m_nScrollOffset);
  }
  m_bNeedLayout = FALSE;
}

// A resize returns the list to its top, and UpdateWindow repaints at once instead of waiting for
// the message queue.
void CQVOutline::DoSize(UINT type, int cx, int cy) {
  CQVScrollList::DoSize(type, cx, cy);
  m_nScrollOffset = 0;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// Layout comes first because DrawItems works from the entries' measured rectangles. Header and
// entries are drawn in memory and copied to the screen one rectangle at a time, which avoids
// flicker; without the bitmap both are skipped, while the scroll area and footer are still drawn
// directly.
void CQVOutline::Paint(CDC* pDC, CRect client) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  LayoutItems(pDC, client);
  {
    MemoryDC memory(pDC, client.Width(), client.Height());
    if (memory.ok()) {
      DrawHeader(memory.dc(), client);
      pDC->BitBlt(m_rcHeader.left, m_rcHeader.top, m_rcHeader.Width(), m_rcHeader.Height(), memory.dc(),
                  m_rcHeader.left, m_rcHeader.top, SRCCOPY);
      DrawItems(memory.dc(), client);
      pDC->BitBlt(m_rcContent.left, m_rcContent.top, m_rcContent.Width(), m_rcContent.Height(), memory.dc(),
                  m_rcContent.left, m_rcContent.top, SRCCOPY);
    }
  }
  DrawScrollArea(pDC, client);
  DrawFooter(pDC, client);
}

void CQVOutline::DrawItems(CDC* pDC, CRect) {
  DrawBackground(pDC, m_rcContent, CPoint(0, 0), m_pBkBrush);
  const int count = GetItemCount();
  // A title and its separator alone make no outline worth showing.
  if (count < 3 || m_rcContent.IsRectEmpty()) return;
  // Finds the first entry that shows at the current scroll offset; IntersectRect gives FALSE when
  // two rectangles share no area.
  int first = -1;
  for (int i = 0; i < count && first < 0; ++i) {
    CRect shown;
    if (shown.IntersectRect(Scrolled(GetItem(i)->GetRect()), m_rcContent)) first = i;
  }
  if (first < 0) return;
  // One scratch bitmap serves every entry drawn, so it must be as high as the tallest from the
  // first visible one on.
  int scratchHeight = m_nMaxItemHeight;
  for (int i = first; i < count; ++i) scratchHeight = std::max(scratchHeight, GetItem(i)->m_rcItem.Height());
  MemoryDC scratch(pDC, m_rcContent.Width(), scratchHeight);
  if (!scratch.ok()) return;
  // Without a window the cursor stays at (-1, -1), as there are no client coordinates to convert
  // it to.
  CPoint cursor(-1, -1);
  if (m_hWnd) {
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
  }
  CBrush band, bandSel;
  band.CreateSolidBrush(m_crBand);
  bandSel.CreateSolidBrush(m_crBandSel);
  for (int i = first; i < count; ++i) {
    CQVOutlineItem* item = GetItem(i);
    // "on" is the entry's place in the window after scrolling, while m_rcItem is its rectangle on
    // the scratch bitmap. Drawing uses the second and the final copy goes to the first.
    const CRect on = Scrolled(item->GetRect());
    CRect shown;
    // Entries run downwards in order, so the first one that misses the content area after a
    // visible one ends the drawing.
    if (!shown.IntersectRect(on, m_rcContent)) break;
    if (item->GetKind() == 1)
      DrawBackground(scratch.dc(), item->m_rcItem, item->m_ptPos, item->IsSelected() ? &bandSel : &band);
    else
      DrawBackground(scratch.dc(), item->m_rcItem, item->m_ptPos, m_pBkBrush);
    // m_bHover dates from the last mouse move and can be stale after scrolling by keyboard, so the
    // present cursor position has to agree before the frame is drawn. Separators (kind 5) get
    // none.
    if (on.PtInRect(cursor) && item->m_bHover && item->GetKind() != 5)
      scratch.dc()->Draw3dRect(&item->m_rcItem, item->m_crSelBk, item->m_crSelBk);
    item->Draw(scratch.dc(), m_pBkBrush);
    pDC->BitBlt(on.left, on.top, item->m_rcItem.Width(), item->m_rcItem.Height(), scratch.dc(), 0, 0, SRCCOPY);
  }
}

// ---- Export and printing ----------------------------------------------------------------

CString CQVOutline::GetHtmlText() {
  // Levels 1 to 4 are indented by 0, 3, 5 and 8 spaces, and the first two are also bold. Titles
  // (kind 0) and separators (kind 5) take the default branch and go out unchanged.
  CString html;
  for (int i = 0; i < GetItemCount(); ++i) {
    const CQVOutlineItem* item = GetItem(i);
    CString markup;
    item->GetMarkup(markup);
    switch (item->GetKind()) {
      case 1:
        html += "<STRONG>" + markup + "</STRONG>";
        break;
      case 2:
        html += "<STRONG>   " + markup + "</STRONG>";
        break;
      case 3:
        html += "     " + markup;
        break;
      case 4:
        html += "        " + markup;
        break;
      default:
        html += markup;
        break;
    }
    html += "<BR>";
  }
  return html;
}

// Without a window or its device context this returns early, leaving both the old pager and
// *pPageCount untouched. Otherwise the old pager is replaced, and a page size that is not positive
// leaves no pager and a count of 0.
void CQVOutline::PreparePrint(int cx, int cy, int* pPageCount, CString markup) {
  if (!m_hWnd) return;
  CDC* dc = GetDC();
  if (!dc) return;
  delete m_pPager;
  m_pPager = nullptr;
  markup.Replace("\t", "<ESP=20>");
  CFont font;
  // A negative height asks GDI for a character height of 14 units; the positive 10 of the list's
  // own font is a cell height, which includes internal leading.
  font.CreateFont(-14, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 4, 18, "News Gothic MT");
  if (cx > 0 && cy > 0) {
    m_pPager = new CQVHtmlPager(markup, dc, cx, cy, &font);
    m_pPager->SetBackgroundBrush(m_pBkBrush);
  }
  if (pPageCount) *pPageCount = m_pPager ? m_pPager->GetPageCount() : 0;
  ReleaseDC(dc);
}
