// CQVResultList: construction, entries, grouping, layout and painting.
#include "navcontrols/CQVResultList.h"

#include <algorithm>

#include "basic/CQVToolTip.h"
#include "mfc/CPaintDC.h"
#include "mfc/MemoryDC.h"
#include "registry/COXRegistry.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/CQVTextEngine.h"

namespace {

// Skin colours the list takes.
constexpr int kSkinTitleText = 26;      // SKIN_TEXT_TITLE_CONTROL_COLOR
constexpr int kSkinText = 28;           // SKIN_TEXT_CONTROL_COLOR
constexpr int kSkinSelText = 29;        // SKIN_SELECTED_TEXT_CONTROL_COLOR
constexpr int kSkinBk = 32;             // SKIN_BKG_CONTROL_COLOR
constexpr int kSkinSelBk = 33;          // SKIN_SELECTED_BKG_CONTROL_COLOR
constexpr int kSkinWordHighlight = 25;  // SKIN_SELECTED_BKG_TAB_COLOR

constexpr COLORREF kIconKey = 0xFF00FF;

using qv::mfc::MemoryDC;

CString ReadProductPath(LPCSTR value) {
  COXRegistry registry;
  CString path;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) registry.GetStringValue(value, path);
  return path;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

CQVResultList::CQVResultList(BOOL bNotifyParent) : m_bNotifyParent(bNotifyParent) {
  // The scroll bar reports with registered numbers: make sure they exist.
  if (WM_USER_CHANGEPOS == 0) RegisterCommonMessages();
  m_font.CreateFont(-12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 4, 18, "News Gothic MT");
  // Every entry takes it: read once.
  m_bFontKnown = m_font.GetLogFont(&m_lfFont) != 0;
  m_pBkBrush = new CBrush;
  m_pBkBrush->CreateSolidBrush(0xFFC890);
  m_strGuiPath = ReadProductPath(QV_VAL_GUI_PATH);
  if (m_strGuiPath.IsEmpty()) m_strGuiPath = "\\";
  // The process-wide data folder is the product key's DATA_PATH.
  m_strDataPath = ReadProductPath(QV_VAL_DATA_PATH);
  LoadImageList(m_strGuiPath + "\\EN\\ENTypeList.bmp", kIconKey, 16, 16);
}

CQVResultList::~CQVResultList() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) delete static_cast<CQVResultItem*>(m_arItems[i]);
  m_arItems.RemoveAll();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  delete m_pScrollBar;
  delete m_pBkBrush;
  delete m_pImageList;
  delete m_pPager;
  delete m_pPrintFont;
  if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  delete m_pToolTip;
}

BOOL CQVResultList::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return CWnd::PreCreateWindow(cs);
}

int CQVResultList::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_pScrollBar) {
    m_pScrollBar = new CQVSkinScrollBar;
    if (m_pSkin) m_pScrollBar->SetSkin(m_pSkin);
  }
  return 0;
}

void CQVResultList::OnDestroy() {
  // The pointer watch holds the capture; it goes with the window.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CWnd::OnDestroy();
  KillTimer(kTipTimer);
  CloseToolTip();
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
}

void CQVResultList::LoadImageList(CString path, COLORREF crKey, int cx, int cy) {
  delete m_pImageList;
  m_pImageList = nullptr;
  if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
  HBITMAP strip =
      static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!strip) return;
  CBitmap bitmap;
  bitmap.Attach(strip);
  auto* images = new CImageList;
  if (images->Create(cx, cy, ILC_COLOR24 | ILC_MASK, 7, 1) && images->Add(&bitmap, crKey) >= 0) {
    m_pImageList = images;
  } else {
    delete images;
  }
  bitmap.DeleteObject();
}

void CQVResultList::RecolorItem(CQVResultItem* pItem) const {
  pItem->SetSelBkColor(m_crSelBk);
  pItem->SetSelTextColor(m_crSelText);
  pItem->SetTextColor(pItem->GetKind() >= 4 ? m_crHeaderText : m_crText);
}

void CQVResultList::SetSkin(CQVSkin* pSkin) {
  if (!pSkin) return;
  m_pSkin = pSkin;
  if (m_pScrollBar) m_pScrollBar->SetSkin(pSkin);
  m_crText = pSkin->GetColor(kSkinText);
  m_crHeaderText = pSkin->GetColor(kSkinTitleText);
  m_crSelText = pSkin->GetColor(kSkinSelText);
  m_crSelBk = pSkin->GetColor(kSkinSelBk);
  m_crWordHighlight = pSkin->GetColor(kSkinWordHighlight);
  auto* brush = new CBrush;
  brush->CreateSolidBrush(pSkin->GetColor(kSkinBk));
  delete m_pBkBrush;
  m_pBkBrush = brush;
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) RecolorItem(static_cast<CQVResultItem*>(m_arItems[i]));
  if (m_hWnd) Invalidate(TRUE);
}

// ---- Entries ----------------------------------------------------------------------------------

void CQVResultList::AddItem(CString text, int kind, int level, int icon, LPCSTR data) {
  auto* item = new CQVResultItem;
  item->m_nIcon = icon;
  item->m_nLevel = level;
  item->m_nKind = kind;
  item->SetText(text, m_strDataPath);
  if (data) item->m_strData = data;
  if (m_bFontKnown) item->SetFont(m_lfFont);
  RecolorItem(item);
  m_arItems.Add(item);
  m_bNeedLayout = TRUE;
  if (m_hWnd) Invalidate(TRUE);
}

void CQVResultList::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  delete GetItem(index);
  m_arItems.RemoveAt(index);
  m_nCurSel = -1;
  // The keyboard walks from the hot entry: it must not name a removed one.
  m_nHotItem = -1;
  Refresh();
}

void CQVResultList::DeleteAllItems() {
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) delete static_cast<CQVResultItem*>(m_arItems[i]);
  m_arItems.RemoveAll();
  if (m_pScrollBar) m_pScrollBar->ScrollTo(0);
  m_nCurSel = -1;
  m_nHotItem = -1;
  Refresh();
}

void CQVResultList::Refresh() {
  m_bNeedLayout = TRUE;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// ---- Grouping ---------------------------------------------------------------------------------

void CQVResultList::SetGrouped(BOOL bGrouped) {
  m_bGrouped = bGrouped;
  m_nOpenGroup = -1;
}

int CQVResultList::GetGroupCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i)
    if (static_cast<const CQVResultItem*>(m_arItems[i])->GetKind() == 4) ++n;
  return n;
}

BOOL CQVResultList::SetOpenGroup(int group) {
  if (group < -1 || group >= GetGroupCount()) return FALSE;
  m_nOpenGroup = group;
  m_nCurSel = -1;
  m_nHotItem = -1;
  m_nScrollOffset = 0;
  if (m_pScrollBar) m_pScrollBar->ScrollTo(0);
  return TRUE;
}

BOOL CQVResultList::IsDisplayed(const CQVResultItem* pItem, int& group) const {
  if (!m_bGrouped) return TRUE;
  if (pItem->GetKind() == 4) {
    ++group;
    return FALSE;
  }
  return group == m_nOpenGroup;
}

CRect CQVResultList::ScreenRect(const CQVResultItem* pItem) const {
  CRect r = pItem->GetRect();
  r.OffsetRect(0, -m_nScrollOffset);
  return r;
}

// ---- Layout -----------------------------------------------------------------------------------

void CQVResultList::CalcLayout(CDC*, CRect client) {
  m_rcClient = client;
  m_rcHeader.SetRect(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.top);
  m_rcScroll.SetRect(m_rcHeader.left, m_rcHeader.bottom, kScrollWidth, m_rcClient.bottom);
  m_rcFooter.SetRect(m_rcScroll.right, m_rcClient.bottom, m_rcClient.right, m_rcClient.bottom);
  m_rcContent.SetRect(m_rcScroll.right, m_rcScroll.top, m_rcFooter.right, m_rcFooter.top);
}

void CQVResultList::LayoutItems(CDC* pDC, CRect client) {
  if (m_bNeedLayout) {
    CalcLayout(pDC, client);
    m_bNeedLayout = FALSE;
  }
  int group = -1;
  int bottom = m_rcContent.top;
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) {
    auto* item = static_cast<CQVResultItem*>(m_arItems[i]);
    if (!IsDisplayed(item, group)) continue;
    CRect r(m_rcContent.left, bottom, m_rcContent.right, m_rcContent.bottom);
    item->Measure(pDC, r);
    m_nMaxItemHeight = std::max(m_nMaxItemHeight, r.Height());
    bottom = r.bottom;
  }
  const int oldVisible = m_nVisibleHeight;
  m_nTotalHeight = bottom - m_rcContent.top;
  m_nVisibleHeight = m_rcContent.Height();
  if (m_nTotalHeight <= m_nVisibleHeight) {
    m_nScrollOffset = 0;
    return;
  }
  if (!m_pScrollBar) m_pScrollBar = new CQVSkinScrollBar;
  if (m_hWnd && !m_pScrollBar->GetSafeHwnd()) {
    m_pScrollBar->Create(this, m_rcScroll.left, m_rcScroll.top, m_rcScroll.Height(), kScrollBarId, TRUE,
                         kScrollWidth);
    if (m_pSkin) m_pScrollBar->SetSkin(m_pSkin);
  } else if (m_pScrollBar->GetSafeHwnd()) {
    int length = m_rcScroll.Height(), thickness = kScrollWidth;
    m_pScrollBar->Move(m_rcScroll.left, m_rcScroll.top, &length, &thickness);
  }
  int offset = oldVisible > 0 ? m_pScrollBar->GetPos() * m_nVisibleHeight / oldVisible : 0;
  // Never past the last page, or the bottom of the list would show blank.
  offset = std::clamp(offset, 0, m_nTotalHeight - m_nVisibleHeight);
  m_pScrollBar->SetRange(m_nVisibleHeight, m_nTotalHeight);
  m_pScrollBar->SetPageSize(m_nVisibleHeight);
  m_pScrollBar->SetLineSize(kLineSize);
  m_nScrollOffset = offset;
}

void CQVResultList::DoSize(UINT, int, int) {
  m_rcClient.SetRectEmpty();
  m_rcContent.SetRectEmpty();
  m_rcHeader.SetRectEmpty();
  m_rcScroll.SetRectEmpty();
  m_rcFooter.SetRectEmpty();
  m_nTotalHeight = 0;
  m_bNeedLayout = TRUE;
}

void CQVResultList::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  DoSize(type, cx, cy);
}

// ---- Scrolling ------------------------------------------------------------------------------

BOOL CQVResultList::ScrollDownTo(int offset) {
  if (offset <= m_nScrollOffset) return FALSE;
  m_nScrollOffset = offset;
  return TRUE;
}

BOOL CQVResultList::ScrollUpTo(int offset) {
  if (offset >= m_nScrollOffset) return FALSE;
  m_nScrollOffset = offset;
  return TRUE;
}

void CQVResultList::OnScrollChange() {
  if (!m_pScrollBar) return;
  const int pos = m_pScrollBar->GetPos();
  if (pos < m_nScrollOffset)
    ScrollUpTo(pos);
  else if (pos > m_nScrollOffset)
    ScrollDownTo(pos);
  if (m_hWnd) InvalidateRect(&m_rcContent, TRUE);
}

BOOL CQVResultList::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((WM_USER_CHANGEPOS != 0 && id == WM_USER_CHANGEPOS) || (WM_USER_CHANGEPAGE != 0 && id == WM_USER_CHANGEPAGE)) {
    OnScrollChange();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CQVResultList::ScrollBarTo(int pos) {
  if (m_pScrollBar) m_pScrollBar->ScrollTo(pos);
}

// ---- Painting -----------------------------------------------------------------------------

void CQVResultList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Paint(&dc, client);
}

void CQVResultList::Paint(CDC* pDC, CRect client) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  if (m_bNeedLayout) {
    CalcLayout(pDC, client);
    if (m_rcContent.Height() > 0 && m_pScrollBar) LayoutItems(pDC, client);
  }
  MemoryDC memory(pDC, client.Width(), client.Height());
  if (!memory.ok()) return;
  DrawHeader(memory.dc(), client);
  DrawItems(memory.dc(), client);
  if (m_nVisibleHeight < m_nTotalHeight) {
    ScrollBarTo(m_nScrollOffset);
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) {
      CRect bar;
      m_pScrollBar->GetWindowRect(&bar);
      ScreenToClient(&bar);
      pDC->SelectClipRgn(nullptr);
      pDC->IntersectClipRect(&client);
      pDC->ExcludeClipRect(&bar);
    }
  } else {
    DrawScrollArea(memory.dc(), client);
    pDC->SelectClipRgn(nullptr);
  }
  pDC->BitBlt(client.left, client.top, client.Width(), client.Height(), memory.dc(), 0, 0, SRCCOPY);
}

void CQVResultList::DrawBackground(CDC* pDC, CRect area, CPoint, CBrush* pBrush) {
  if (!pDC || !pBrush || !pBrush->GetSafeHandle() || area.IsRectEmpty()) return;
  pDC->FillRect(&area, pBrush);
}

void CQVResultList::DrawHeader(CDC* pDC, CRect) { DrawBackground(pDC, m_rcHeader, CPoint(0, 0), m_pBkBrush); }

void CQVResultList::DrawFooter(CDC* pDC, CRect) { DrawBackground(pDC, m_rcFooter, CPoint(0, 0), m_pBkBrush); }

void CQVResultList::DrawScrollArea(CDC* pDC, CRect) {
  if (m_nTotalHeight <= m_nVisibleHeight) {
    DrawBackground(pDC, m_rcScroll, CPoint(0, 0), m_pBkBrush);
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && m_pScrollBar->IsWindowVisible())
      m_pScrollBar->ShowWindow(SW_HIDE);
    return;
  }
  DrawBackground(pDC, CRect(m_rcScroll.left + kScrollWidth, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom),
                 CPoint(0, 0), m_pBkBrush);
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && !m_pScrollBar->IsWindowVisible())
    m_pScrollBar->ShowWindow(SW_SHOW);
}

void CQVResultList::DrawItems(CDC* pDC, CRect) {
  DrawBackground(pDC, m_rcContent, CPoint(0, 0), m_pBkBrush);
  const int count = GetItemCount();
  if (count == 0 || m_rcContent.IsRectEmpty()) return;
  // The first displayed entry that shows in the content area.
  int group = -1;
  int first = -1;
  for (int i = 0; i < count && first < 0; ++i) {
    CQVResultItem* item = GetItem(i);
    if (!IsDisplayed(item, group)) continue;
    CRect shown;
    if (shown.IntersectRect(ScreenRect(item), m_rcContent)) first = i;
  }
  if (first < 0) return;
  // One scratch bitmap as tall as the tallest entry drawn.
  int scratchHeight = m_nMaxItemHeight;
  for (int i = first; i < count; ++i) scratchHeight = std::max(scratchHeight, GetItem(i)->m_rcItem.Height());
  MemoryDC scratch(pDC, m_rcContent.Width(), scratchHeight);
  if (!scratch.ok()) return;
  for (int i = first; i < count; ++i) {
    CQVResultItem* item = GetItem(i);
    if (!item || (m_bGrouped && item->GetKind() == 4)) break;
    const CRect on = ScreenRect(item);
    CRect shown;
    if (!shown.IntersectRect(on, m_rcContent)) break;
    DrawBackground(scratch.dc(), item->m_rcItem, item->m_ptPos, m_pBkBrush);
    item->Draw(scratch.dc(), m_pImageList);
    if (i == m_nHotItem) scratch.dc()->Draw3dRect(&item->m_rcItem, m_crSelBk, m_crSelBk);
    pDC->BitBlt(on.left, on.top, item->m_rcItem.Width(), item->m_rcItem.Height(), scratch.dc(), 0, 0, SRCCOPY);
  }
}
