// CQVResultList: construction, entries, grouping, layout and painting.
#include "navcontrols/CQVResultList.h"

#include <algorithm>

#include "basic/CQVToolTip.h"
#include "mfc/CPaintDC.h"
#include "mfc/SharedMemoryDC.h"
#include "registry/COXRegistry.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr COLORREF kIconKey = 0xFF00FF;

using qv::mfc::SharedMemoryDC;

CString ReadProductPath(LPCSTR value) {
  COXRegistry registry;
  CString path;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) registry.GetStringValue(value, path);
  return path;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

CQVResultList::CQVResultList(BOOL bNotifyParent) : m_bNotifyParent(bNotifyParent) {
  m_font.CreateFont(-12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 4, 18, "News Gothic MT");
  // Every entry takes it: read once.
  m_bFontKnown = m_font.GetLogFont(&m_lfFont) != 0;
  SetBkBrushColor(0xFFC890);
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
  delete m_pImageList;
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
  KillTimer(kTipTimer);
  CloseToolTip();
  CQVScrollList::OnDestroy();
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
  m_crText = pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR);
  m_crHeaderText = pSkin->GetColor(SKIN_TEXT_TITLE_CONTROL_COLOR);
  m_crSelText = pSkin->GetColor(SKIN_SELECTED_TEXT_CONTROL_COLOR);
  m_crSelBk = pSkin->GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  m_crWordHighlight = pSkin->GetColor(SKIN_SELECTED_BKG_TAB_COLOR);
  SetBkBrushColor(pSkin->GetColor(SKIN_BKG_CONTROL_COLOR));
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
  if (!m_keptEngines.empty()) {
    CString markup;
    item->GetPlainText(markup);
    auto [kept, end] = m_keptEngines.equal_range(std::string_view(markup, static_cast<size_t>(markup.GetLength())));
    for (; kept != end; ++kept) {
      if (item->AdoptEngine(kept->second.engine.get(), kept->second.key)) {
        kept->second.engine.release();
        m_keptEngines.erase(kept);
        break;
      }
    }
  }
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
  m_keptEngines.clear();
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) {
    auto* item = static_cast<CQVResultItem*>(m_arItems[i]);
    CQVResultItem::EngineKey key;
    if (m_bKeepEngines && item->GetKind() != 0)
      if (CQVTextEngine* engine = item->TakeEngine(key)) {
        KeptEngine kept{std::move(key), std::unique_ptr<CQVTextEngine>(engine)};
        // A moved CString hands its buffer over: the view stays on the
        // markup the node keeps.
        const std::string_view markup(kept.key.markup, static_cast<size_t>(kept.key.markup.GetLength()));
        m_keptEngines.emplace(markup, std::move(kept));
      }
    delete item;
  }
  m_arItems.RemoveAll();
  // An empty list holds no engine.
  m_pLineEngine.reset();
  if (m_pScrollBar) m_pScrollBar->ScrollTo(0);
  m_nCurSel = -1;
  m_nHotItem = -1;
  Refresh();
}

void CQVResultList::KeepEngines(BOOL bKeep) {
  m_bKeepEngines = bKeep;
  if (!bKeep) m_keptEngines.clear();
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

CQVTextEngine* CQVResultList::LineEngine() {
  // Made for the folder every entry is given (AddItem), at the first paint
  // after the entries were replaced.
  if (!m_pLineEngine && !m_strDataPath.IsEmpty()) {
    m_pLineEngine = std::make_unique<CQVTextEngine>(nullptr, FALSE, m_strDataPath);
    // A new engine has no font or colours yet; what lines measured holds.
    m_lineLook.bSet = FALSE;
  }
  return m_pLineEngine.get();
}

// ---- Layout -----------------------------------------------------------------------------------

void CQVResultList::LayoutItems(CDC* pDC, CRect client) {
  if (m_bNeedLayout) {
    CalcLayout(pDC, client);
    m_bNeedLayout = FALSE;
  }
  int group = -1;
  int bottom = m_rcContent.top;
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) {
    auto* item = static_cast<CQVResultItem*>(m_arItems[i]);
    if (!IsDisplayed(item, group)) {
      if (IsPastOpenGroup(group)) break;
      continue;
    }
    CRect r(m_rcContent.left, bottom, m_rcContent.right, m_rcContent.bottom);
    item->Measure(pDC, r);
    m_nMaxItemHeight = std::max(m_nMaxItemHeight, r.Height());
    bottom = r.bottom;
  }
  SetUpScrolling(bottom, kLineSize);
  // Engines kept from the last entries and not taken back by now.
  if (m_arItems.GetSize() > 0) m_keptEngines.clear();
}

// ---- Painting -----------------------------------------------------------------------------

void CQVResultList::Paint(CDC* pDC, CRect client) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  if (m_bNeedLayout) {
    CalcLayout(pDC, client);
    if (m_rcContent.Height() > 0 && m_pScrollBar) LayoutItems(pDC, client);
  }
  // The header, scroll area and content cover the client, and each is
  // filled before it is drawn on: the process's kept buffer serves.
  SharedMemoryDC memory(pDC, client.Width(), client.Height());
  CDC* back = memory.dc();
  if (!back) return;
  DrawHeader(back, client);
  DrawItems(back, client);
  // Below the last entry of a list that does not scroll there is only the
  // background: filled straight on the window, those rows are not copied.
  int copied = client.bottom;
  if (m_nVisibleHeight >= m_nTotalHeight && m_nLinesBottom < client.bottom)
    copied = std::max<int>(m_nLinesBottom, m_rcHeader.IsRectEmpty() ? client.top : m_rcHeader.bottom);
  pDC->SelectClipRgn(nullptr);
  if (m_nVisibleHeight < m_nTotalHeight) {
    // Under the bar, which the copy leaves out; beside it when it is missing.
    DrawBackground(back, m_rcScroll, CPoint(0, 0), m_pBkBrush);
    ScrollBarTo(m_nScrollOffset);
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) {
      CRect bar;
      m_pScrollBar->GetWindowRect(&bar);
      ScreenToClient(&bar);
      pDC->IntersectClipRect(&client);
      pDC->ExcludeClipRect(&bar);
    }
  } else {
    DrawScrollArea(back, client);
  }
  // Visible children (the panel's media strip) are invalidated with this
  // window and paint their own area after it: copying under them would only
  // be covered again.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (!child->IsWindowVisible()) continue;
    CRect r;
    child->GetWindowRect(&r);
    ScreenToClient(&r);
    pDC->ExcludeClipRect(&r);
  }
  pDC->BitBlt(client.left, client.top, client.Width(), copied - client.top, back, 0, 0, SRCCOPY);
  if (copied < client.bottom) DrawBackground(pDC, CRect(client.left, copied, client.right, client.bottom), CPoint(0, 0), m_pBkBrush);
}

void CQVResultList::DrawItems(CDC* pDC, CRect) {
  const int count = GetItemCount();
  // The first displayed entry that shows in the content area.
  int group = -1;
  int first = -1;
  for (int i = 0; i < count && first < 0 && !m_rcContent.IsRectEmpty(); ++i) {
    CQVResultItem* item = GetItem(i);
    if (!IsDisplayed(item, group)) {
      if (IsPastOpenGroup(group)) break;
      continue;
    }
    CRect shown;
    if (shown.IntersectRect(ScreenRect(item), m_rcContent)) first = i;
  }
  // The bottom of the entries shown: the content below it is background.
  m_nLinesBottom = m_rcContent.top;
  for (int i = first; i >= 0 && i < count; ++i) {
    CQVResultItem* item = GetItem(i);
    if (!item || (m_bGrouped && item->GetKind() == 4)) break;
    CRect shown;
    if (!shown.IntersectRect(ScreenRect(item), m_rcContent)) break;
    m_nLinesBottom = std::max<int>(m_nLinesBottom, shown.bottom);
  }
  // One fill of the content under every entry (a fill per entry costs more
  // in calls than in pixels); each entry draws over it in its rectangle.
  if (!m_rcContent.IsRectEmpty()) {
    CRect lines = m_rcContent;
    if (m_nVisibleHeight >= m_nTotalHeight) lines.bottom = m_nLinesBottom;
    DrawBackground(pDC, lines, CPoint(0, 0), m_pBkBrush);
  }
  // Each entry draws in its own coordinates, moved to its place and kept
  // inside its rectangle.
  for (int i = first; i >= 0 && i < count; ++i) {
    CQVResultItem* item = GetItem(i);
    if (!item || (m_bGrouped && item->GetKind() == 4)) break;
    const CRect on = ScreenRect(item);
    CRect shown;
    if (!shown.IntersectRect(on, m_rcContent)) break;
    const int saved = pDC->SaveDC();
    pDC->SetViewportOrg(on.left, on.top);
    pDC->IntersectClipRect(&item->m_rcItem);
    const BOOL line = item->GetKind() == 0 && !item->m_pEngine;
    item->Draw(pDC, m_pImageList, line ? LineEngine() : nullptr, line ? &m_lineLook : nullptr);
    if (i == m_nHotItem) pDC->Draw3dRect(&item->m_rcItem, m_crSelBk, m_crSelBk);
    pDC->RestoreDC(saved);
  }
}
