// The main frame's search and command-line requests: the command line at
// start-up and from a second start, the search command, the spelling
// corrections the search client asks for, and the searches and branches
// renderers ask for.

#include <cstdlib>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabView.h"
#include "display/CQVListDialog.h"
#include "kernel/winbase.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "search/CQVSearchClient.h"
#include "search/QVSpellSuggestions.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

namespace {
// The spelling lexicon of each world (world 3 has none).
const char* const kLexicons[8] = {"article", "media", "atlas", "", "chrono", "citation", "cartes", "url"};

constexpr char kLostClient[] =
    "Oooooppppssss, le m_pSrvTraduct s'est fait deleter par jenesaiski akose du qvsrv3 pas korequete!";
constexpr char kLostClientShow[] = "Oooooppppssss, le m_pSrvTraduct s'est fait delet\xE9 par jenesaiski !";

// A world number handed over from outside: -1..7, anything else world 0.
int CheckedWorld(int world) { return world >= -1 && world <= 7 ? world : 0; }
}  // namespace

void CQVMainFrame::ParseCommandLine(const CString& commandLine) { RunCommandLine(commandLine); }

int CQVMainFrame::RunCommandLine(const CString& text) {
  if (GetSafeHwnd()) {
    ::SetForegroundWindow(m_hWnd);
    SetFocus();
    BringWindowToTop();
    SetActiveWindow();
  }
  if (text.IsEmpty()) {
    m_wndModeBar.SetMode(0);
    OnWorldCommand(1017);
    return 0;
  }
  if (text.Left(2) == "-f") {
    // OpenFavorite refuses anything but a bare file name of the folder.
    m_favorites.OpenFavorite(text.Mid(2));
    return 1;
  }
  const int bar = text.Find('|');
  if (bar < 0) {
    SearchAndShow(text, 0);
    return 1;
  }
  int world = std::atoi(text.Mid(bar + 1));
  if (text.GetLength() > 2 && world == -1) world = 0;
  SearchAndShow(text.Left(bar), CheckedWorld(world));
  return 1;
}

LRESULT CQVMainFrame::OnCommandLineRelay() {
  if (IsIconic()) ShowWindow(SW_SHOWNORMAL);
  ::SetForegroundWindow(m_hWnd);
  BringWindowToTop();
  // The value is only read (a reader without the right to write the key
  // still gets the hand-over), and the waiting start is told it was read.
  // No pause follows: a start made during one found no window answering
  // the instance query in time and ran a second viewer.
  CString line;
  QVReadHandedOverCommandLine(line);
  RunCommandLine(line);
  return 0;
}

void CQVMainFrame::EnsureSearchClient(LPCSTR debugText) {
  if (m_pSrvTraduct) return;
  DebugMessage(debugText);
  m_pSrvTraduct = new CQVSearchClient;
}

void CQVMainFrame::SearchAndShow(const CString& query, int world) {
  m_wndModeBar.SetMode(world == 6 ? 2 : 0);
  m_wndModeBar.SetSearchText(query);
  OnWorldCommand(static_cast<UINT>(1017 + world));
  EnsureSearchClient(kLostClientShow);
  m_pSrvTraduct->Search(query, 0, world);
  SetStatusText("");
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  if (world == 6)
    panes->ShowKeywordResults(m_pSrvTraduct->GetKeywordArray());
  else
    panes->ShowResults(m_pSrvTraduct->GetResultArray());
  m_wndViewContainer.SlideOutLeftPanel();
}

void CQVMainFrame::OnSearchCommand() {
  int world = m_wndModeBar.GetMode() == 2 ? 6 : GetCurrentWorld();
  if (world == 1) SetDocumentTitle("");
  const CString query = GetSearchText();
  EnsureSearchClient(kLostClient);
  if (world == -1) {
    world = 0;
    OnWorldCommand(0);
  }
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  if (world == 6)
    m_pSrvTraduct->SearchKeyword(query);
  else
    m_pSrvTraduct->Search(query, m_wndModeBar.GetSearchScope(), world);
  SetStatusText("");
  if (world == 6)
    panes->ShowKeywordResults(m_pSrvTraduct->GetKeywordArray());
  else
    panes->ShowResults(m_pSrvTraduct->GetResultArray());
  m_wndViewContainer.SlideOutLeftPanel();
  panes->GetResultView()->SetFocus();
}

CString CQVMainFrame::CorrectSpelling(const CString& query, const CString& misspelled) {
  CString corrected = query;
  corrected.MakeLower();
  int world = GetCurrentWorld();
  if (world < 0 || world > 7) world = 0;
  const CString lexicon = g_strDataPath + kLexicons[world] + ".clx";
  CRect bar;
  m_wndModeBar.GetWindowRect(&bar);
  int from = 0;
  for (int slash = misspelled.Find('/'); slash >= 0; slash = misspelled.Find('/', from)) {
    const CString word = misspelled.Mid(from, slash - from);
    from = slash + 1;
    m_wndModeBar.SelectInSearchText(word);
    CString masked = word;
    CQVSearchClient::MaskSeparators(masked);
    CStringArray suggestions;
    GetSpellSuggestions(lexicon, masked, &suggestions);
    CQVSearchClient::UnmaskSeparators(suggestions);
    if (suggestions.GetSize() == 0 || suggestions[0].IsEmpty() || suggestions[0] == word) continue;
    CQVListDialog dialog(&m_skin, this);
    dialog.SetPosition(CPoint(bar.left + 5, bar.top + 40));
    CString items = word;
    for (int i = 0; i < suggestions.GetSize(); ++i) items += "|" + suggestions[i];
    dialog.SetItems(items);
    if (dialog.DoModal() != IDOK) break;
    const int chosen = dialog.GetSelection();
    if (chosen >= 1 && chosen <= suggestions.GetSize()) corrected.Replace(word, suggestions[chosen - 1]);
  }
  m_wndModeBar.SetSearchText(corrected);
  m_wndModeBar.SetFocus();
  return corrected;
}

LRESULT CQVMainFrame::OnSearchFullFromRenderer() {
  CWaitCursor wait;
  m_wndViewContainer.SlideOutLeftPanel();
  m_wndModeBar.SetSearchText(m_strFullSearchText);
  m_wndModeBar.SetSearchScope(2);
  m_wndModeBar.SetMode(0);
  m_wndViewContainer.GetNavPanes()->SetMode(0);
  OnSearchCommand();
  return 0;
}

LRESULT CQVMainFrame::OnOpenBranch() {
  CWaitCursor wait;
  m_wndModeBar.SetMode(1);
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  CQVResultView* results = panes->GetResultView();
  if (!results->GetPlanTree()) panes->LoadPlanTree();
  if (results->GetPlanTree() && results->GetPlanTree()->GetItemCount() == 0) {
    results->DestroyPlanTree();
    results->HideResultList();
    results->HideKeywordList();
    results->LoadPlanTree();
  }
  m_wndViewContainer.SlideOutLeftPanel();
  CQVSkinTree* tree = results->GetPlanTree();
  if (!tree) return 0;
  const int item = tree->FindItemByKey(m_strBranchKey, TRUE);
  if (item > 0 && !tree->IsItemExpanded(item) && tree->GetItemCount() > 0) tree->ToggleItem(item);
  return 0;
}
