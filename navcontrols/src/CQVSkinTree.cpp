// CQVSkinTree: skinning, drawing the items, the click rules, the media
// images, restoring a selection and the wheel.
#include "navcontrols/CQVSkinTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "basic/CQVTextLabel.h"
#include "imaging/TransparentBitmap.h"
#include "qvtext/IQVtexte.h"
#include "scroll/CQVSkinScrollBar.h"
#include "skin/CQVSkin.h"

namespace {

// Width and height of one image in the glyph strip. The drawing code takes image 0 for a collapsed
// branch, 1 for an expanded one and kLeafGlyph for a leaf.
constexpr int kGlyphSize = 10;
constexpr int kLeafGlyph = 2;
constexpr int kSkinIndent = 20;

// Returns null when the file cannot be loaded. The caller owns the bitmap and has to delete it.
HBITMAP LoadBitmapFile(const CString& path) {
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

}  // namespace

// The base class is told to make no scroll bar, and the skinned one is put in its place. Both
// pointers then name one object, so it must be deleted once and both cleared together.
CQVSkinTree::CQVSkinTree(BOOL bWithScrollBar) : CQVTree(FALSE) {
  if (bWithScrollBar) {
    m_pSkinScrollBar = new CQVSkinScrollBar;
    m_pScrollBar = m_pSkinScrollBar;
  }
}

CQVSkinTree::~CQVSkinTree() {
  // The window goes while the skinned operations still answer.
  if (m_hWnd) DestroyWindow();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  delete m_pScrollBar;
  // The base class destructor runs after this one and must not find a pointer to the deleted bar.
  m_pScrollBar = nullptr;
  m_pSkinScrollBar = nullptr;
}

// ---- Skin ---------------------------------------------------------------------------------

void CQVSkinTree::SetGlyphImages(CBitmap* pBitmap, COLORREF mask) {
  if (!pBitmap || !pBitmap->GetSafeHandle()) return;
  // The new list is complete before the old one is deleted, so a bitmap that cannot be used leaves
  // the previous glyphs in place.
  auto* glyphs = new CImageList;
  if (!glyphs->Create(kGlyphSize, kGlyphSize, ILC_COLOR24 | ILC_MASK, 10, 1) || glyphs->Add(pBitmap, mask) < 0) {
    delete glyphs;
    return;
  }
  delete m_pGlyphs;
  m_pGlyphs = glyphs;
}

void CQVSkinTree::LoadBackground(LPCSTR name) {
  // A file that fails to load leaves m_hBackground null rather than holding the deleted handle.
  if (m_hBackground) ::DeleteObject(m_hBackground);
  m_hBackground = LoadBitmapFile(m_strGuiFolder + name);
}

void CQVSkinTree::SetSkin(CQVSkin* pSkin) {
  if (!pSkin) return;
  m_pSkin = pSkin;
  m_strGuiFolder = pSkin->GetFolder();
  // A skin folder without this strip keeps the glyphs of the skin before it.
  if (HBITMAP strip = LoadBitmapFile(m_strGuiFolder + "plusmoind.bmp")) {
    CBitmap bitmap;
    bitmap.Attach(strip);
    SetGlyphImages(&bitmap, kMagenta);
    // The image list has its own copy of the pixels by now, so the loaded bitmap can go.
    bitmap.DeleteObject();
  }
  LoadBackground("font.bmp");
  m_crBk = pSkin->GetColor(SKIN_BKG_CONTROL_COLOR);
  m_crText = pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR);
  m_crSel = pSkin->GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  m_crSelText = pSkin->GetColor(SKIN_SELECTED_TEXT_CONTROL_COLOR);
  auto* bk = new CBrush;
  bk->CreateSolidBrush(m_crBk);
  delete m_pBkBrush;
  m_pBkBrush = bk;
  auto* sel = new CBrush;
  sel->CreateSolidBrush(m_crSel);
  delete m_pSelBrush;
  m_pSelBrush = sel;
  auto* pen = new CPen;
  pen->CreatePen(PS_SOLID, 1, pSkin->GetColor(SKIN_BORDER1_COLOR));
  delete m_pLinePen;
  m_pLinePen = pen;
  if (m_pSkinScrollBar) m_pSkinScrollBar->SetSkin(pSkin);
  // A skin may be set before the window exists; there is nothing to repaint then.
  if (m_hWnd) Repaint();
}

// ---- Layout and background ---------------------------------------------------------------

void CQVSkinTree::LayoutAreas(CDC* pDC) {
  // The areas are placed first, since the bar's window is created from them.
  PlaceAreas(pDC, kSkinIndent);
  if (!m_hWnd) return;
  // Taken on the first layout with a window, and again after MergeBatch has destroyed the bar's
  // window. Other layouts move the existing one.
  if (m_pSkinScrollBar && !m_pSkinScrollBar->GetSafeHwnd()) {
    m_pSkinScrollBar->Create(this, m_rcScrollStrip.left + 3, m_rcClient.top, m_rcClient.Height(), kScrollBarId, TRUE,
                             15);
    return;
  }
  PlaceScrollBarWindow(FALSE);
}

void CQVSkinTree::FillBackground(CDC* pDC, CRect rect, CPoint source) {
  // No frame: the skinned tree sits in its panel's frame.
  PaintBackground(pDC, rect, source);
}

// ---- Drawing ------------------------------------------------------------------------------

BOOL CQVSkinTree::IsBranchToLoad(const QV_TREEITEM& item) const {
  // An item without children counts as a branch still to load unless its key begins with "ID"; a
  // null key counts too. A key of just "I" is compared with its terminator and goes no further.
  return m_nWorld == 0 && !(item.nState & QVTI_HASCHILDREN) &&
         !(item.pszKey && item.pszKey[0] == 'I' && item.pszKey[1] == 'D');
}

void CQVSkinTree::DrawVerticalLine(CDC* pDC, int x, int y, int length) {
  if (!m_pLinePen) return;
  // The old pen is put back afterwards: SetSkin deletes m_pLinePen, which must not be selected in
  // a device context then.
  CPen* old = pDC->SelectObject(m_pLinePen);
  // The line lies 10 pixels left of x, so callers add 10 to the column they want. DrawItem passes
  // p.x + 17 to draw at p.x + 7, the middle of a glyph that starts at p.x + 2.
  pDC->MoveTo(x - 10, y);
  pDC->LineTo(x - 10, y + length);
  pDC->SelectObject(old);
}

void CQVSkinTree::DrawHorizontalLine(CDC* pDC, int x, int y, int length) {
  if (!m_pLinePen) return;
  CPen* old = pDC->SelectObject(m_pLinePen);
  pDC->MoveTo(x, y);
  pDC->LineTo(x + length, y);
  pDC->SelectObject(old);
}

void CQVSkinTree::DrawExpandedGlyph(CDC* pDC, int, CPoint point) {
  // The point is at mid-height of the row, so a glyph of 10 pixels starts 5 above it.
  DrawGlyph(pDC, 1, CPoint(point.x + 2, point.y - 5));
}

void CQVSkinTree::DrawCollapsedGlyph(CDC* pDC, int, CPoint point) {
  DrawGlyph(pDC, 0, CPoint(point.x + 2, point.y - 5));
}

void CQVSkinTree::DrawLeafGlyph(CDC* pDC, int row, CPoint point) {
  const QV_TREEROW* shown = GetRow(row);
  if (!shown || shown->nItem < 0) return;
  QV_TREEITEM& item = m_pItems[shown->nItem];
  // A leaf without an image takes the default leaf glyph for good.
  if (item.nImage < 0) item.nImage = kLeafGlyph;
  DrawGlyph(pDC, item.nImage, CPoint(point.x + 2, point.y - 5));
}

void CQVSkinTree::DrawItem(CDC* pDC, int position, int y, int row) {
  // Positions count from 0, while the links between items and Item() count from 1. That is why
  // position + 1 goes to InSelectionPath below.
  const QV_TREEITEM& item = m_pItems[position];
  const int x = m_rcTree.left + item.nLevel * m_nIndent;
  const CPoint p(x + 2, y + m_nTextHeight / 2);
  const BOOL branch = (item.nState & QVTI_HASCHILDREN) != 0;
  const BOOL toLoad = IsBranchToLoad(item);
  // 1. The connector below the glyph, down to the next sibling.
  if ((branch || toLoad) && item.nNextSibling) {
    // In world 0 the connector is drawn for each such item. In the others the row below must show
    // a branch with children; on the last row the row itself is tested, so GetRow is not asked
    // past the end.
    BOOL draw = m_nWorld == 0;
    if (!draw) {
      const QV_TREEROW* next = GetRow(row + 1 < m_nRows ? row + 1 : row);
      draw = next && next->nItem >= 0 && (m_pItems[next->nItem].nState & QVTI_HASCHILDREN);
    }
    if (draw) DrawVerticalLine(pDC, p.x + 7 + 10, p.y + 5, 10);
  }
  // 2. The glyph.
  m_rows[static_cast<size_t>(row)].rcGlyph.SetRect(p.x + 2, p.y - 5, p.x + 2 + kGlyphSize, p.y - 5 + kGlyphSize);
  if (branch && (item.nState & QVTI_EXPANDED)) {
    DrawExpandedGlyph(pDC, row, p);
    DrawHorizontalLine(pDC, p.x + 12, p.y, 6);
  } else if (branch || toLoad) {
    DrawCollapsedGlyph(pDC, row, p);
    DrawHorizontalLine(pDC, p.x + 12, p.y, 6);
  } else {
    DrawLeafGlyph(pDC, row, p);
  }
  // 3. The label, bold on the selection's path and for a selected branch.
  const int h = m_nTextHeight;
  const CRect label(p.x + m_nIndent, p.y - h / 2, p.x + m_nIndent + m_nLabelWidth, p.y - h / 2 + h);
  const BOOL bold = InSelectionPath(position + 1) || (position == m_nSelection && branch);
  const int width = DrawLabel(pDC, item.pszLabel, label, position, bold);
  // 4. What the tip and the clicks need.
  QV_TREEROW& shown = m_rows[static_cast<size_t>(row)];
  shown.rcLabel = label;
  // The rectangle grows to the measured text: a label area of 100 pixels with text of 130 ends at
  // left + 130, and the row is marked as truncated. Text that fits its label area but reaches the
  // right edge of the tree is marked as well.
  if (width > label.Width()) shown.rcLabel.right = label.left + width;
  shown.bTruncated = width > label.Width() || label.left + width >= m_rcTree.right;
}

// Measures, marks and draws one label, then adds the tree lines to its left. Returns the text
// width in pixels, which DrawItem uses for truncation; it stays 0 when the text object fails to
// measure.
int CQVSkinTree::DrawLabel(CDC* pDC, LPCSTR text, CRect rect, int position, BOOL bold) {
  const QV_TREEITEM& item = m_pItems[position];
  const BOOL selected = position == m_nSelection;
  const BOOL leaf = !(item.nState & QVTI_HASCHILDREN);
  const BOOL selectedLeaf = selected && leaf;
  COLORREF colour = selectedLeaf ? m_crSelText : m_crText;
  // A selected branch is set in bold and gets no bar; the bar and the selection's text colour are
  // for leaves.
  if (selected && !leaf) bold = TRUE;
  int width = 0;
  int height = rect.Height();
  if (m_pText) {
    const CString markup = bold || selected ? CString("<B>") + text + "</B>" : CString(text);
    // Bold labels are black whatever the skin.
    if (bold) colour = RGB(0, 0, 0);
    m_pText->SetColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    // This function owns the string and frees it after the drawing below.
    BSTR b = markup.AllocSysString();
    LONG w = 0, hh = 0;
    if (m_pText->GetMetricsLine(pDC->GetSafeHdc(), b, rect.left + 4, rect.top, rect.right + 6, rect.bottom + 3, &w,
                                &hh) == S_OK) {
      width = static_cast<int>(w);
      height = static_cast<int>(hh);
    }
    // The bar needs the measured width, and has to be filled before the text is drawn or it would
    // cover it.
    if (selectedLeaf && m_pSelBrush) {
      const CRect bar(rect.left, rect.top, rect.left + width + 10, rect.top + height + 2);
      pDC->FillRect(&bar, m_pSelBrush);
    }
    m_pText->DrawText(pDC->GetSafeHdc(), b, rect.left + 4, rect.top, rect.right + 6, rect.bottom + 3);
    SysFreeString(b);
  } else {
    width = pDC->GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
    if (selectedLeaf && m_pSelBrush) {
      const CRect bar(rect.left, rect.top, rect.left + width + 10, rect.top + height + 2);
      pDC->FillRect(&bar, m_pSelBrush);
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(selectedLeaf ? m_crSel : m_crBk);
    pDC->SetTextColor(colour);
    CRect area(rect.left + 4, rect.top, rect.right + 6, rect.bottom + 3);
    // DT_NOPREFIX shows an ampersand in a label as it is instead of underlining the next letter.
    pDC->DrawText(text, -1, &area, DT_SINGLELINE | DT_NOPREFIX);
  }
  // The columns of the ancestors that have a next sibling, through this row.
  for (int a = item.nParent; IsValid(a); a = Item(a).nParent) {
    // Gives the column of the ancestor's own connector. With an indent of 20, a level 3 label
    // starts at m_rcTree.left + 82; for its level 1 ancestor that makes 82 - 13 - 40 = 29, which
    // is the 20 + 2 + 7 where DrawItem drew that ancestor's line.
    const int column = rect.left - 13 - (item.nLevel - Item(a).nLevel) * m_nIndent;
    if (column < m_rcTree.left - m_nIndent) break;  // further ancestors lie further left
    if (Item(a).nNextSibling) DrawVerticalLine(pDC, column + 10, rect.top, rect.Height() + 3);
    // A parent comes before its children in the array. A link that breaks this ends the walk,
    // which could otherwise run in a circle.
    if (Item(a).nParent >= a) break;
  }
  return width;
}

// ---- Tip ----------------------------------------------------------------------------------

CQVTextLabel* CQVSkinTree::CreateTipLabel(int x, int y, int height, const CString& text, CWnd* pOwner,
                                          BOOL useTextObject, int marginX, int marginY, BOOL selected) {
  return new CQVTextLabel(x, y, height, text, pOwner, useTextObject, marginX, marginY, selected ? m_crSel : m_crBk,
                          selected ? m_crSelText : m_crText, selected ? m_crBk : m_crSel);
}

// ---- Clicks, wheel, selection --------------------------------------------------------------

void CQVSkinTree::HandleLButtonDown(UINT, CPoint point) {
  SetFocus();
  // Labels are tried first, then the minimize box, then the glyphs. A click on a label activates
  // the item and notifies the owner.
  const int row = RowAt(point);
  if (row >= 0) {
    ActivateItem(m_rows[static_cast<size_t>(row)].nItem + 1, TRUE);
    if (GetParent()) Notify(NM_RCLICK);
    return;
  }
  if (m_rcMinimize.PtInRect(point)) {
    ToggleMinimized();
    return;
  }
  for (const QV_TREEROW& r : m_rows) {
    if (r.nItem < 0 || !r.rcGlyph.PtInRect(point)) continue;
    const int index = r.nItem + 1;
    // Clicking the glyph of a branch that has children activates it without notifying; a branch
    // still to load also sends the notification. A leaf's glyph does nothing.
    if (Item(index).nState & QVTI_HASCHILDREN) {
      ActivateItem(index, TRUE);
    } else if (IsBranchToLoad(Item(index))) {
      ActivateItem(index, TRUE);
      Notify(NM_RCLICK);
    }
    return;
  }
}

BOOL CQVSkinTree::OnMouseWheel(UINT, short delta, CPoint point) {
  if (!m_hWnd || m_nCount == 0 || !m_pScrollBar) return FALSE;
  CRect client;
  GetClientRect(&client);
  // The wheel position is in screen coordinates, so the client rectangle is converted before the
  // test. FALSE reports the message as not handled.
  ClientToScreen(&client);
  if (!client.PtInRect(point)) return FALSE;
  PaintHold hold(*this);
  const int notches = delta / 120;
  // Two lines for each whole notch: from position 100 with lines of 16, a delta of -240 leads to
  // 100 + 2 * 16 * 2 = 164. Below, the inner max keeps the upper limit from falling under 0, as
  // std::clamp needs its limits in order.
  const int pos = m_pScrollBar->GetPos() - notches * m_pScrollBar->GetLineSize() * 2;
  // Clamped: a notch past either end still reaches that end.
  m_pScrollBar->ChangePos(std::clamp(pos, 0, std::max(0, m_pScrollBar->GetMaximum())));
  Repaint();
  return TRUE;
}

// An index of 0 stands for no item. The parent is activated first and reported with -1; the item
// itself is then activated without a notification from here.
void CQVSkinTree::RestoreSelection(int item, int parent) {
  // Indexes come from history files: one that names no item is skipped,
  // and the owner hears of nothing for it.
  if (parent && ActivateItem(parent, TRUE) && m_hWnd && GetParent()) Notify(-1);
  if (item) ActivateItem(item, TRUE);
}

void CQVSkinTree::SetImagesFromKeys() {
  for (int i = 0; i < m_nCount; ++i) {
    QV_TREEITEM& item = m_pItems[i];
    // The image number follows the first "@" of the key: "ID12@5" gives image 5. Items without an
    // "@" keep their images.
    const char* at = item.pszKey ? std::strchr(item.pszKey, '@') : nullptr;
    if (!at) continue;
    // As atol reads it: the digits stop at the next "@" or the end.
    errno = 0;
    // No digits after the "@" give 0. A number too big for long sets errno, hence the reset before
    // the call, and one that merely exceeds the byte, such as 300, becomes -1 in ImageByte.
    // DrawLeafGlyph later replaces -1 with the default leaf.
    const long number = std::strtol(at + 1, nullptr, 10);
    const signed char image = errno == ERANGE ? static_cast<signed char>(-1) : ImageByte(number);
    item.nImage = image;
    item.nSelectedImage = image;
  }
  if (m_hWnd) Invalidate(FALSE);
}
