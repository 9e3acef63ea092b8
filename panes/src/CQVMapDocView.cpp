// CQVMapDocView: creation, layout, skin, painting, the wheel, the tabs and
// the document map of tab 1.
#include "panes/CQVMapDocView.h"

#include <algorithm>

#include "QVPaneText.h"
#include "bars/CQVTabCtrl.h"
#include "com/objbase.h"
#include "mfc/CPaintDC.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMediaBar.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "panes/QVKeptBitmaps.h"
#include "qvtext/IQVtexte.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

using qv::panes::LoadText;

namespace {

constexpr UINT kAssocTab = 61405;
constexpr UINT kAssocTabTip = 62007;
constexpr UINT kPlanTab = 61406;
constexpr UINT kPlanTabTip = 62008;
constexpr UINT kPathTab = 61407;
constexpr UINT kPathTabTip = 62009;
constexpr UINT kLegendTitle = 61408;
constexpr COLORREF kIconKey = 0xFF00FF;
// The height of a group button row of the results panel, which this panel
// shares.
constexpr int kButtonRowHeight = 20;

// The caller owns the font; OnCreate keeps one of weight 400 and one of 700, and the destructor
// deletes them. A negative height asks for a character height of 10 units rather than a cell
// height.
CFont* MakeTabFont(int weight) {
  auto* font = new CFont;
  font->CreateFont(-10, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, 3, 2, 1, 0x12, "Tahoma");
  return font;
}

}  // namespace

CQVMapDocView::CQVMapDocView(CQVNavPanes* pPanes) : m_pPanes(pPanes) {}

// The windows go first, while the C++ objects behind them still exist. The tab control is deleted
// before the text object and the two fonts it was constructed with. Its pointer is nulled because
// ClearAssociatedDocuments, called next, would otherwise select a tab on the deleted control. That
// call also uses the list, so the list is deleted after it.
CQVMapDocView::~CQVMapDocView() {
  if (m_hWnd) DestroyWindow();
  delete m_pTabs;
  m_pTabs = nullptr;
  ClearAssociatedDocuments();
  delete m_pAssocList;
  DestroyMediaBar();
  delete m_pPathList;
  if (m_pOutline && m_pOutline->GetSafeHwnd()) m_pOutline->DestroyWindow();
  delete m_pOutline;
  if (m_pText) m_pText->Release();
  delete m_pTabFont;
  delete m_pBoldTabFont;
}

BOOL CQVMapDocView::PreCreateWindow(CREATESTRUCT& cs) {
  // The panel's own paint fills the band under the list: it must not cover
  // a list shown after the panel was invalidated.
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

// Each member is made only when its pointer is null, so a second run keeps what the first one
// made. The fonts and the text object come before the tab control, whose constructor takes them.
int CQVMapDocView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_rcPanel = CRect(0, kTabHeight, cs->cx, cs->cy);
  if (!m_pTabFont) m_pTabFont = MakeTabFont(400);
  if (!m_pBoldTabFont) m_pBoldTabFont = MakeTabFont(700);
  CreateAssocList();
  if (!m_pText &&
      FAILED(CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                              reinterpret_cast<void**>(&m_pText))))
    m_pText = nullptr;
  if (!m_pTabs) {
    m_pTabs = new CQVTabCtrl(m_pText, m_pTabFont, m_pBoldTabFont, "onglet.bmp");
    m_pTabs->AddTab(LoadText(kAssocTab), LoadText(kAssocTabTip));
    m_pTabs->AddTab(LoadText(kPlanTab), LoadText(kPlanTabTip));
    m_pTabs->Create(this, CRect(0, 0, cs->cx, kTabHeight));
    if (m_pSkin) m_pTabs->SetSkin(m_pSkin);
    m_pTabs->SetCurSel(0);
    m_pTabs->EnableTab(0, 0, TRUE);
    m_pTabs->EnableTab(1, 0, TRUE);
  }
  // Its window is made at each outline hand-over.
  if (!m_pOutline) m_pOutline = new CQVOutline;
  return 0;
}

// Called from OnCreate and again by every ShowAssociatedDocuments; only the first call makes the
// list. The window has no WS_VISIBLE, so it starts hidden.
void CQVMapDocView::CreateAssocList() {
  if (m_pAssocList) return;
  m_pAssocList = new CQVResultList(FALSE);
  // Every filling adds the same group titles again.
  m_pAssocList->KeepEngines(TRUE);
  if (m_pSkin) {
    m_pAssocList->SetSkin(m_pSkin);
    LoadListIcons();
  }
  m_pAssocList->Create(nullptr, LoadText(kAssocTab), WS_CHILD | WS_CLIPSIBLINGS, m_rcPanel, this, kAssocListId);
}

// Does nothing until both the list and the skin exist, so either may come first: CreateAssocList
// calls it when the skin is already set, SetSkin when the list is already made.
void CQVMapDocView::LoadListIcons() {
  if (m_pAssocList && m_pSkin) m_pAssocList->LoadImageList(m_pSkin->GetFolder() + "plusmoind.bmp", kIconKey, 10, 10);
}

// ---- Skin, layout, paint, wheel --------------------------------------------------------

void CQVMapDocView::SetSkin(CQVSkin* pSkin) {
  m_pSkin = pSkin;
  // The next strip reads the skin's pictures again.
  m_pStripBitmaps.reset();
  if (!pSkin) return;
  if (m_pAssocList) {
    m_pAssocList->SetSkin(pSkin);
    LoadListIcons();
  }
  if (m_pPathList) m_pPathList->SetSkin(pSkin);
  if (m_pOutline) m_pOutline->SetSkin(pSkin);
  if (m_pTabs) {
    m_pTabs->SetSkin(pSkin);
    m_pTabs->SetLayoutDirty(TRUE);
  }
}

// Only right and bottom change: the top of m_rcPanel stays at the kTabHeight set in OnCreate, so
// its Height() is what is left below the tabs. The size flags include SWP_NOMOVE, so the zeros
// passed as positions are ignored.
void CQVMapDocView::Layout(int cx, int cy, BOOL bRedraw) {
  m_rcPanel.right = cx;
  m_rcPanel.bottom = cy;
  const UINT size = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  const int tabHeight = m_pTabs ? m_pTabs->GetTabHeight() : kTabHeight;
  if (m_pTabs && m_pTabs->GetSafeHwnd()) m_pTabs->SetWindowPos(nullptr, 0, 0, cx, tabHeight, size);
  // Held at 0 when the panel is lower than its tabs: with cy 15 and tabs of 20 the height is 0,
  // not -5.
  for (CWnd* map : {static_cast<CWnd*>(m_pPathList), static_cast<CWnd*>(m_pOutline)})
    if (map && map->GetSafeHwnd()) map->SetWindowPos(nullptr, 0, 0, cx, std::max(cy - tabHeight, 0), size);
  if (m_pAssocList && m_pAssocList->GetSafeHwnd()) {
    m_pAssocList->SetWindowPos(nullptr, 0, 0, cx, std::max(cy - tabHeight - kGap, 0), size);
    m_pAssocList->Invalidate(TRUE);
  }
  PlaceMediaBar();
  if (bRedraw && m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CQVMapDocView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy, FALSE);
}

void CQVMapDocView::OnPaint() {
  // Constructed before the early return: its BeginPaint validates the update region, and without
  // that Windows would go on sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pSkin || !m_pAssocList || !m_pAssocList->GetSafeHwnd() || !m_pAssocList->IsWindowVisible()) return;
  CRect client;
  GetClientRect(&client);
  // The fill starts below the button rows up to the open group: group 2 gives 20 * 3 = 60 below
  // the tab height, and -1 gives the tab height itself.
  client.top = kButtonRowHeight * (m_pAssocList->GetOpenGroup() + 1) + kTabHeight;
  if (client.Width() > 0 && client.Height() > 0) dc.FillSolidRect(client, m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR));
}

void CQVMapDocView::HandleMouseWheel(UINT flags, short delta, CPoint point) {
  if (!m_pTabs) return;
  if (m_pTabs->GetCurSel() == 0) {
    if (m_pAssocList) m_pAssocList->HandleMouseWheel(flags, delta, point.x, point.y);
    return;
  }
  if (m_pPathList) m_pPathList->HandleMouseWheel(flags, delta, point.x, point.y);
  if (m_pOutline) m_pOutline->HandleMouseWheel(flags, delta, point.x, point.y);
}

BOOL CQVMapDocView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_pPanes && m_pPanes->GetResultView()->GetSafeHwnd())
    return m_pPanes->GetResultView()->OnNotify(wParam, lParam, pResult);
  return CWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CQVMapDocView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QV_WM_TABSELECTED) {
    OnTabChanged(static_cast<int>(wParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Tabs ------------------------------------------------------------------------------

void CQVMapDocView::OnTabChanged(int tab) {
  // Stays null for an index other than 0 or 1, or when the wanted child has not been made; then
  // every child that has a window is hidden.
  CWnd* shown = nullptr;
  if (tab == 0) {
    shown = m_pAssocList;
  } else if (tab == 1) {
    shown = m_strTarget == QV_TAG_PLAN ? static_cast<CWnd*>(m_pOutline) : static_cast<CWnd*>(m_pPathList);
  }
  // The list that stays is not hidden on the way: every display selects
  // the first tab again, and a hide exposes the panel and the frame to a
  // repaint.
  CWnd* const children[] = {m_pAssocList, m_pPathList, m_pOutline};
  for (CWnd* child : children)
    if (child && child != shown && child->GetSafeHwnd()) child->ShowWindow(SW_HIDE);
  if (shown && shown->GetSafeHwnd()) shown->ShowWindow(SW_SHOW);
}

void CQVMapDocView::ResetTabs() {
  if (!m_pTabs) return;
  m_pTabs->SetCurSel(0);
  m_pTabs->EnableTab(0, 0, TRUE);
  m_pTabs->EnableTab(1, 0, TRUE);
}

void CQVMapDocView::SetTabText(const CString& text, int tab, CString tip) {
  if (!m_pTabs) return;
  CString trimmed = text;
  trimmed.TrimRight();
  m_pTabs->SetTabText(trimmed, tab, tip);
  m_pTabs->SetLayoutDirty(TRUE);
  if (text.IsEmpty()) m_pTabs->SetScrollOffset(0);
}

// n counts from 1, as GetCurrentTab does, while the tab control counts from 0: SelectTab(2)
// selects index 1. Zero, which GetCurrentTab returns without a tab control, is ignored.
void CQVMapDocView::SelectTab(int n) {
  if (n <= 0 || !m_pTabs) return;
  m_pTabs->SetCurSel(n - 1);
}

int CQVMapDocView::GetCurrentTab() const { return m_pTabs ? m_pTabs->GetCurSel() + 1 : 0; }

// ---- Tab 1: the document map -----------------------------------------------------------

void CQVMapDocView::SetDocumentText(LPCWSTR target, LPCWSTR legend) {
  SetDocumentText(target ? CString(target) : CString(), legend ? CString(legend) : CString());
}

void CQVMapDocView::SetDocumentText(const CString& target, const CString& legend) {
  m_strTarget = target;
  m_strLegend = legend;
  // Replaces each occurrence, matching case. The target is left as given, since it is compared
  // with QV_TAG_PLAN to choose the map.
  m_strLegend.Replace("id=", "ID=");
}

// The target doubles as a switch: QV_TAG_PLAN asks for the outline, and other text is itself the
// path to list. OnTabChanged makes the same test to pick the child of tab 1, so the two must
// change together.
BOOL CQVMapDocView::BuildDocumentMap() {
  if (m_strTarget == QV_TAG_PLAN) return BuildOutlineMap();
  return BuildPathMap();
}

// Fills the list with up to two titled sections, path and legend, and enables tab 1 only if one
// was added. The result tells whether there was a target: a legend alone still fills the list and
// selects the tab, but returns FALSE. Without a tab control nothing is done.
BOOL CQVMapDocView::BuildPathMap() {
  if (!m_pTabs) return FALSE;
  m_pTabs->SetTabText(LoadText(kPathTab), 1, LoadText(kPathTabTip));
  m_pTabs->SetLayoutDirty(TRUE);
  m_pTabs->EnableTab(1, 0, TRUE);
  if (!m_pPathList) {
    m_pPathList = new CQVResultList(FALSE);
    m_pPathList->Create(nullptr, LoadText(kPathTab), WS_CHILD, m_rcPanel, this, kPathListId);
    if (m_pSkin) m_pPathList->SetSkin(m_pSkin);
  }
  m_pPathList->DeleteAllItems();
  m_pPathList->SetTextColor(0);
  if (!m_strTarget.IsEmpty()) {
    m_pPathList->AddItem(LoadText(kPathTab), 4, 1, -1, nullptr);
    m_pPathList->AddItem(m_strTarget, 3, 2, -1, nullptr);
    m_pTabs->EnableTab(1, 1, TRUE);
  }
  if (!m_strLegend.IsEmpty()) {
    m_pPathList->AddItem(LoadText(kLegendTitle), 4, 1, -1, nullptr);
    m_pPathList->AddItem(m_strLegend, 3, 2, -1, nullptr);
    m_pTabs->EnableTab(1, 1, TRUE);
  }
  const BOOL filled = m_pPathList->GetItemCount() > 0;
  CQVResultList* results = m_pPanes ? m_pPanes->GetResultsList() : nullptr;
  if (filled && m_pPanes && m_pPanes->GetWorld() == 1 && results && !results->IsGrouped()) {
    IQVPanesHost* host = QVGetPanesHost();
    if (host) m_pPathList->HighlightWord(host->GetSearchText());
    // The searched words of the last analysis, each closed by "/".
    CQVSearchClient* client = host ? host->GetSearchClient() : nullptr;
    const CString words = client ? client->GetStoredForm(2) : CString();
    int from = 0;
    // With "chat/noir/" the slashes at 4 and 9 give "chat" and "noir"; the next Find returns -1,
    // which is not above from, and the loop ends. Text after the last slash is not highlighted,
    // and an empty word ends the loop too.
    for (int slash = words.Find('/'); slash > from; slash = words.Find('/', from)) {
      m_pPathList->HighlightWord(words.Mid(from, slash - from));
      from = slash + 1;
    }
  }
  m_pPathList->Refresh();
  if (filled) {
    m_pTabs->SetCurSel(1);
    m_pPathList->ShowWindow(SW_SHOW);
  } else {
    m_pTabs->SetCurSel(0);
  }
  return !m_strTarget.IsEmpty();
}

// Empties the list but keeps its window for the next document.
void CQVMapDocView::ClearPathList() {
  if (m_pPathList && m_pPathList->GetItemCount() > 0) m_pPathList->DeleteAllItems();
}
