// CQVMapDocView: the media strip of tab 0 and the outline of tab 1.
#include <algorithm>

#include "QVPaneText.h"
#include "bars/CQVTabCtrl.h"
#include "mfc/CPaintDC.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVMediaBar.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "panes/QVKeptBitmaps.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

using qv::panes::LoadText;

namespace {

constexpr UINT kPlanTab = 61406;
constexpr UINT kPlanTabTip = 62008;
// The list's own background before a skin is set.
constexpr COLORREF kListBackground = 0xFFC890;
// An outline of this many entries or fewer is not worth a tab.
constexpr int kMinOutlineEntries = 3;

}  // namespace

// ---- Tab 0: the media strip ------------------------------------------------------------

BOOL CQVMapDocView::FillMediaBar(const std::vector<CQVDocRef*>& media, CQVDocRefArray& records) {
  DestroyMediaBar();
  m_pMediaBar = new CQVMediaBar(TRUE, FALSE);
  m_pMediaBar->SetBkColor(m_pSkin ? m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR) : kListBackground);
  if (!m_pStripBitmaps) m_pStripBitmaps = std::make_shared<QVKeptBitmaps>();
  m_pMediaBar->ShareBitmaps(m_pStripBitmaps);
  IQVPanesHost* host = QVGetPanesHost();
  m_pMediaBar->SetPaths(host ? host->GetDataPath() : CString(), host ? host->GetGuiPath() : CString(),
                        m_pSkin ? m_pSkin->GetFolder() : CString());
  // The automation object also writes each thumbnail into the cache.
  IQVViewerAutomation* automation = host ? host->GetViewerAutomation() : nullptr;
  int index = 0;
  for (CQVDocRef* record : media) {
    m_pMediaBar->AddThumbnail(automation, static_cast<int>(record->m_nIDL), index++);
    records.Add(record);
  }
  return TRUE;
}

CRect CQVMapDocView::MediaBarRect() {
  if (!m_pAssocList || !m_pAssocList->GetSafeHwnd()) return CRect();
  CRect r;
  m_pAssocList->GetClientRect(&r);
  if (m_pAssocList->GetContentHeight() == 0) {
    CClientDC dc(this);
    m_pAssocList->LayoutItems(&dc, r);
  }
  r.top += m_pAssocList->GetContentHeight();
  // Lines taller than the list leave the strip no room (never an inverted
  // rectangle).
  if (r.top >= r.bottom) return CRect();
  return r;
}

void CQVMapDocView::CreateMediaBarWindow() {
  if (!m_pMediaBar || m_pMediaBar->GetSafeHwnd() || !m_pAssocList || !m_pAssocList->GetSafeHwnd()) return;
  const CRect r = MediaBarRect();
  if (!m_pMediaBar->Create(nullptr, "", WS_CHILD, r, m_pAssocList, kMediaBarId)) {
    // Without its window the strip only holds the records' thumbnails.
    DestroyMediaBar();
    return;
  }
  if (!r.IsRectEmpty()) m_pMediaBar->ShowWindow(SW_SHOW);
  m_pMediaBar->ShowButtons();
}

void CQVMapDocView::PlaceMediaBar() {
  if (!m_pMediaBar || !m_pMediaBar->GetSafeHwnd()) return;
  const CRect r = MediaBarRect();
  if (r.IsRectEmpty()) {
    m_pMediaBar->ShowWindow(SW_HIDE);
    return;
  }
  m_pMediaBar->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CQVMapDocView::DestroyMediaBar() {
  if (!m_pMediaBar) return;
  if (m_pMediaBar->GetSafeHwnd()) m_pMediaBar->DestroyWindow();
  delete m_pMediaBar;
  m_pMediaBar = nullptr;
}

// ---- Tab 1: the outline ----------------------------------------------------------------

BOOL CQVMapDocView::BuildOutlineMap() {
  if (!m_pTabs) return FALSE;
  m_pTabs->SetTabText(LoadText(kPlanTab), 1, LoadText(kPlanTabTip));
  m_pTabs->SetLayoutDirty(TRUE);
  if (!m_pOutline) m_pOutline = new CQVOutline;
  if (!m_strLegend.IsEmpty()) {
    // A hand-over replaces the outline: a second one for the same document
    // would otherwise list every heading twice.
    ClearOutline();
    m_pOutline->SelectTagSet(m_strLegend);
    m_pOutline->BuildOutline(m_strLegend);
    m_strLegend.Empty();
  }
  if (m_pOutline->GetSafeHwnd()) m_pOutline->DestroyWindow();
  if (m_pOutline->Create(nullptr, LoadText(kPlanTab), WS_CHILD, m_rcPanel, this, kOutlineId) && m_pSkin)
    m_pOutline->SetSkin(m_pSkin);
  if (m_pOutline->GetItemCount() > kMinOutlineEntries) {
    m_pTabs->EnableTab(1, 1, TRUE);
    IQVPanesHost* host = QVGetPanesHost();
    CQVSearchClient* client = host ? host->GetSearchClient() : nullptr;
    if (!client || client->GetAssocArray().GetSize() == 0) m_pTabs->SetCurSel(1);
    return TRUE;
  }
  m_pTabs->SetCurSel(0);
  m_pTabs->EnableTab(1, 0, TRUE);
  return FALSE;
}

void CQVMapDocView::ClearOutline() {
  if (m_pOutline && m_pOutline->GetItemCount() > 0) m_pOutline->DeleteAllItems();
}
