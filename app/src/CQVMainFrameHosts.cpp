// The main frame as the host of the display, search and panes libraries:
// the application's values, the frame's request setters and titles.

#include <cstdio>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabView.h"
#include "interfaces/IQVSoundManager.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "search/CQVSearchClient.h"

IQVContentServer* CQVMainFrame::GetContentServer() { return g_pQVApp ? g_pQVApp->GetContentServer() : nullptr; }
IQVSoundManager* CQVMainFrame::GetSoundManager() { return g_pQVApp ? g_pQVApp->GetSoundManager() : nullptr; }
LONG CQVMainFrame::GetTypeId(int index) { return g_pQVApp ? g_pQVApp->GetTypeId(index) : 0; }
BOOL CQVMainFrame::IsDebug() { return g_pQVApp ? g_pQVApp->IsDebug() : FALSE; }
void CQVMainFrame::SetStatusCode(UINT code) {
  if (g_pQVApp) g_pQVApp->SetStatusCode(code);
}
CString CQVMainFrame::GetDataPath() { return g_strDataPath; }
CString CQVMainFrame::GetGuiPath() { return g_strGuiPath; }
CString CQVMainFrame::GetBinPath() { return g_strBinPath; }
CString CQVMainFrame::GetRDataPath() { return g_strRDataPath; }
int CQVMainFrame::GetMaxResults() { return g_nMaxRes; }

void CQVMainFrame::SetStatusText(const CString& text) {
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(0, text, text);
}

void CQVMainFrame::SetPendingDocument(const CString& kind, const CString& name) {
  m_strPendingKind = kind;
  m_strPendingName = name;
}

void CQVMainFrame::SetHypertextRequest(LPCSTR word, int x, int y) {
  m_strHypertextWord = word ? word : "";
  m_nHypertextX = x;
  m_nHypertextY = y;
}

void CQVMainFrame::SetPendingHypertext(const CString& reference, LONG a, LONG b) {
  SetHypertextRequest(reference, static_cast<int>(a), static_cast<int>(b));
}

CString CQVMainFrame::GetAnalysedForm2() { return m_pSrvTraduct ? m_pSrvTraduct->GetStoredForm(2) : CString(); }

void CQVMainFrame::SetAssociatedSource(LONG id, IQVResultSet* set) {
  if (m_pSrvTraduct) m_pSrvTraduct->SetAssociatedSource(id, set);
}

BOOL CQVMainFrame::GetDef(LONG, LONG, BOOL) {
  // Definitions open in the hypertext pop-up, which comes with the frame's
  // requests: none is asked yet.
  return FALSE;
}

void CQVMainFrame::InitSound() {
  if (IQVSoundManager* sound = GetSoundManager()) sound->Init(GetSafeHwnd(), 0, 2);
}

void CQVMainFrame::SetDocumentTitle(const CString& text) {
  if (text.Find("popup") >= 0) return;  // the light viewer's title: no light viewer yet
  if (m_wndTitleBand.GetSafeHwnd()) m_wndTitleBand.SetTitle(text);
}

CWnd* CQVMainFrame::SetLightViewerLegend(const CString&, const CString&) { return nullptr; }

void CQVMainFrame::SetPanelDocumentText(const CString& target, const CString& legend) {
  m_wndViewContainer.GetNavPanes()->GetMapDocView()->SetDocumentText(target, legend);
}

CString CQVMainFrame::CorrectSpelling(const CString& query, const CString&) {
  // The corrections are offered with the frame's search requests; until
  // then none is chosen.
  CString lower = query;
  lower.MakeLower();
  return lower;
}

void CQVMainFrame::SetQueryText(const CString& text) { m_wndViewContainer.GetNavPanes()->SetQueryText(text); }

void CQVMainFrame::SetResultsGrouped(BOOL grouped) {
  if (CQVResultList* list = m_wndViewContainer.GetNavPanes()->GetResultsList()) list->SetGrouped(grouped);
}

void CQVMainFrame::PlayHomeMovie(const CString& file) {
  CQVHabView* view = m_wndViewContainer.GetHabView();
  view->ShowMovie(0, file);
  view->PlayMovie();
}
