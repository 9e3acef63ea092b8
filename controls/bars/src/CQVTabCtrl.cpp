/*
 * Draws a strip of tabs with an optional scroll button and reports the chosen tab to the parent
 * with QV_WM_TABSELECTED. Changes to captions, skin or size set m_bLayoutDirty; the next OnPaint
 * then has Layout measure the captions before anything is drawn. PaintStrip places the tabs and
 * records their rectangles, which the mouse handlers later use for hit tests. Finished paints are
 * kept as bitmaps with the state they show, so returning to a recent state is a single copy.
 * Timers drive the hover state of the scroll button and the delay before a tooltip.
 */
#include "bars/CQVTabCtrl.h"

#include <algorithm>
#include <cstring>

#include "QVBarsCommon.h"
#include "QVBarsTip.h"
#include "QVTabText.h"
#include "gdi/font.h"
#include "user/usergdi.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/SharedMemoryDC.h"
#include "skin/CQVSkin.h"

using namespace qv::bars;

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT_PTR kTipTimer = 54;
constexpr int kScrollWidth = 8;

// The width arrays hold WORDs, so a wider value is capped instead of wrapping: 70000 becomes
// 65535, and a negative width 0.
WORD ClampWidth(long w) { return static_cast<WORD>(std::clamp<long>(w, 0, 0xFFFF)); }

LOGFONT FontOf(CFont* font) {
  LOGFONT lf{};
  // A null font, one without a handle or one that can't be read falls back to the default GUI
  // font, so callers get a usable description.
  if (!font || !font->GetSafeHandle() || !font->GetLogFont(&lf)) GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  return lf;
}

int TextHeight(HDC dc, const LOGFONT& lf) {
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{0, 0};
  // A fixed sample is measured, so the height depends on the font alone and not on the captions.
  GetTextExtentPoint32(dc, "AZERTY", 6, &s);
  SelectObject(dc, old);
  DeleteObject(font);
  return s.cy;
}

// Cuts a picture into count cells of equal width, with kMagenta as the transparent colour. On
// success the bitmap goes to the caller through keep, who must then free it; otherwise it is
// deleted here. whole gets the picture's size even when the list can't be built.
CImageList* LoadStrip(const CString& path, int count, SIZE* whole, HBITMAP* keep) {
  HBITMAP bmp = LoadBitmapFile(path);
  SIZE s = BitmapSize(bmp);
  if (whole) *whole = s;
  if (!bmp || s.cx < count || s.cy <= 0) {
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  auto* list = new CImageList;
  // The image list takes a copy of the pixels, so bmp may be deleted afterwards without harming
  // the list.
  if (!list->Create(s.cx / count, s.cy, ILC_COLORDDB | ILC_MASK, count, 1) ||
      ImageList_AddMasked(list->GetSafeHandle(), bmp, kMagenta) < 0) {
    delete list;
    list = nullptr;
  }
  if (keep && list)
    *keep = bmp;
  else
    DeleteObject(bmp);
  return list;
}

}  // namespace

CQVTabCtrl::CQVTabCtrl(IQVtexte* renderer, CFont* normal, CFont* bold, CString tabBitmap)
    : m_pText(new TabText(renderer)),
      m_pNormalFont(normal),
      m_pBoldFont(bold),
      m_strTabBitmap(tabBitmap),
      m_pTip(new Tip) {}

CQVTabCtrl::~CQVTabCtrl() {
  // The window goes first, while the tip and the other members its message handlers use still
  // exist.
  if (m_hWnd) DestroyWindow();
  delete m_pTip;
  delete m_pText;
  delete m_pScrollImages;
  delete m_pTabImages;
  if (m_hBrushBitmap) DeleteObject(m_hBrushBitmap);
  DropLooks();
  if (m_hLookDC) DeleteDC(m_hLookDC);
}

void CQVTabCtrl::DropLooks() {
  for (Look& look : m_looks)
    if (look.bitmap) DeleteObject(look.bitmap);
  m_looks.clear();
}

// Tells whether a kept bitmap still shows the current state. Colours and pictures are not
// compared, so whoever changes them must call DropLooks, as SetSkin does through LoadTabPictures.
// The fonts are compared byte by byte; a difference that doesn't matter only costs a repaint.
bool CQVTabCtrl::SameLook(const Look& look, int width, int height, const LOGFONT& normal, const LOGFONT& bold) const {
  return look.width == width && look.height == height && look.sel == m_nSel && look.scrollOffset == m_nScrollOffset &&
         look.scrollDirection == m_nScrollDirection && look.scrollPressed == m_bScrollPressed &&
         look.scrollHot == m_bScrollHot && look.enabled == m_enabled && look.hot == m_hot &&
         look.captions == m_captions && look.normalWidths == m_normalWidths && look.boldWidths == m_boldWidths &&
         std::memcmp(&look.normal, &normal, sizeof normal) == 0 && std::memcmp(&look.bold, &bold, sizeof bold) == 0;
}

BOOL CQVTabCtrl::Create(CWnd* parent, const RECT& rect) {
  m_rcStrip = rect;
  LPCSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW));
  return CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

// The per-tab arrays share one index and must grow together. Widths stay 0 until Layout and the
// rectangle stays empty until a paint, so a new tab can't be hit before it has been drawn.
void CQVTabCtrl::AddTab(const CString& text, CString tooltip) {
  m_captions.push_back(" " + text + " ");
  m_tooltips.push_back(tooltip);
  m_normalWidths.push_back(0);
  m_boldWidths.push_back(0);
  m_tabRects.emplace_back(0, 0, 0, 0);
  m_enabled.push_back(1);
  m_hot.push_back(0);
  m_bLayoutDirty = 1;
}

void CQVTabCtrl::SetTabText(const CString& text, int index, CString tooltip) {
  if (index < 0 || index >= GetTabCount()) return;
  CString t = text;
  // Unlike AddTab, this adds no spaces around the caption, so the tab comes out narrower unless
  // the text brings its own leading space.
  t.TrimRight();
  m_captions[static_cast<size_t>(index)] = t;
  m_tooltips[static_cast<size_t>(index)] = tooltip;
  m_bLayoutDirty = 1;
}

CString CQVTabCtrl::GetTabText(int index) const {
  if (index < 0 || index >= GetTabCount()) return CString();
  return m_captions[static_cast<size_t>(index)];
}

CRect CQVTabCtrl::GetTabRect(int index) const {
  if (index < 0 || index >= GetTabCount()) return CRect(0, 0, 0, 0);
  return m_tabRects[static_cast<size_t>(index)];
}

// Uses the rectangles of the last paint, in client coordinates with the scroll offset already
// applied. Neighbours overlap by one pixel, and there the left tab wins.
int CQVTabCtrl::HitTest(CPoint point) const {
  for (int i = 0; i < GetTabCount(); ++i)
    if (m_tabRects[static_cast<size_t>(i)].PtInRect(point)) return i;
  return -1;
}

CString CQVTabCtrl::Trimmed(int index) const {
  CString t = m_captions[static_cast<size_t>(index)];
  t.TrimRight();
  return t;
}

void CQVTabCtrl::EnableTab(int index, WORD enabled, BOOL redraw) {
  if (index < 0 || index >= GetTabCount()) return;
  // A tab left as it was needs no paint (the panels set their tabs again at
  // every display).
  if (m_enabled[static_cast<size_t>(index)] == enabled) return;
  m_enabled[static_cast<size_t>(index)] = enabled;
  if (redraw && m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

// Selects by program: the enabled state isn't checked and the strip isn't scrolled to bring the
// tab into view. Without a window the index is only stored and the parent hears nothing.
void CQVTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  const BOOL changed = index != m_nSel;
  m_nSel = index;
  if (!m_hWnd) return;
  // The parent is told even of the same tab: it shows that tab's pane again.
  if (CWnd* parent = GetParent()) parent->SendMessage(QV_WM_TABSELECTED, static_cast<WPARAM>(index), 0);
  if (!changed) return;
  m_bLayoutDirty = 1;
  Invalidate(FALSE);
}

void CQVTabCtrl::SetSkin(CQVSkin* skin) {
  if (!skin) return;
  // This timer makes OnTimer renew m_bHoverCheck, without which the scroll button's hover state is
  // not updated. It needs a window, so call Create before SetSkin.
  if (m_hWnd) SetTimer(kHoverTimer, 1, nullptr);
  m_pSkin = skin;
  m_strSkinFolder = skin->GetFolder();
  LoadTabPictures();
  if (m_hBrushBitmap) DeleteObject(m_hBrushBitmap);
  // Folder and file name are joined with nothing between them, so the skin folder must end with a
  // separator.
  m_hBrushBitmap = LoadBitmapFile(m_strSkinFolder + "brush.bmp");
  m_crText = skin->GetColor(SKIN_TEXT_TAB_COLOR);
  m_crSelectedText = skin->GetColor(SKIN_SELECTED_TEXT_TAB_COLOR);
  m_crLine = skin->GetColor(SKIN_LINE_TAB_COLOR);
  m_crDisabledText = skin->GetColor(SKIN_DISABLE_TEXT_TAB_COLOR);
  m_crTabBkg = skin->GetColor(SKIN_BKG_TAB_COLOR);
  m_crOtherTabBkg = skin->GetColor(SKIN_SELECTED_BKG_TAB_COLOR);
  m_crControlBkg = skin->GetColor(SKIN_BKG_CONTROL_COLOR);
  m_bLayoutDirty = 1;
}

void CQVTabCtrl::SetTabBitmap(CString name) {
  m_strTabBitmap = name;
  LoadTabPictures();
  m_bLayoutDirty = 1;
}

// A missing picture leaves its list null and, for the tab picture, piece
// sizes of 0, so that the strip is drawn in plain colours.
void CQVTabCtrl::LoadTabPictures() {
  // The kept bitmaps show the old pictures, and SameLook wouldn't notice the change.
  DropLooks();
  delete m_pScrollImages;
  m_pScrollImages = nullptr;
  delete m_pTabImages;
  m_pTabImages = nullptr;
  m_tabBitmap.DeleteObject();
  m_nPieceWidth = 0;
  m_nPieceHeight = 0;
  m_nTabImageWidth = 0;
  if (m_strSkinFolder.IsEmpty()) return;
  m_pScrollImages = LoadStrip(m_strSkinFolder + "btnonglet.bmp", 6, nullptr, nullptr);
  if (m_strTabBitmap.IsEmpty()) return;
  SIZE whole{0, 0};
  HBITMAP bmp = nullptr;
  // The picture holds nine cells side by side: a width of 90 gives pieces 10 wide. The bitmap is
  // kept beside the list because PaintStrip stretches cells straight from it.
  m_pTabImages = LoadStrip(m_strSkinFolder + m_strTabBitmap, 9, &whole, &bmp);
  if (!m_pTabImages) return;
  // m_tabBitmap now owns the handle, and the DeleteObject above frees it at the next load.
  m_tabBitmap.Attach(bmp);
  m_nPieceWidth = whole.cx / 9;
  m_nPieceHeight = whole.cy;
  m_nTabImageWidth = m_nPieceWidth;
}

// Measures each caption in both fonts. A tab's slot takes the bold width whether it is selected or
// not, so changing the selection doesn't move its neighbours. With pieces 10 wide, a bold text of
// 50 gives 50 + 20 + 6 = 76, and a normal text of 46 gives 66. A caption that measures 0 gets no
// width at all.
void CQVTabCtrl::Layout(HDC dc) {
  const RECT area{0, 0, 800, 50};
  LOGFONT normal = FontOf(m_pNormalFont);
  LOGFONT bold = FontOf(m_pBoldFont);
  bold.lfWeight = 700;
  // The widths and heights depend on nothing else: the same captions in
  // the same fonts are not measured again.
  if (m_laidOut.pieceWidth == m_nPieceWidth && m_laidOut.captions == m_captions &&
      std::memcmp(&m_laidOut.normal, &normal, sizeof normal) == 0 &&
      std::memcmp(&m_laidOut.bold, &bold, sizeof bold) == 0) {
    m_bLayoutDirty = 0;
    return;
  }
  m_pText->SetFont(normal);
  for (size_t i = 0; i < m_captions.size(); ++i) {
    long w = m_pText->Measure(dc, m_captions[i], area).cx;
    m_normalWidths[i] = w > 0 ? ClampWidth(w + 2 * m_nPieceWidth) : 0;
  }
  m_pText->SetFont(bold);
  m_nTotalWidth = 0;
  for (size_t i = 0; i < m_captions.size(); ++i) {
    long w = m_pText->Measure(dc, m_captions[i], area).cx;
    m_boldWidths[i] = w > 0 ? ClampWidth(w + 2 * m_nPieceWidth + 6) : 0;
    // Adds full slot widths although painted tabs overlap by one pixel: slots of 76 and 60 total
    // 136 but end at 135.
    m_nTotalWidth += m_boldWidths[i];
  }
  m_nNormalTextHeight = TextHeight(dc, normal);
  m_nBoldTextHeight = TextHeight(dc, bold);
  m_bLayoutDirty = 0;
  m_laidOut = LaidOut{m_captions, normal, bold, m_nPieceWidth};
}

// Draws the whole strip into dc and, on the way, sets m_rcScroll, m_tabRects and m_nTabsRight.
// OnPaint has to restore these itself when it uses a kept bitmap instead.
void CQVTabCtrl::PaintStrip(HDC dc) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  HBRUSH bkg = CreateSolidBrush(m_crControlBkg);
  FillRect(dc, &client, bkg);
  DeleteObject(bkg);
  m_rcScroll.SetRect(width - kScrollWidth, 0, width, height);
  // Only set here; OnSize clears it, and the next paint decides again.
  if (m_nTotalWidth > width) m_bScrollShown = 1;

  HBITMAP tabBmp = static_cast<HBITMAP>(m_tabBitmap.GetSafeHandle());
  LOGFONT normal = FontOf(m_pNormalFont);
  LOGFONT bold = FontOf(m_pBoldFont);
  bold.lfWeight = 700;
  // Scrolling is just a start left of the client area, so scrolled-off tabs get negative
  // coordinates.
  int x = -m_nScrollOffset;
  for (int j = 0; j < GetTabCount(); ++j) {
    const size_t k = static_cast<size_t>(j);
    const bool selected = j == m_nSel;
    const bool enabled = m_enabled[k] != 0;
    const bool hot = m_hot[k] && enabled;
    if (enabled) {
      m_pText->SetColor(m_crText);
      m_pText->SetColor(m_crSelectedText);
    } else {
      m_pText->SetColor(m_crDisabledText);
    }
    m_pText->SetFont(selected ? bold : normal);
    CRect r(x, 0, x + m_boldWidths[k], selected ? height : height - 1);
    if (tabBmp && m_nPieceWidth > 0) {
      // Cells 6 to 8 are tab bodies, stretched over the slot. The ends come from the pairs 0/1
      // (plain), 2/3 (selected) and 4/5 (hot), drawn unstretched on top, so a selected tab uses 7,
      // then 2 and 3.
      int piece = selected ? 7 : hot ? 8 : 6;
      StretchTransparentBitmap(dc, r.left, r.top, r.Width() - 1, r.Height() + 1, tabBmp, piece * m_nPieceWidth, 0,
                               m_nPieceWidth, m_nPieceHeight, kMagenta, nullptr);
    } else {
      HBRUSH b = CreateSolidBrush(selected ? m_crTabBkg : m_crOtherTabBkg);
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    if (!Trimmed(j).IsEmpty()) {
      if (m_pTabImages) {
        int left = selected ? 2 : hot ? 4 : 0;
        ImageList_Draw(m_pTabImages->GetSafeHandle(), left, dc, r.left, r.top, ILD_TRANSPARENT);
        ImageList_Draw(m_pTabImages->GetSafeHandle(), left + 1, dc, r.right - m_nPieceWidth, r.top, ILD_TRANSPARENT);
      } else {
        HBRUSH b = CreateSolidBrush(m_crOtherTabBkg);
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
    }
    int voff = (r.Height() - 1 - (selected ? m_nBoldTextHeight : m_nNormalTextHeight)) / 2;
    // Centres the text by its normal width: a slot of 76 and a width of 66 give 5, and the text
    // starts 7 pixels into the tab with the 2 added below.
    int hoff = (r.Width() - m_normalWidths[k]) / 2;
    RECT text{r.left + hoff + 2, r.top + voff, r.left + hoff + width, r.top + height - 1};
    m_pText->Draw(dc, m_captions[k], text);
    m_tabRects[k] = r;
    // The one pixel taken off makes the next tab cover this one's last column.
    x += m_boldWidths[k] - 1;
    m_nTabsRight = x - 2;
  }
  // The rest of the row continues the last tab's base line; with no tab it
  // keeps the control background.
  if (GetTabCount() > 0) {
    const CRect& last = m_tabRects.back();
    if (last.right < width) {
      // The colour is read back from what was just drawn, so it matches the picture as well as
      // plain colours. The clamp is for a last tab scrolled past the left edge; a pixel outside
      // the clip gives CLR_INVALID and the row stays as it is.
      COLORREF c = GetPixel(dc, std::max(0, last.right - 2), 1);
      if (c != CLR_INVALID) {
        RECT rest{std::max(0, static_cast<int>(last.right)), 0, width, height};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &rest, b);
        DeleteObject(b);
      }
    }
  }
  if (m_nTotalWidth > width) {
    if (!m_pScrollImages) {
      RECT r{m_rcScroll.left + 1, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom};
      HBRUSH b = CreateSolidBrush(m_crOtherTabBkg);
      FillRect(dc, &r, b);
      DeleteObject(b);
    } else {
      // The direction is 0 or 3 and the state adds 0, 1 or 2, which covers the six cells of the
      // strip: direction 3 while pressed gives 4.
      int image = m_nScrollDirection + (m_bScrollPressed ? 1 : m_bScrollHot ? 2 : 0);
      ImageList_Draw(m_pScrollImages->GetSafeHandle(), image, dc, m_rcScroll.left, m_rcScroll.top, ILD_TRANSPARENT);
    }
  }
}

void CQVTabCtrl::PaintBaseLine(HDC dc, const CRect& client) {
  // The base line under the tabs runs on to the strip's right end.
  HBITMAP tabBmp = static_cast<HBITMAP>(m_tabBitmap.GetSafeHandle());
  // The source rows start at 19, so both the picture and the strip must be taller than that. A
  // picture 22 high leaves 3 rows to stretch, and one of 30 is cut to 4.
  if (tabBmp && GetTabCount() > 0 && m_nPieceHeight > 19 && client.Height() > 19) {
    int from = m_tabRects.back().right - 1;
    int srcHeight = std::min(4, m_nPieceHeight - 19);
    int w = client.right - from;
    if (w > 0)
      StretchTransparentBitmap(dc, from, 19, w, client.Height() - 19 + 1, tabBmp, 0, 19, std::min(15, m_nPieceWidth * 9),
                               srcHeight, kMagenta, nullptr);
  }
}

void CQVTabCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  // Must come before the search for a kept bitmap, because SameLook compares the widths that
  // Layout sets.
  if (m_bLayoutDirty) Layout(dc);
  const int width = client.Width(), height = client.Height();
  if (width > 0 && height > 0) {
    LOGFONT normal = FontOf(m_pNormalFont);
    LOGFONT bold = FontOf(m_pBoldFont);
    bold.lfWeight = 700;
    if (!m_hLookDC) m_hLookDC = CreateCompatibleDC(dc);
    Look* look = nullptr;
    for (Look& kept : m_looks)
      if (SameLook(kept, width, height, normal, bold)) look = &kept;
    if (look) {
      // What the paint would have left besides its pixels.
      m_tabRects = look->tabRects;
      m_nTabsRight = look->tabsRight;
      m_rcScroll.SetRect(width - kScrollWidth, 0, width, height);
      if (m_nTotalWidth > width) m_bScrollShown = 1;
    } else if (m_hLookDC) {
      // At most two states are kept, for example a tab before and after it turns hot.
      if (m_looks.size() < 2) {
        m_looks.emplace_back();
        look = &m_looks.back();
      } else {
        // The one shown longest ago is replaced: with used at 5 and 8, the first goes.
        look = m_looks[0].used < m_looks[1].used ? &m_looks[0] : &m_looks[1];
        if (look->bitmap) DeleteObject(look->bitmap);
      }
      *look = Look{};
      look->width = width;
      look->height = height;
      look->sel = m_nSel;
      look->scrollOffset = m_nScrollOffset;
      look->scrollDirection = m_nScrollDirection;
      look->scrollPressed = m_bScrollPressed;
      look->scrollHot = m_bScrollHot;
      look->enabled = m_enabled;
      look->hot = m_hot;
      look->captions = m_captions;
      look->normalWidths = m_normalWidths;
      look->boldWidths = m_boldWidths;
      look->normal = normal;
      look->bold = bold;
      // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
      // compatible with it would have no colours.
      look->bitmap = CreateCompatibleBitmap(dc, width, height);
      HGDIOBJ old = look->bitmap ? SelectObject(m_hLookDC, look->bitmap) : nullptr;
      if (old) {
        PaintStrip(m_hLookDC);
        PaintBaseLine(m_hLookDC, client);
        // A bitmap must be out of the DC before it can be deleted or replaced, so each selection
        // is undone at once.
        SelectObject(m_hLookDC, old);
        // Saved after PaintStrip, which has only just computed them.
        look->tabRects = m_tabRects;
        look->tabsRight = m_nTabsRight;
      } else {
        if (look->bitmap) DeleteObject(look->bitmap);
        // The entry has no picture, so it must not stay to be matched later. The erase also makes
        // look invalid, hence the null, which leads to the fallback below.
        m_looks.erase(m_looks.begin() + (look - m_looks.data()));
        look = nullptr;
      }
    }
    HGDIOBJ old = look ? SelectObject(m_hLookDC, look->bitmap) : nullptr;
    if (old) {
      look->used = ++m_nLookClock;
      BitBlt(dc, 0, 0, width, height, m_hLookDC, 0, 0, SRCCOPY);
      SelectObject(m_hLookDC, old);
    } else {
      // No kept bitmap could be made: painted through the shared buffer.
      qv::mfc::SharedMemoryDC memory(CDC::FromHandle(dc), width, height);
      if (CDC* mem = memory.dc()) {
        PaintStrip(mem->GetSafeHdc());
        BitBlt(dc, 0, 0, width, height, mem->GetSafeHdc(), 0, 0, SRCCOPY);
      }
      // Drawn straight to the window, and only after the copy, which would otherwise cover it.
      PaintBaseLine(dc, client);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

void CQVTabCtrl::RepaintScrollArea() {
  if (m_hWnd) InvalidateRect(&m_rcScroll, FALSE);
}

void CQVTabCtrl::RepaintTab(int index) {
  if (m_hWnd && index >= 0 && index < GetTabCount()) InvalidateRect(&m_tabRects[static_cast<size_t>(index)], FALSE);
}

void CQVTabCtrl::HideTip() { m_pTip->Hide(); }

void CQVTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  // A release selects a tab only after a press seen here, not when the button went down elsewhere.
  m_bPressed = 1;
  KillTimer(kTipTimer);
  HideTip();
  if (m_rcScroll.PtInRect(point)) m_bScrollPressed = 1;
  RepaintScrollArea();
}

// Selects the tab under the pointer, scrolling it into view if it is cut off, then handles the
// scroll button. The selection happens on release, so moving off the tabs first cancels it.
void CQVTabCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  CWnd::OnLButtonUp(nFlags, point);
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  // The rightmost 15 pixels choose no tab, which keeps clicks on the scroll button from reaching a
  // tab beneath it.
  CRect visible(0, 0, width - 15, client.Height());
  if (m_bPressed && visible.PtInRect(point)) {
    int hit = HitTest(point);
    if (hit >= 0 && m_enabled[static_cast<size_t>(hit)] == 1) {
      const CRect t = m_tabRects[static_cast<size_t>(hit)];
      if (t.right - 15 > visible.right || t.left + 1 < visible.left) {
        // t.left already has the offset taken off, so adding it back gives the tab's place in the
        // unscrolled strip. With an offset of 100 and a left edge at -30 the new offset is 70,
        // which puts the tab at the left edge.
        int off = m_nScrollOffset + t.left;
        if ((hit == GetTabCount() - 1 || Trimmed(hit).IsEmpty()) && t.right + off > visible.right + 1)
          off = m_nScrollOffset + t.right - visible.right - 10;
        off = std::max(0, off);
        if (off + t.Width() > m_nTotalWidth) {
          off = m_nTotalWidth - width;
          SetScrollOffset(off);
        }
        SetScrollOffset(off);
      }
      m_nSel = hit;
      if (CWnd* parent = GetParent()) parent->SendMessage(QV_WM_TABSELECTED, static_cast<WPARAM>(hit), 0);
      // SendMessage returns only once the parent has dealt with the choice, and the window may be
      // gone by then.
      if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
      }
    }
  }
  if (!m_hWnd) return;  // the parent may have destroyed the strip
  if (m_rcScroll.PtInRect(point) && m_bScrollShown)
    SetScrollOffset(m_nScrollDirection == 3 ? 0 : m_nTotalWidth - width + 5);
  m_bPressed = 0;
  m_bScrollPressed = 0;
  RepaintScrollArea();
}

void CQVTabCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    // With the capture held, moves outside the strip still arrive here, and that is how leaving it
    // is noticed.
    if (::GetCapture() != m_hWnd) SetCapture();
  } else {
    KillTimer(kTipTimer);
    // Forgotten so that coming back to the same tab starts a new tooltip delay.
    m_rcLastHovered.SetRectEmpty();
    HideTip();
    if (!m_bScrollPressed && ::GetCapture() == m_hWnd) ReleaseCapture();
  }
  const DWORD bubbles = ReadInfoBulle();
  if (!(m_bScrollShown && m_rcScroll.PtInRect(point))) {
    int hovered = -1;
    if (point.x < client.right) hovered = HitTest(point);
    for (int i = 0; i < GetTabCount(); ++i) {
      BYTE want = i == hovered ? 1 : 0;
      // Only tabs whose state changes are repainted, usually the one left and the one entered.
      if (m_hot[static_cast<size_t>(i)] != want) {
        m_hot[static_cast<size_t>(i)] = want;
        RepaintTab(i);
      }
    }
    if (bubbles && hovered >= 0) {
      const CRect area = m_tabRects[static_cast<size_t>(hovered)];
      // Moves within the same tab must not restart the delay, or a slowly moving pointer would
      // never see the tip.
      if (area != m_rcLastHovered) {
        m_rcLastHovered = area;
        HideTip();
        const CString& tip = m_tooltips[static_cast<size_t>(hovered)];
        if (hovered != m_nSel && m_enabled[static_cast<size_t>(hovered)] && !tip.IsEmpty()) {
          m_strTip = tip;
          m_rcTip = area;
          KillTimer(kTipTimer);
          SetTimer(kTipTimer, 500, nullptr);
        }
      }
    }
  }
  // The scroll button is tested at most once per timer tick; OnTimer repaints it when the result
  // differs from the last one.
  if (m_bHoverCheck) {
    m_bScrollHot = m_rcScroll.PtInRect(point) ? 1 : 0;
    m_bHoverCheck = 0;
  }
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  (void)nFlags;
}

void CQVTabCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTipTimer && !m_pTip->IsShown()) {
    POINT pt;
    if (CursorInClient(m_hWnd) && GetCursorPos(&pt)) {
      ScreenToClient(&pt);
      // The pointer may have moved to a tab without a tip since the timer was set. The timer then
      // keeps running, and the tip appears only if the pointer is back over the tab it belongs to.
      if (m_rcTip.PtInRect(pt)) {
        KillTimer(kTipTimer);
        m_pTip->Show(m_strTip);
      }
    }
  }
  // Reached for either timer, so the hover check also runs on ticks of the tip timer.
  m_bHoverCheck = 1;
  if (m_bScrollHot != m_bLastScrollHot) {
    m_bLastScrollHot = m_bScrollHot;
    RepaintScrollArea();
  }
}

void CQVTabCtrl::OnCaptureChanged(CWnd* pWnd) {
  CWnd::OnCaptureChanged(pWnd);
  // Without the capture no move may come to report that the pointer left, so no tab may stay hot.
  std::fill(m_hot.begin(), m_hot.end(), 0);
  if (m_hWnd) Invalidate(FALSE);
}

void CQVTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  m_rcStrip.right = m_rcStrip.left + cx;
  m_rcStrip.bottom = m_rcStrip.top + cy;
  // A scrolled strip is moved to its end for the new width: a total of 500 in 400 gives 105, while
  // a total of 300 fits and gives 0.
  if (m_nScrollOffset != 0) m_nScrollOffset = std::max(0, m_nTotalWidth - cx + 5);
  m_bLayoutDirty = 1;
  m_bScrollShown = 0;
  Invalidate(FALSE);
}

// The direction is flipped first, then forced at the ends: 0 at the start, 3 past the total less
// the width. Offsets in between keep the flipped value.
void CQVTabCtrl::SetScrollOffset(int offset) {
  m_nScrollOffset = offset;
  m_nScrollDirection = m_nScrollDirection == 0 ? 3 : 0;
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  if (offset == 0)
    m_nScrollDirection = 0;
  else if (offset > m_nTotalWidth - client.Width())
    m_nScrollDirection = 3;
  m_bLayoutDirty = 1;
  if (m_hWnd) Invalidate(FALSE);
}
