// CQVNavPanes: the panels' creation, the pane mode and the world.
#include "panes/CQVNavPanes.h"

#include "QVPaneText.h"
#include "navcontrols/QVResultRecords.h"

namespace {

constexpr UINT kPlanTabText = 61406;
constexpr UINT kPathTabText = 61407;
constexpr UINT kPlanTabTip = 62008;
constexpr UINT kPathTabTip = 62009;
constexpr int kWorldCount = 8;

// The panels' class: global, saving the bits under it, its own DC, double
// clicks (0x4828).
LPCSTR PanelClass() {
  return AfxRegisterWndClass(CS_GLOBALCLASS | CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                             nullptr, nullptr);
}

}  // namespace

using qv::panes::LoadText;

CQVNavPanes::CQVNavPanes() : m_pResultView(this), m_pMapDocView(this) {}

CQVNavPanes::~CQVNavPanes() {
  // The panels' windows go first: the tree's items point at the records.
  if (m_pResultView.GetSafeHwnd()) m_pResultView.DestroyWindow();
  if (m_pMapDocView.GetSafeHwnd()) m_pMapDocView.DestroyWindow();
  // The tree goes before the records, because its items must not outlive what they point at.
  m_pResultView.DestroyPlanTree();
  DeleteRefs();
}

void CQVNavPanes::DeleteRefs() { QVDeleteRecords(m_refs); }

// A null parent skips its panel and still counts as success. The panels start with no size. If the
// second cannot be created, the first remains until the destructor.
BOOL CQVNavPanes::CreatePanels(CWnd* resultParent, CWnd* mapParent) {
  const CRect empty(0, 0, 0, 0);
  if (resultParent && !m_pResultView.Create(PanelClass(), "ResultView", WS_CHILD | WS_VISIBLE, empty, resultParent,
                                            kResultViewId))
    return FALSE;
  if (mapParent &&
      !m_pMapDocView.Create(PanelClass(), "MapDocView", WS_CHILD | WS_VISIBLE, empty, mapParent, kMapDocViewId))
    return FALSE;
  return TRUE;
}

void CQVNavPanes::SetSkin(CQVSkin* pSkin) {
  m_pResultView.SetSkin(pSkin);
  m_pMapDocView.SetSkin(pSkin);
}

BOOL CQVNavPanes::SetMode(int mode) {
  // FALSE also reports that the mode was already set, not only a value out of range.
  if (mode == m_nMode || mode < kModeResults || mode > kModeKeywords) return FALSE;
  m_nMode = mode;
  ResetTabs();
  switch (mode) {
    case kModeResults:
      // Only world 0 gets the plan caption here. In another world tab 1 stays as ResetTabs left
      // it.
      if (m_nWorld == 0) SetTabText(LoadText(kPlanTabText), 1, CString());
      ShowTree(FALSE);
      HideKeywordList();
      ShowResultsList();
      break;
    case kModeTree:
      if (m_nWorld == 0) SetTabText(LoadText(kPlanTabText), 1, CString());
      HideResultList();
      HideKeywordList();
      LoadPlanTree();
      break;
    // The range check above leaves only kModeKeywords for this branch.
    default:
      SetTabText(CString(), 1, CString());
      ShowTree(FALSE);
      ShowKeywordList();
      HideResultList();
      break;
  }
  RedrawPanels();
  return TRUE;
}

// Choosing the present world again still empties the lists and resets the tabs, but keeps the
// results and the tree. A world outside 0 to 7 changes nothing.
void CQVNavPanes::SetWorld(int world) {
  if (world < 0 || world >= kWorldCount) return;
  ClearPathList();
  ClearOutline();
  ClearAssociatedDocuments();
  ResetTabs();
  if (world != m_nWorld) {
    m_pResultView.ClearResults();
    m_nWorld = world;
    m_pResultView.LoadWorldTree(world);
    // The records are freed only in tree mode, and only after the results are cleared and the new
    // world's tree is loaded.
    if (m_nMode == kModeTree) DeleteRefs();
  }
  if (world == 0) {
    SetTabText(LoadText(kPlanTabText), 1, LoadText(kPlanTabTip));
  } else if (world == 1) {
    SetTabText(LoadText(kPathTabText), 1, LoadText(kPathTabTip));
  } else {
    // Worlds 2 to 7 have no caption for tab 1.
    SetTabText(CString(), 1, CString());
  }
  RedrawPanels();
}

void CQVNavPanes::RedrawPanels() {
  // The views are of different types, so the casts give the list one common type. A panel without
  // a window is passed over.
  for (CWnd* panel : {static_cast<CWnd*>(&m_pResultView), static_cast<CWnd*>(&m_pMapDocView)}) {
    if (!panel->GetSafeHwnd()) continue;
    panel->Invalidate(TRUE);
    panel->UpdateWindow();
  }
}
