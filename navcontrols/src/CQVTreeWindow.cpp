// CQVTree: construction, layout, painting, scrolling and selecting.
#include <algorithm>

#include "basic/CQVTextLabel.h"
#include "com/objbase.h"
#include "mfc/CPaintDC.h"
#include "mfc/SharedMemoryDC.h"
#include "navcontrols/CQVTree.h"
#include "navcontrols/CQVTreePlanFile.h"
#include "qvtext/QVTextFont.h"
#include "registry/COXRegistry.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"

namespace {

// The interface folder when the engine key names none.
constexpr char kDefaultGuiFolder[] = "C:\\Program Files\\Dalvigne\\Vorna\\Data\\Gui\\";
// The strip is kBesideBar plus kScrollThickness wide, 3 + 15 = 18, so the three must be changed
// together.
constexpr int kScrollStrip = 18;
constexpr int kScrollThickness = 15;
constexpr int kBesideBar = 3;
constexpr int kMinimizeSide = 13;
constexpr int kMinimizeFromRight = 17;

using qv::mfc::SharedMemoryDC;

// A key that does not open or an empty value leads to the default folder. The result ends in a
// backslash, so "C:\Gui" becomes "C:\Gui\" and a file name can be appended.
CString ReadGuiFolder() {
  COXRegistry registry;
  CString folder;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_ENGINE, KEY_READ)) registry.GetStringValue(QV_VAL_GUI_PATH, folder);
  if (folder.IsEmpty()) folder = kDefaultGuiFolder;
  if (folder.Right(1) != "\\") folder += "\\";
  return folder;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

CQVTree::CQVTree(BOOL bWithScrollBar)
    : m_crBk(RGB(255, 255, 255)), m_crText(RGB(0, 0, 0)), m_crSel(RGB(0, 160, 60)), m_crSelText(RGB(255, 255, 255)) {
  // The scroll bar and the notifications use registered numbers.
  if (WM_USER_CHANGEPOS == 0 || WM_EXPAND == 0) RegisterCommonMessages();
  m_pBkBrush = new CBrush;
  m_pBkBrush->CreateSolidBrush(m_crBk);
  m_pSelBrush = new CBrush;
  m_pSelBrush->CreateSolidBrush(m_crSel);
  m_pLinePen = new CPen;
  m_pLinePen->CreatePen(PS_SOLID, 1, m_crSel);
  m_strGuiFolder = ReadGuiFolder();
  // The result is not looked at: on failure m_pText stays null and DrawLabel falls back to plain
  // GDI text.
  CreateTextObject();
  // Only the object is made here. Its window follows in PlaceScrollBarWindow, once the tree has a
  // window and a layout.
  if (bWithScrollBar) {
    m_pScrollBar = new CQVScrollBar;
    m_pScrollBar->SetBkColor(m_crBk);
    m_pScrollBar->SetLineColor(m_crSel);
  }
}

CQVTree::~CQVTree() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  DiscardBatch();
  FreeItems();
  delete m_pPlanFile;
  m_pPlanFile = nullptr;
  RemoveTip();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  delete m_pScrollBar;
  m_pScrollBar = nullptr;
  DeleteGdiObjects();
  delete m_pGlyphs;
  m_pGlyphs = nullptr;
  if (m_pText) m_pText->Release();
  m_pText = nullptr;
}

void CQVTree::DeleteGdiObjects() {
  delete m_pBkBrush;
  m_pBkBrush = nullptr;
  delete m_pSelBrush;
  m_pSelBrush = nullptr;
  delete m_pLinePen;
  m_pLinePen = nullptr;
  if (m_hBackground) ::DeleteObject(m_hBackground);
  m_hBackground = nullptr;
}

// CoCreateInstance needs COM started on the calling thread. With the object present a call changes
// nothing, and after a failure it can be called again.
HRESULT CQVTree::CreateTextObject() {
  if (m_pText) return S_OK;
  HRESULT hr = CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                                reinterpret_cast<void**>(&m_pText));
  if (FAILED(hr)) {
    m_pText = nullptr;
    return hr;
  }
  // A font given while there was no text object is handed on here; SetFont covers the opposite
  // order.
  if (m_pFont && m_pFont->GetSafeHandle()) {
    LOGFONT lf{};
    if (m_pFont->GetLogFont(&lf)) SetQVTextFont(m_pText, lf);
  }
  return hr;
}

BOOL CQVTree::PreCreateWindow(CREATESTRUCT& cs) {
  // Without CS_DBLCLKS Windows sends no double click messages. The class has no background brush,
  // so nothing is erased before OnPaint, which avoids flicker.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return CWnd::PreCreateWindow(cs);
}

int CQVTree::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

void CQVTree::OnDestroy() {
  KillTimer(kTipTimer);
  KillTimer(kTipWatchTimer);
  m_bTipTimer = FALSE;
  m_bWatchTimer = FALSE;
  RemoveTip();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  CWnd::OnDestroy();
}

// ---- Colours and font -------------------------------------------------------------------------

void CQVTree::SetBkColor(COLORREF colour) {
  m_crBk = colour;
  auto* brush = new CBrush;
  brush->CreateSolidBrush(colour);
  delete m_pBkBrush;
  m_pBkBrush = brush;
  if (m_pScrollBar) m_pScrollBar->SetBkColor(colour);
  if (m_hWnd) Invalidate(FALSE);
}

void CQVTree::SetSelectionColor(COLORREF colour) {
  m_crSel = colour;
  auto* brush = new CBrush;
  brush->CreateSolidBrush(colour);
  delete m_pSelBrush;
  m_pSelBrush = brush;
  auto* pen = new CPen;
  pen->CreatePen(PS_SOLID, 1, colour);
  delete m_pLinePen;
  m_pLinePen = pen;
  if (m_pScrollBar) m_pScrollBar->SetLineColor(colour);
  if (m_hWnd) Invalidate(FALSE);
}

void CQVTree::SetFont(CFont* pFont) {
  // Only the pointer is kept, so the font must live as long as the tree uses it.
  m_pFont = pFont;
  if (m_pText && pFont && pFont->GetSafeHandle()) {
    LOGFONT lf{};
    if (pFont->GetLogFont(&lf)) SetQVTextFont(m_pText, lf);
  }
  // Rows are as high as the font: lay out again.
  FreeRows();
  if (m_hWnd) Invalidate(FALSE);
}

// ---- Rows ---------------------------------------------------------------------------------

void CQVTree::FreeRows() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  // Either value makes RecalcLayout place the areas and count the rows again at the next paint.
  m_nRows = 0;
  m_bRowsMade = FALSE;
}

const QV_TREEROW* CQVTree::GetRow(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

// Collects the ancestors of the selection as indexes from 1, nearest first and without the item
// itself. DrawItem asks for them to draw those labels bold.
void CQVTree::RebuildSelectionPath() {
  m_selectionPath.clear();
  if (!IsValid(m_nSelection + 1)) return;
  for (int a = Item(m_nSelection + 1).nParent; IsValid(a); a = Item(a).nParent) {
    m_selectionPath.push_back(a);
    if (Item(a).nParent >= a) break;
  }
}

BOOL CQVTree::InSelectionPath(int index) const {
  return std::find(m_selectionPath.begin(), m_selectionPath.end(), index) != m_selectionPath.end();
}

void CQVTree::RecountDisplayed() {
  m_bCountDue = FALSE;
  int listed = 0;
  for (int i = 0; i < m_nCount; ++i) {
    if (!IsListed(i)) continue;
    m_pItems[i].nState |= QVTI_DISPLAYED;
    ++listed;
  }
  if (listed != m_nDisplayed) {
    m_nDisplayed = listed;
    if (m_pScrollBar && m_bRowsMade) m_pScrollBar->SetRange(m_nRows, m_nDisplayed);
  }
}

void CQVTree::RebuildRows() {
  RebuildSelectionPath();
  // The rectangles are emptied with the items: a click finds no row until DrawItem has set them
  // again in the next paint.
  for (QV_TREEROW& r : m_rows) r = QV_TREEROW{-1, CRect(), CRect(), FALSE};
  // The lines are what the rows list: a child added under an open branch,
  // or a state an owner wrote, no longer leaves the scroll range short.
  if (m_bCountDue) RecountDisplayed();
  // Whole rows above the bottom edge. The records are read no further than
  // the last row: a paint costs the rows it shows, not the plan's size.
  int rows = m_nRows;
  if (m_nRowHeight > 0) rows = std::min(rows, std::max(0, (m_rcClient.bottom - m_nTopMargin) / m_nRowHeight));
  int listed = 0;
  int row = 0;
  for (int i = 0; i < m_nCount && row < rows; ++i) {
    // The counter rises for listed items only. With m_nFirstLine 3 the listed items 0, 1 and 2 are
    // passed over and the fourth goes into row 0.
    if (!IsListed(i) || listed++ < m_nFirstLine) continue;
    m_pItems[i].nState |= QVTI_DISPLAYED;
    m_rows[static_cast<size_t>(row++)].nItem = i;
  }
}

int CQVTree::RowOf(int position) const {
  // Empty rows hold -1, so a search for "no selection" would otherwise match the first empty row.
  if (position < 0) return -1;
  for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
    if (m_rows[static_cast<size_t>(r)].nItem == position) return r;
  return -1;
}

int CQVTree::RowAt(CPoint point) const {
  for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
    const QV_TREEROW& row = m_rows[static_cast<size_t>(r)];
    if (row.nItem >= 0 && row.rcLabel.PtInRect(point)) return r;
  }
  return -1;
}

int CQVTree::MeasureTextHeight(CDC* pDC) {
  if (!pDC || !pDC->GetSafeHdc()) return 0;
  CFont* old = m_pFont && m_pFont->GetSafeHandle() ? pDC->SelectObject(m_pFont) : nullptr;
  const int height = pDC->GetTextExtent("A", 1).cy;
  if (old) pDC->SelectObject(old);
  return height;
}

int CQVTree::RowsPerPage() {
  if (m_bRowsMade) return m_nRows;
  if (!m_hWnd) return 0;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Before the first layout the number is worked out from the client: a height of 200 with lines
  // of 16 gives 196 / 16 = 12.
  const int line = MeasureTextHeight(&dc) + m_nSpacing;
  return line > 0 ? std::max(0, (client.Height() - 4) / line) : 0;
}

// ---- Layout -----------------------------------------------------------------------------

void CQVTree::PlaceAreas(CDC* pDC, int indent) {
  m_nTextHeight = MeasureTextHeight(pDC);
  m_nRowHeight = m_nTextHeight + m_nSpacing;
  m_nIndent = indent;
  m_nTopMargin = 2;
  const CRect& c = m_rcClient;
  m_rcTree = c;
  if (m_bScrollRight) {
    // The max here and the min below keep the strip inside a client narrower than 18 pixels; the
    // tree is then left with no width.
    m_rcScrollStrip.SetRect(std::max(c.left, c.right - kScrollStrip), c.top, c.right, c.bottom);
    m_rcTree.right = m_rcScrollStrip.left;
  } else {
    m_rcScrollStrip.SetRect(c.left, c.top, std::min(c.right, c.left + kScrollStrip), c.bottom);
    m_rcTree.left = m_rcScrollStrip.right;
  }
  // The same width holds for every level. A tree 182 wide with rows of 16 and an indent of 10
  // gives 182 - 8 - 18 - 10 = 146.
  m_nLabelWidth = m_rcTree.Width() - m_nRowHeight / 2 - 18 - m_nIndent;
}

void CQVTree::PlaceScrollBarWindow(BOOL bCreate) {
  if (!m_pScrollBar) return;
  const int x = m_rcScrollStrip.left + kBesideBar;
  int length = m_rcClient.Height();
  int thickness = kScrollThickness;
  // A hidden bar stays hidden while it moves: the paint shows it when the
  // lines need it (showing it here would paint it for nothing).
  if (m_pScrollBar->GetSafeHwnd() && m_pScrollBar->IsWindowVisible())
    m_pScrollBar->Move(x, m_rcClient.top, &length, &thickness);
  else if (m_pScrollBar->GetSafeHwnd())
    m_pScrollBar->MoveHidden(x, m_rcClient.top, &length, &thickness);
  else if (bCreate)
    m_pScrollBar->Create(this, x, m_rcClient.top, length, kScrollBarId, TRUE, kScrollThickness);
}

void CQVTree::LayoutAreas(CDC* pDC) {
  PlaceAreas(pDC, 10);
  if (m_hWnd) PlaceScrollBarWindow(TRUE);
}

void CQVTree::RecalcLayout(CDC* pDC, CRect client) {
  m_rcClient = client;
  // With no items, or minimized, the whole client is frame and the tree rectangle is empty, so
  // Draw skips the rows and paints the frame area.
  if (m_nCount == 0 || m_bMinimized) {
    m_nTextHeight = MeasureTextHeight(pDC);
    m_nRowHeight = m_nTextHeight + m_nSpacing;
    m_nIndent = 10;
    m_nTopMargin = 2;
    m_rcFrame = client;
    m_rcTree.SetRectEmpty();
    m_rcMinimize.SetRect(client.right - kMinimizeFromRight, client.top + 2,
                         client.right - kMinimizeFromRight + kMinimizeSide, client.top + 2 + kMinimizeSide);
    m_nLabelWidth = client.Width() - m_nRowHeight / 2 - 18 - m_nIndent;
  } else if (m_nRows == 0 || !m_bRowsMade) {
    m_rcFrame.SetRectEmpty();
    m_rcMinimize.SetRectEmpty();
    LayoutAreas(pDC);
    // Whole rows below the top margin: a row cut by the bottom edge would
    // count as shown and its item could never be scrolled to.
    m_nRows = m_nRowHeight > 0 ? std::max(0, (m_rcTree.Height() - m_nTopMargin) / m_nRowHeight) : 0;
    m_rows.assign(static_cast<size_t>(m_nRows), QV_TREEROW{-1, CRect(), CRect(), FALSE});
    // Must come before UpdateScrollRange, which does nothing while the rows are not made.
    m_bRowsMade = TRUE;
    UpdateScrollRange();
  }
  TileBackground(client);
}

void CQVTree::TileBackground(CRect client) {
  if (!m_hBackground || client.IsRectEmpty()) return;
  BITMAP bm{};
  if (!::GetObject(m_hBackground, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) return;
  const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
  // This runs at each paint, so a bitmap that already covers the client is left as it is.
  if (w >= client.Width() && h >= client.Height()) return;
  CDC screen;
  // A DC from GetDC must be released, not deleted: Detach takes it back before the CDC destructor
  // would delete it.
  screen.Attach(::GetDC(nullptr));
  CDC source, target;
  source.CreateCompatibleDC(&screen);
  target.CreateCompatibleDC(&screen);
  HBITMAP tiled = ::CreateCompatibleBitmap(screen.GetSafeHdc(), client.Width(), client.Height());
  ::ReleaseDC(nullptr, screen.Detach());
  if (!tiled) return;
  // The former bitmaps are selected back before m_hBackground is deleted, since GDI does not
  // delete a bitmap that is still selected into a DC.
  HGDIOBJ oldSource = ::SelectObject(source.GetSafeHdc(), m_hBackground);
  HGDIOBJ oldTarget = ::SelectObject(target.GetSafeHdc(), tiled);
  // A 64 by 64 tile on a client of 200 by 150 is copied 4 times across and 3 times down; what
  // sticks out is clipped.
  for (int y = 0; y < client.Height(); y += h)
    for (int x = 0; x < client.Width(); x += w) target.BitBlt(x, y, w, h, &source, 0, 0, SRCCOPY);
  ::SelectObject(source.GetSafeHdc(), oldSource);
  ::SelectObject(target.GetSafeHdc(), oldTarget);
  ::DeleteObject(m_hBackground);
  m_hBackground = tiled;
}

// ---- Painting -----------------------------------------------------------------------------

void CQVTree::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // While this is set Repaint only invalidates, so a call made during drawing cannot start a paint
  // inside the paint.
  m_bPainting = TRUE;
  Draw(client, &dc);
  m_bPainting = FALSE;
}

void CQVTree::Draw(CRect client, CDC* pDC) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  CFont* oldFont = m_pFont && m_pFont->GetSafeHandle() ? pDC->SelectObject(m_pFont) : nullptr;
  RecalcLayout(pDC, client);
  // Lines counted again before the scroll bar is shown or hidden for them.
  if (m_bCountDue) {
    RecountDisplayed();
    UpdateScrollRange();
  }
  PlaceScrollBar(client, pDC);
  if (!m_rcTree.IsRectEmpty()) {
    SharedMemoryDC memory(pDC, client.Width(), client.Height());
    if (CDC* dc = memory.dc()) {
      if (memory.shared()) ClearUncovered(dc, m_rcTree, m_rcTree.TopLeft());
      CFont* old = m_pFont && m_pFont->GetSafeHandle() ? dc->SelectObject(m_pFont) : nullptr;
      DrawRows(client, dc);
      pDC->BitBlt(m_rcTree.left, m_rcTree.top, m_rcTree.Width(), m_rcTree.Height(), dc, m_rcTree.left, m_rcTree.top,
                  SRCCOPY);
      if (old) dc->SelectObject(old);
    }
  }
  if (!m_rcFrame.IsRectEmpty()) {
    SharedMemoryDC memory(pDC, client.Width(), client.Height());
    if (CDC* dc = memory.dc()) {
      if (memory.shared()) ClearUncovered(dc, m_rcFrame, m_rcFrame.TopLeft());
      DrawFrameArea(client, dc);
      pDC->BitBlt(m_rcFrame.left, m_rcFrame.top, m_rcFrame.Width(), m_rcFrame.Height(), dc, m_rcFrame.left,
                  m_rcFrame.top, SRCCOPY);
    }
  }
  if (oldFont) pDC->SelectObject(oldFont);
}

void CQVTree::PlaceScrollBar(CRect, CDC* pDC) {
  const BOOL hasBar = m_pScrollBar && m_pScrollBar->GetSafeHwnd();
  const BOOL needed = m_nCount > 0 && !m_bMinimized && m_nRows < m_nDisplayed;
  if (needed) {
    // The bar's own window covers the rest of the strip, so only the 3 pixels beside it are
    // painted.
    const CRect beside(m_rcScrollStrip.left, m_rcScrollStrip.top, m_rcScrollStrip.left + kBesideBar,
                       m_rcScrollStrip.bottom);
    FillBackground(pDC, beside, beside.TopLeft());
    if (hasBar && !m_pScrollBar->IsWindowVisible()) m_pScrollBar->ShowWindow(SW_SHOW);
    return;
  }
  if (!m_rcScrollStrip.IsRectEmpty()) FillBackground(pDC, m_rcScrollStrip, m_rcScrollStrip.TopLeft());
  if (hasBar && m_pScrollBar->IsWindowVisible()) m_pScrollBar->ShowWindow(SW_HIDE);
}

void CQVTree::DrawFrameArea(CRect client, CDC* pDC) {
  FillBackground(pDC, m_rcFrame, m_rcFrame.TopLeft());
  DrawMinimizeButton(pDC, client.Width());
}

void CQVTree::DrawRows(CRect, CDC* pDC) {
  FillBackground(pDC, m_rcTree, m_rcTree.TopLeft());
  RebuildRows();
  for (int r = 0; r < m_nRows; ++r) {
    const int item = m_rows[static_cast<size_t>(r)].nItem;
    if (item >= 0) DrawItem(pDC, item, m_nTopMargin + r * m_nRowHeight, r);
  }
  // A selection outside the view keeps the row number MoveFirstLine gave it, which may be below 0
  // or past the last row. HandleKey tests for the latter.
  const int found = RowOf(m_nSelection);
  if (found >= 0) m_nSelectedRow = found;
}

// Images 0 and 1 have two uses: 0 is a closed branch and the button at full size, 1 is an open
// branch and the button while minimized. Other numbers outside the list draw nothing.
void CQVTree::DrawGlyph(CDC* pDC, int glyph, CPoint topLeft) {
  if (m_pGlyphs && glyph >= 0 && glyph < m_pGlyphs->GetImageCount()) m_pGlyphs->Draw(pDC, glyph, topLeft, ILD_TRANSPARENT);
}

void CQVTree::DrawMinimizeButton(CDC* pDC, int) {
  if (m_rcMinimize.IsRectEmpty()) return;
  DrawGlyph(pDC, m_bMinimized ? 1 : 0, CPoint(m_rcMinimize.left + 1, m_rcMinimize.top + 1));
}

// The source is the bitmap point that lands on the rectangle's top left corner. Callers pass that
// corner itself, so the pattern runs on unbroken across areas painted one by one.
void CQVTree::PaintBackground(CDC* pDC, CRect rect, CPoint source) {
  if (!pDC || rect.IsRectEmpty()) return;
  if (!m_hBackground) {
    pDC->SetBkMode(TRANSPARENT);
    if (m_pBkBrush) pDC->FillRect(&rect, m_pBkBrush);
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), m_hBackground);
  pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, source.x, source.y, SRCCOPY);
  ::SelectObject(memory.GetSafeHdc(), old);
}

// The kept back buffer holds the last paint's pixels: what the background
// will not cover starts black, as in a new bitmap.
void CQVTree::ClearUncovered(CDC* pDC, CRect rect, CPoint source) {
  if (!m_hBackground) {
    if (!m_pBkBrush) pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), BLACKNESS);
    return;
  }
  BITMAP bm{};
  // The bitmap must reach both far edges of the rectangle: a width of 200 with source 18 and
  // rectangle width 182 is just enough.
  if (::GetObject(m_hBackground, sizeof bm, &bm) != sizeof bm || source.x < 0 || source.y < 0 ||
      source.x + rect.Width() > bm.bmWidth || source.y + rect.Height() > bm.bmHeight)
    pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), BLACKNESS);
}

void CQVTree::FillBackground(CDC* pDC, CRect rect, CPoint source) {
  PaintBackground(pDC, rect, source);
  if (m_bFrame && pDC && !rect.IsRectEmpty()) DrawFolderOutline(pDC, rect);
}

void CQVTree::DrawFolderOutline(CDC* pDC, CRect rect) {
  if (!m_pLinePen) return;
  CPen* old = pDC->SelectObject(m_pLinePen);
  // Rectangle would fill the inside with the current brush and wipe out the background; the null
  // brush leaves only the outline.
  CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
  pDC->Rectangle(&rect);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(old);
}

// The offsets match the rectangle DrawItem stores in rcGlyph, so a click hits what is drawn.
// Change them together.
void CQVTree::DrawExpandedGlyph(CDC* pDC, int, CPoint point) { DrawGlyph(pDC, 1, CPoint(point.x + 2, point.y - 5)); }

void CQVTree::DrawCollapsedGlyph(CDC* pDC, int, CPoint point) { DrawGlyph(pDC, 0, CPoint(point.x + 2, point.y - 5)); }

void CQVTree::DrawItem(CDC* pDC, int position, int y, int row) {
  const QV_TREEITEM& item = m_pItems[position];
  // At level 2 with the tree's left at 0, indent 10, y 50 and text height 14, p is (22, 57): the
  // glyph box runs from 24 to 34 and the label starts at 32.
  const CPoint p(m_rcTree.left + item.nLevel * m_nIndent + 2, y + m_nTextHeight / 2);
  QV_TREEROW& r = m_rows[static_cast<size_t>(row)];
  r.rcGlyph.SetRect(p.x + 2, p.y - 5, p.x + 12, p.y + 5);
  if (item.nState & QVTI_HASCHILDREN) {
    if (item.nState & QVTI_EXPANDED)
      DrawExpandedGlyph(pDC, row, p);
    else
      DrawCollapsedGlyph(pDC, row, p);
  }
  const CRect label(p.x + m_nIndent, y, p.x + m_nIndent + m_nLabelWidth, y + m_nTextHeight);
  const int width = DrawLabel(pDC, item.pszLabel, label, position, InSelectionPath(position + 1));
  r.rcLabel = label;
  // The stored rectangle grows with text wider than the label, so the hit tests cover its full
  // width.
  if (width > label.Width()) r.rcLabel.right = label.left + width;
  // A label on a deep level can fit its rectangle and still reach the tree's edge: left 142 and
  // width 60 give 202, past an edge at 200. TrackHover offers a tip for such rows.
  r.bTruncated = width > label.Width() || label.left + width >= m_rcTree.right;
}

// Returns the width of the full text even where less of it is shown, since DrawItem compares it
// with the room there is.
int CQVTree::DrawLabel(CDC* pDC, LPCSTR text, CRect rect, int position, BOOL bold) {
  const BOOL selected = position == m_nSelection;
  const COLORREF colour = selected ? m_crSelText : m_crText;
  if (selected && m_pSelBrush) pDC->FillRect(&rect, m_pSelBrush);
  if (m_pText) {
    CString markup = bold || selected ? CString("<B>") + text + "</B>" : CString(text);
    m_pText->SetColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    BSTR b = markup.AllocSysString();
    LONG width = 0, height = 0;
    m_pText->GetMetricsLine(pDC->GetSafeHdc(), b, rect.left, rect.top, rect.right, rect.bottom, &width, &height);
    m_pText->DrawText(pDC->GetSafeHdc(), b, rect.left, rect.top, rect.right, rect.bottom);
    SysFreeString(b);
    return static_cast<int>(width);
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(colour);
  // DT_NOPREFIX draws an ampersand in a label as it stands. The bold argument has no effect on
  // this path.
  pDC->DrawText(text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
  return pDC->GetTextExtent(text, static_cast<int>(strlen(text))).cx;
}

int CQVTree::AfterRowsDrawn(CDC*) { return 1; }

void CQVTree::EmptyHook() {}

void CQVTree::Repaint() {
  if (!m_hWnd) return;
  Invalidate(FALSE);
  // Under a hold the paint waits for the last PaintHold to go. During a paint the Invalidate above
  // is enough, as it brings another WM_PAINT later.
  if (m_nPaintHold > 0)
    m_bRepaintDue = TRUE;
  else if (!m_bPainting)
    UpdateWindow();
}

CQVTree::PaintHold::~PaintHold() {
  // Holds nest: SelectItem and ActivateItem make two, the inner one returns here and the outer one
  // paints.
  if (--m_tree.m_nPaintHold > 0 || !m_tree.m_bRepaintDue) return;
  m_tree.m_bRepaintDue = FALSE;
  if (m_tree.m_hWnd && !m_tree.m_bPainting) m_tree.UpdateWindow();
}

// ---- Scrolling ----------------------------------------------------------------------------

void CQVTree::MoveFirstLine(int line) {
  // The selected item keeps its place in the list: when the first line goes from 10 to 13, row 5
  // becomes row 2.
  m_nSelectedRow -= line - m_nFirstLine;
  m_nFirstLine = line;
}

void CQVTree::UpdateScrollRange() {
  if (!m_bRowsMade) return;
  const int last = std::max(0, m_nDisplayed - m_nRows);
  // Fewer lines can leave the view past the end. With 50 lines and 20 rows the first line can be
  // 30 at most.
  if (m_nFirstLine > last) MoveFirstLine(last);
  if (!m_pScrollBar) return;
  m_pScrollBar->SetRange(m_nRows, m_nDisplayed);
  m_pScrollBar->SetPageSize(std::max(1, m_nRows / 2));
  m_pScrollBar->ScrollTo(m_nFirstLine);
}

BOOL CQVTree::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A number not yet registered is 0, and without the first test a command with id 0 would then
  // pass for a scroll. The position is read from the bar, not from the message.
  if (id != 0 && (id == LOWORD(WM_USER_CHANGEPOS) || id == LOWORD(WM_USER_CHANGEPAGE))) {
    if (m_pScrollBar && m_pScrollBar->GetPos() != m_nFirstLine) MoveFirstLine(m_pScrollBar->GetPos());
    Repaint();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CQVTree::ScrollToItem(int index) {
  if (!IsValid(index)) return;
  PaintHold hold(*this);
  const int perPage = RowsPerPage();
  const int old = m_nFirstLine;
  int line = m_nFirstLine;
  int listed = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const BOOL isListed = IsListed(i);
    if (i == index - 1) {
      if (isListed) line = listed;
      break;
    }
    if (isListed) ++listed;
  }
  if (m_nRows < m_nDisplayed) {
    if (m_nDisplayed - line < m_nRows) line = std::max(0, m_nDisplayed - m_nRows);
  } else {
    line = 0;
  }
  if (line + perPage >= m_nDisplayed) line = std::max(0, m_nDisplayed - perPage);
  MoveFirstLine(line);
  if (m_pScrollBar) {
    m_pScrollBar->SetRange(m_nRows, m_nDisplayed);
    m_pScrollBar->ChangePos(m_nFirstLine);
  }
  if (m_nFirstLine != old) RemoveTip();
  Repaint();
}

int CQVTree::ListedLine(int position) const {
  int listed = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const BOOL isListed = IsListed(i);
    if (i == position) return isListed ? listed : -1;
    if (isListed) ++listed;
  }
  return -1;
}

void CQVTree::EnsureVisible(int index) {
  if (!IsValid(index)) return;
  PaintHold hold(*this);
  // The branches are opened first, because an item that is not listed has no line to scroll to.
  ExpandAncestors(index);
  UpdateScrollRange();
  ScrollToItem(index - 1);
  // The item before may be hidden in a closed branch: then the target
  // itself heads the view, so that it is shown in every case.
  const int line = ListedLine(index - 1);
  const int rows = RowsPerPage();
  if (line >= 0 && (line < m_nFirstLine || line >= m_nFirstLine + std::max(rows, 1))) ScrollToItem(index);
  Repaint();
}

// ---- Selecting ----------------------------------------------------------------------------

BOOL CQVTree::ActivateItem(int index, BOOL notify) {
  if (!IsValid(index)) return FALSE;
  // Read before ToggleItem can change it: WM_EXPAND depends on the branch having been closed
  // before the call.
  const BYTE state = Item(index).nState;
  const BOOL opening = (state & QVTI_HASCHILDREN) && !(state & QVTI_EXPANDED);
  {
    // The hold ends with this block, so unless an outer hold is open the tree is painted before
    // the parent gets WM_EXPAND.
    PaintHold hold(*this);
    ToggleItem(index);
    m_nSelection = index - 1;
    if (m_bRowsMade) {
      if (m_nDisplayed - m_nFirstLine < m_nRows) MoveFirstLine(std::max(0, m_nDisplayed - m_nRows));
      UpdateScrollRange();
      // The paint is still held, so the rows must be rebuilt here for RowOf to find the item.
      RebuildRows();
      const int row = RowOf(m_nSelection);
      if (row >= 0) m_nSelectedRow = row;
    }
    Repaint();
  }
  if (opening && notify) Notify(static_cast<int>(WM_EXPAND));
  return TRUE;
}

// This hands the item to ToggleItem as a click does, but the parent gets no WM_EXPAND.
// SetSelection moves the selection alone.
void CQVTree::SelectItem(int index) {
  PaintHold hold(*this);
  ActivateItem(index, FALSE);
  Repaint();
}

// Nothing is toggled or scrolled here, and the parent is not told. For an item without a row
// m_nSelectedRow stays as the caller left it.
void CQVTree::SetSelection(int index) {
  if (!IsValid(index)) return;
  m_nSelection = index - 1;
  const int row = RowOf(m_nSelection);
  if (row >= 0) m_nSelectedRow = row;
  Repaint();
}
