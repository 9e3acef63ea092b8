// The main frame as the host of the display, search and panes libraries:
// the application's values, the frame's request setters and titles.

#include <cstdio>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "interfaces/IQVSoundManager.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "search/CQVSearchClient.h"

// The accessors that go through the application object return null, 0 or FALSE when there is none,
// so callers must test the pointers they get. The path and result-limit getters read globals and
// do not depend on that object.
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

// Must be called before OnOpenMapDocument or OnOpenByKind, which choose their action by comparing
// the kind exactly, capitals included, with words such as ATLAS or CITATION.
void CQVMainFrame::SetPendingDocument(const CString& kind, const CString& name) {
  m_strPendingKind = kind;
  m_strPendingName = name;
}

// A null word is stored as an empty one, which OnDoHypertext refuses and for which the context
// menu drops item 32770. The coordinates are used when a new pop-up is placed; one already open
// does not move.
void CQVMainFrame::SetHypertextRequest(LPCSTR word, int x, int y) {
  m_strHypertextWord = word ? word : "";
  m_nHypertextX = x;
  m_nHypertextY = y;
}

// The two numbers are the pop-up's x and y, in that order.
void CQVMainFrame::SetPendingHypertext(const CString& reference, LONG a, LONG b) {
  SetHypertextRequest(reference, static_cast<int>(a), static_cast<int>(b));
}

CString CQVMainFrame::GetAnalysedForm2() { return m_pSrvTraduct ? m_pSrvTraduct->GetStoredForm(2) : CString(); }

// Without a search client the request is dropped, and no client is created for it.
void CQVMainFrame::SetAssociatedSource(LONG id, IQVResultSet* set) {
  if (m_pSrvTraduct) m_pSrvTraduct->SetAssociatedSource(id, set);
}

void CQVMainFrame::InitSound() {
  if (IQVSoundManager* sound = GetSoundManager()) sound->Init(GetSafeHwnd(), 0, 2);
}

// One entry point serves two titles. Text containing "popup" anywhere goes to the light viewer
// with its marker removed, so "popup|Paris" shows as "Paris". If no viewer is open that title is
// dropped and does not reach the title band.
void CQVMainFrame::SetDocumentTitle(const CString& text) {
  if (text.Find("popup") >= 0) {
    // The light viewer's title.
    CString title = text;
    title.Replace("popup|", "");
    if (m_pLightViewer && m_pLightViewer->GetSafeHwnd()) m_pLightViewer->SetCaptionText(title);
    return;
  }
  if (m_wndTitleBand.GetSafeHwnd()) m_wndTitleBand.SetTitle(text);
}

CWnd* CQVMainFrame::SetLightViewerLegend(const CString& target, const CString& legend) {
  if (!m_pLightViewer || !m_pLightViewer->GetSafeHwnd()) return nullptr;
  // Both strings are allocated here and freed right after the call, so ownership stays in this
  // method. The viewer's window is returned, or null when none is open.
  BSTR t = target.AllocSysString();
  BSTR l = legend.AllocSysString();
  m_pLightViewer->SetLegend(t, l);
  ::SysFreeString(t);
  ::SysFreeString(l);
  return m_pLightViewer;
}

void CQVMainFrame::SetPanelDocumentText(const CString& target, const CString& legend) {
  m_wndViewContainer.GetNavPanes()->GetMapDocView()->SetDocumentText(target, legend);
}

void CQVMainFrame::SetQueryText(const CString& text) { m_wndViewContainer.GetNavPanes()->SetQueryText(text); }

void CQVMainFrame::SetResultsGrouped(BOOL grouped) {
  // The results list may not exist, in which case the setting is not kept for later.
  if (CQVResultList* list = m_wndViewContainer.GetNavPanes()->GetResultsList()) list->SetGrouped(grouped);
}

void CQVMainFrame::PlayHomeMovie(const CString& file) {
  CQVHabView* view = m_wndViewContainer.GetHabView();
  // The movie has to be shown from its file before playing can start.
  view->ShowMovie(0, file);
  view->PlayMovie();
}
