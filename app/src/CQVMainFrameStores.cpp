// The main frame as the history and favourites stores' host: what an entry
// records is read from the mode bar, the title band, the panes and the
// renderer, and a replay drives the same windows back.

#include "app/CQVMainFrame.h"
#include "display/CQVHabView.h"
#include "mfc/CMenu.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "search/CQVSearchClient.h"

BOOL CQVMainFrame::HasHistoryMenu() {
  // The menu bar keeps the menu trimmed at creation: its sixth popup is
  // the history.
  const HMENU menu = m_wndMenuBar.GetSafeHwnd() ? m_wndMenuBar.GetMenuHandle() : nullptr;
  return menu && ::GetMenuItemCount(menu) > 5 && ::GetSubMenu(menu, 5) != nullptr;
}

void CQVMainFrame::GetTreeSelection(int* pSelect, int* pParent) {
  CQVSkinTree* tree = m_wndViewContainer.GetNavPanes()->GetPlanTree();
  const int select = tree ? tree->GetSelectedItem() : -1;
  if (pSelect) *pSelect = select;
  if (pParent) *pParent = tree && select > 0 ? tree->GetParentItem(select) : 0;
}

int CQVMainFrame::GetResultSelection() {
  CQVResultList* list = m_wndViewContainer.GetNavPanes()->GetResultsList();
  return list ? list->GetCurSel() : -1;
}

int CQVMainFrame::GetAssociatedTab() { return m_wndViewContainer.GetNavPanes()->GetMapDocView()->GetCurrentTab(); }

BOOL CQVMainFrame::GetRendererState(CString& strState) {
  return m_wndViewContainer.GetHabView()->GetRendererState(strState);
}

void CQVMainFrame::ShowWorldHome(int nWorld) { OnWorldCommand(static_cast<UINT>(1017 + nWorld)); }

void CQVMainFrame::RestoreExplore(int nWorld, int nSelect, int nParent) {
  m_wndModeBar.SetWorld(nWorld);
  m_wndModeBar.SetMode(1);
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  if (panes->GetWorld() != nWorld) panes->SetWorld(nWorld);
  panes->SetMode(1);
  if (CQVSkinTree* tree = panes->GetPlanTree()) tree->RestoreSelection(nSelect, nParent);
}

void CQVMainFrame::SetSearchOptions(BOOL bGrouped, int nScope) {
  SetResultsGrouped(bGrouped);
  if (nScope >= 0) m_wndModeBar.SetSearchScope(nScope);
}

void CQVMainFrame::ShowSearchResults(int nWorld, int nSelect) {
  m_wndModeBar.SetWorld(nWorld);
  m_wndModeBar.SetMode(0);
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  if (panes->GetWorld() != nWorld) panes->SetWorld(nWorld);
  panes->SetMode(0);
  CQVDocRefArray& results = m_pSrvTraduct->GetResultArray();
  if (results.GetSize() == 0) {
    panes->ClearResults();
    return;
  }
  panes->ShowResults(results);
  if (nSelect >= 0)
    if (CQVResultList* list = panes->GetResultsList()) list->SetCurSel(nSelect, FALSE);
}

void CQVMainFrame::SetNeighbourTitles(const CString& strPrevious, const CString& strNext) {
  if (m_wndHistoryBar.GetSafeHwnd()) m_wndHistoryBar.SetNeighbourTitles(strPrevious, strNext);
}
