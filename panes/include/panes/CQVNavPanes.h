#pragma once
// CQVNavPanes: the controller of the two navigation panels, the results
// panel (CQVResultView: plan tree, grouped results, keyword list) and the
// associated-documents panel (CQVMapDocView: associated documents, path
// list, outline). It keeps the pane mode and the current world, owns the
// records behind the plan tree's loaded branches and opened leaves, and is
// the only way the view container and the main frame reach the panels.
//
// The panels reach the application and the main frame through the search
// host (IQVSearchHost) and the panes host (IQVPanesHost).

#include "docref/QVDocRefArray.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVResultView.h"

class CQVOutline;

class CQVNavPanes {
 public:
  // Pane modes.
  static constexpr int kModeResults = 0;
  static constexpr int kModeTree = 1;
  static constexpr int kModeKeywords = 2;
  static constexpr UINT kResultViewId = 112;
  static constexpr UINT kMapDocViewId = 113;

  CQVNavPanes();
  virtual ~CQVNavPanes();
  CQVNavPanes(const CQVNavPanes&) = delete;
  CQVNavPanes& operator=(const CQVNavPanes&) = delete;

  // Creates "ResultView" in resultParent and "MapDocView" in mapParent (a
  // null parent skips its panel). FALSE when a creation fails.
  BOOL CreatePanels(CWnd* resultParent, CWnd* mapParent);
  void SetSkin(CQVSkin* pSkin);

  // FALSE, and nothing done, for the mode already set.
  BOOL SetMode(int mode);
  void SetWorld(int world);
  int GetMode() const { return m_nMode; }
  int GetWorld() const { return m_nWorld; }
  void SetQueryText(const CString& text) { m_pResultView.SetQueryText(text); }
  void SetLastNode(int node) { m_nLastNode = node; }
  int GetLastNode() const { return m_nLastNode; }
  // The records behind the plan tree's nodes (owned).
  CQVDocRefArray& GetRefs() { return m_refs; }
  void DeleteRefs();

  // ---- The results panel ----
  void ShowResults(CQVDocRefArray& records) { m_pResultView.ShowResults(records); }
  void ShowKeywordResults(CQVDocRefArray& records) { m_pResultView.ShowKeywordResults(records); }
  void LoadPlanTree() { m_pResultView.LoadPlanTree(); }
  void ClearResults() { m_pResultView.ClearResults(); }
  void ShowTree(BOOL bShow) { m_pResultView.ShowTree(bShow); }
  void ShowResultsList() { m_pResultView.ShowResultsList(); }
  void HideResultList() { m_pResultView.HideResultList(); }
  void ShowKeywordList() { m_pResultView.ShowKeywordList(); }
  void HideKeywordList() { m_pResultView.HideKeywordList(); }
  int GetSelection(void** data) { return m_pResultView.GetSelection(data); }
  CQVSkinTree* GetPlanTree() const { return m_pResultView.GetPlanTree(); }
  CQVResultView* GetResultView() { return &m_pResultView; }
  CQVResultList* GetResultsList() const { return m_pResultView.GetResultsList(); }

  // ---- The associated-documents panel ----
  CQVMapDocView* GetMapDocView() { return &m_pMapDocView; }
  void ClearPathList() { m_pMapDocView.ClearPathList(); }
  void ClearOutline() { m_pMapDocView.ClearOutline(); }
  void ClearAssociatedDocuments() { m_pMapDocView.ClearAssociatedDocuments(); }
  void ShowAssociatedDocuments(CQVDocRefArray& records, BOOL bDisplay) {
    m_pMapDocView.ShowAssociatedDocuments(records, bDisplay);
  }
  void ResetTabs() { m_pMapDocView.ResetTabs(); }
  void SetTabText(const CString& text, int tab, CString tip) { m_pMapDocView.SetTabText(text, tab, tip); }
  // n counted from 1.
  void SelectDocumentTab(int n) { m_pMapDocView.SelectTab(n); }
  CQVResultList* GetAssocList() const { return m_pMapDocView.GetAssocList(); }
  // The path list (null until the first path hand-over).
  CQVResultList* GetMapDocList() const { return m_pMapDocView.GetPathList(); }
  CQVOutline* GetOutline() const { return m_pMapDocView.GetOutline(); }

 private:
  // Invalidates and updates both panels' windows.
  void RedrawPanels();

  CQVResultView m_pResultView;
  CQVMapDocView m_pMapDocView;
  int m_nMode = kModeResults;
  int m_nWorld = 0;
  int m_nLastNode = 1;
  CQVDocRefArray m_refs;
};
