// The main frame's commands of the reading road: search, the panes' modes,
// back and forward, the favourites and history menus, the hypertext
// look-up, and the frame's registered requests.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVFlashContainer.h"
#include "display/CQVPopupFrame.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CCmdUI.h"
#include "display/QVRendererRoles.h"
#include "navcontrols/CQVOutline.h"
#include "panes/CQVMapDocView.h"
#include "kernel/shellapi.h"
#include "mfc/CMenu.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "registry/COXRegistry.h"
#include "shell/dialogs/CQVLinkNoticeDialog.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"

namespace {
constexpr char kLostClientText[] =
    "Oooooppppssss, le m_pSrvTraduct s'est fait deleter par jenesaiski akose du qvsrv3 pas korequete!";
}  // namespace

// Returns TRUE when the command was handled here. The three range tests come before the switch, so
// an id within one of them never reaches a case below.
BOOL CQVMainFrame::OnReadingCommand(UINT id) {
  // Commands carry 16 bits, so only the low word of each message number is compared. A number of
  // zero is skipped, or it would match command 0.
  for (UINT flash : {WM_USER_ALL, WM_USER_PAYS, WM_USER_WORLD})
    if (flash && id == (flash & 0xFFFF)) {
      OnFlashCommand(id);
      return TRUE;
    }
  if (id >= CQVFavorites::kFirstCommand && id < CQVFavorites::kFirstCommand + CQVFavorites::kMaxMenuItems) {
    // The renderer's state is saved before the navigation replaces the document shown; the history
    // and back or forward branches do the same.
    SaveRendererState();
    m_favorites.OpenFavoriteAt(static_cast<int>(id - CQVFavorites::kFirstCommand));
    return TRUE;
  }
  if (id >= CQVHistory::kFirstCommand && id <= 32999) {
    SaveRendererState();
    m_history.Navigate(static_cast<int>(id - CQVHistory::kFirstCommand), TRUE);
    return TRUE;
  }
  switch (id) {
    case 1000: OnSearchCommand(); return TRUE;
    case 1007:
    case 1008:
    case 1009: OnPaneModeCommand(id); return TRUE;
    case 1010:
    case 1011:
      SaveRendererState();
      // Here the argument is a step, -1 for 1010 and 1 for 1011, passed with FALSE. The menu range
      // above passes an index counted from its first command, with TRUE.
      m_history.Navigate(id == 1010 ? -1 : 1, FALSE);
      return TRUE;
    case 1015:
    case 32750:
      // The favourite copies the entry shown: after back or forward that is
      // the entry replayed, not the one written last.
      if (!m_history.GetFile().IsEmpty()) g_strLastHistoryFile = m_history.GetFile();
      m_favorites.AddToFavorites();
      return TRUE;
    case 32752:
      if (!m_history.GetFile().IsEmpty()) g_strLastHistoryFile = m_history.GetFile();
      m_favorites.CreateDesktopShortcut();
      return TRUE;
    case 32701:
    case 32702:
    case 32703: m_wndModeBar.SetMode(static_cast<int>(id - 32701)); return TRUE;
    case 32770: OnDoHypertext(nullptr); return TRUE;
    case 32742: OpenLightTool(FALSE, ""); return TRUE;
    case 32771:
    case 32779:
    case 32780:
    case 32781:
    case 32782:
    case 32783: {
      static const char* const kPages[] = {"vorna_programmes.htm", "vorna_college.htm", "vorna_lycee.htm",
                                           "vorna_argumentation.htm", "vorna_resume.htm"};
      // The ids 32779 to 32783 index the table from 0 to 4, so 32781 opens "vorna_lycee.htm".
      // 32771 lies outside that run and has its page named directly. The document must be set
      // before OnOpenTableau is called.
      SetPendingDocument("TABLEAU", id == 32771 ? "vorna_grammaire.htm" : kPages[id - 32779]);
      OnOpenTableau(FALSE);
      return TRUE;
    }
    case 32772: OpenLightTool(TRUE, ""); return TRUE;
    case 1012:
    case 32720: CopyDocument(); return TRUE;
    case 32793:
      m_wndModeBar.SetMode(1);
      m_wndViewContainer.SlideOutLeftPanel();
      return TRUE;
    default: return FALSE;
  }
}

namespace {
// The renderer role of world 6's map legend: the panel stays closed for it.
constexpr char kLegendRole[] = "CLSID_HabLegende";
}  // namespace

// True only in world 6 with a renderer loaded in the legend role. The two handlers below use it to
// leave the right panel as it is.
BOOL CQVMainFrame::LegendRendererShown() {
  CQVHabView* view = m_wndViewContainer.GetHabView();
  return GetCurrentWorld() == 6 && view->GetRenderer() && IsRendererOfRole(kLegendRole, view->m_clsidHabilleur);
}

LRESULT CQVMainFrame::OnSetAssociatedDocument() {
  // The client must exist before the next line uses the pointer.
  EnsureSearchClient(kLostClientText);
  m_pSrvTraduct->FindAssociatedDocuments();
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  panes->ShowAssociatedDocuments(m_pSrvTraduct->GetAssocArray(), TRUE);
  m_wndViewContainer.SetSidePanelsShown(TRUE, TRUE);
  panes->GetMapDocView()->SelectTab(GetCurrentWorld() == 1 ? 2 : 1);
  // The list is handed over even when empty, but the panel is expanded only if something was found
  // and no legend is shown.
  if (m_pSrvTraduct->GetAssocArray().GetSize() > 0 && !LegendRendererShown()) m_wndViewContainer.ExpandRightPanel();
  return 1;
}

LRESULT CQVMainFrame::OnSetLoadLegend() {
  // BuildDocumentMap stands first in the condition, so the map is built even when the legend keeps
  // the panel from expanding.
  if (m_wndViewContainer.GetNavPanes()->GetMapDocView()->BuildDocumentMap() && !LegendRendererShown())
    m_wndViewContainer.ExpandRightPanel();
  return 1;
}

void CQVMainFrame::OpenLightTool(BOOL conjugation, const CString& text) {
  CQVHabLight* viewer = NewLightViewer(TRUE);
  if (!viewer) return;
  if (conjugation)
    viewer->OpenConjugation();
  else
    viewer->OpenConverter(text);
  // The member is read again instead of the local pointer, so nothing is shown if it was cleared
  // while the document was opening.
  if (m_pLightViewer) m_pLightViewer->ShowWindow(SW_SHOW);
}

void CQVMainFrame::OnFlashCommand(UINT id) {
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  CQVSkinTree* tree = panes->GetPlanTree();
  const int world = GetCurrentWorld();
  // Both helpers accept a null tree: nothing counts as expanded, and toggling does nothing.
  auto expanded = [tree](int item) { return tree && tree->IsItemExpanded(item); };
  auto toggle = [tree](int item) {
    if (tree) tree->ToggleItem(item);
  };
  if (id == (WM_USER_ALL & 0xFFFF)) {
    ClearDocumentMap();
    if (world == 3) {
      m_wndViewContainer.SlideOutLeftPanel();
      // ToggleItem would close an item that is already open, so each toggle is preceded by a test
      // of its state.
      if (!expanded(1)) toggle(1);
      if (!expanded(397)) toggle(397);
    } else {
      m_wndViewContainer.GetHabView()->ShowWorldAll(world);
    }
    return;
  }
  // "pays" opens the countries (item 1), "world" the world (item 397).
  const BOOL countries = id == (WM_USER_PAYS & 0xFFFF);
  const int open = countries ? 1 : 397, close = countries ? 397 : 1;
  m_wndViewContainer.SlideOutLeftPanel();
  // The left panel slides out in every world, but the tree is changed only in world 3. For "pays"
  // there, item 397 is closed if open, then item 1 is selected and opened.
  if (world != 3 || !tree) return;
  if (expanded(close)) toggle(close);
  tree->RestoreSelection(open, 0);
  if (!expanded(open)) toggle(open);
}

BOOL CQVMainFrame::IsHomeMovieShown() {
  CQVHabView* view = m_wndViewContainer.GetHabView();
  return view->m_pFlash && view->m_pFlash->GetSafeHwnd();
}

// Only a count of exactly 1 gives FALSE. The count starts at 0, so a renderer that leaves it
// untouched is still treated as paged.
BOOL CQVMainFrame::HasPagedRenderer() {
  IQVHabilleur* renderer = m_wndViewContainer.GetHabView()->GetRenderer();
  if (!renderer) return FALSE;
  LONG pages = 0;
  renderer->GetPageCount(10, 10, &pages);
  return pages != 1;
}

// An id with no case leaves the command's state alone, yet still returns TRUE.
BOOL CQVMainFrame::OnUpdateReadingCommand(CCmdUI* pCmdUI) {
  const int w = GetCurrentWorld();
  switch (pCmdUI->m_nID) {
    // The button's tool tip serves as the state: an empty text means there is no entry to go to,
    // and the command is disabled.
    case 1010: pCmdUI->Enable(!m_wndHistoryBar.GetBackButton().GetToolTipText().IsEmpty()); return TRUE;
    case 1011: pCmdUI->Enable(!m_wndHistoryBar.GetForwardButton().GetToolTipText().IsEmpty()); return TRUE;
    case 1013:
    case 32722: {
      CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
      CQVResultList* results = panes->GetResultsList();
      CQVResultList* path = panes->GetMapDocList();
      CQVOutline* outline = panes->GetOutline();
      // With the home movie shown, there must be a row in the results or the path list, or more
      // than two outline items, for these commands to be enabled.
      const BOOL content = !IsHomeMovieShown() || (results && results->GetItemCount() > 0) ||
                           (path && path->GetItemCount() > 0) || (outline && outline->GetItemCount() > 2);
      pCmdUI->Enable(HasPagedRenderer() && content);
      return TRUE;
    }
    case 32720: pCmdUI->Enable(!IsHomeMovieShown() && HasPagedRenderer()); return TRUE;
    case 1015:
    case 32750:
    case 32752: pCmdUI->Enable(!IsHomeMovieShown() && !IsQuizShown()); return TRUE;
    case 32760: pCmdUI->Enable(!IsQuizShown() && w != -1 && w != 6); return TRUE;
    default: return TRUE;
  }
}

void CQVMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL) {
  if (!pPopupMenu) return;
  const int w = GetCurrentWorld();
  const int mode = m_wndModeBar.GetMode();
  auto in = [w](std::initializer_list<int> worlds) { return std::find(worlds.begin(), worlds.end(), w) != worlds.end(); };
  auto set = [pPopupMenu](UINT id, BOOL enabled) {
    pPopupMenu->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  };
  set(32701, in({0, 1, 2, 4, 5, 6, 7}) && mode != 0);
  set(32702, in({0, 1, 3}) && mode != 1);
  set(32703, w == 0 && mode != 2);
  // The print and copy rules are the bar's.
  auto rule = [this](UINT id) {
    // The probe stands in for a real command target and records what Enable is given. It starts at
    // TRUE, so a rule that never calls Enable leaves the menu item available.
    struct Probe : CCmdUI {
      BOOL enabled = TRUE;
      void Enable(BOOL on) override { enabled = on; }
    } probe;
    probe.m_nID = id;
    OnUpdateReadingCommand(&probe);
    return probe.enabled;
  };
  set(32722, rule(32722));
  set(32720, rule(32720));
  // World 2 allows the favourites even while the home movie is shown.
  const BOOL favourites = !IsHomeMovieShown() || w == 2;
  set(32752, favourites);
  set(32750, favourites);
  // The favourites menu is recognised by its first item and the history menu by its position, 4.
  // Both are filled each time they open.
  if (pPopupMenu->GetMenuItemID(0) == 32750 && nIndex != 0) m_favorites.FillMenu(pPopupMenu);
  if (nIndex == 4) m_history.FillMenu(pPopupMenu);
  if (m_wndViewContainer.GetSafeHwnd()) set(32760, !IsQuizShown() && w != -1 && w != 6);
}

void CQVMainFrame::OnPaneModeCommand(UINT id) {
  const int mode = static_cast<int>(id - 1007);
  const int world = m_wndModeBar.GetWorld();
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  // World w maps to command 1017 + w, so world 3 runs 1020. With no world, -1, command 1007 runs
  // 1014 and the other two run 1016. The panes are switched first, so that the mode set below
  // applies to the right world.
  if (world != panes->GetWorld()) OnWorldCommand(id == 1007 && world == -1 ? 1014 : static_cast<UINT>(1017 + world));
  m_bDisplayReady = TRUE;
  panes->SetMode(mode);
  // When this flag is set, the choice of sliding the left panel out or letting it hide is skipped.
  // It is cleared on the way out, so it affects one command only.
  if (!m_bWorldCommandRan) {
    BOOL slide = FALSE;
    BOOL decide = TRUE;
    if (mode == 0) {
      CQVResultList* list = panes->GetResultsList();
      slide = list && list->GetItemCount() > 0;
    } else if (mode == 1) {
      // Without a world or a current mode, the panel is left as it is.
      decide = world != -1 && m_wndModeBar.GetMode() != -1;
      CQVSkinTree* tree = panes->GetPlanTree();
      slide = tree && tree->IsItemExpanded(1);
    } else {
      CQVResultList* keywords = panes->GetResultView()->GetKeywordList();
      slide = m_wndModeBar.GetMode() == 1 || (keywords && keywords->GetItemCount() > 0);
    }
    if (decide) {
      if (slide)
        m_wndViewContainer.SlideOutLeftPanel();
      else
        m_wndViewContainer.ResumeLeftPanelAutoHide();
    }
  }
  m_bWorldCommandRan = FALSE;
}

void CQVMainFrame::OpenWebLink(LONG idl) {
  COXRegistry options;
  std::vector<BYTE> preferences;
  // Byte 2 is written back below, so this key is opened for writing.
  if (options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE) &&
      options.GetBinaryValue(QV_VAL_PREFERENCES, preferences) && preferences.size() > 2 && preferences[2]) {
    CQVLinkNoticeDialog notice(CQVLinkNoticeDialog::kTemplate, &m_skin, this);
    const INT_PTR answer = notice.DoModal();
    // The tick box is saved before the answer is looked at, so it counts even if the user declines
    // the link. The whole value is written back, which preserves its other bytes.
    preferences[2] = notice.IsDontShowChecked() ? 0 : 1;
    options.SetBinaryValue(QV_VAL_PREFERENCES, preferences.data(), static_cast<DWORD>(preferences.size()));
    if (answer != 1) return;
  }
  std::string browser;
  COXRegistry product;
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) product.GetStringValue(QV_VAL_BMW_PATH, browser);
  CString address;
  // The link's number is appended directly to the stored text, so 42 adds "42" at its end.
  address.Format("%s%d", browser.c_str(), static_cast<int>(idl));
  ::ShellExecuteA(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, "open", address, nullptr, nullptr,
                  SW_SHOWNORMAL);
}

// Returns TRUE, with the result filled in, when the message was handled. Most numbers are tested
// for zero first, because a zero one would otherwise match WM_NULL.
BOOL CQVMainFrame::DispatchReading(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == kDestroyViewer) {
    // lParam carries the generation the request was made for. If the viewer or popup has since
    // been replaced, the numbers differ and the newer window survives; the message still counts as
    // handled.
    if (wParam == 0 && static_cast<UINT>(lParam) == m_nViewerGeneration) DestroyLightViewer();
    if (wParam == 1 && static_cast<UINT>(lParam) == m_nPopupGeneration) DestroyPopup();
    *result = 0;
    return TRUE;
  }
  if (message == WM_USER + 100 || (PARSE_VORNA_COMMAND_LINE_MSG && message == PARSE_VORNA_COMMAND_LINE_MSG)) {
    *result = OnCommandLineRelay();
    return TRUE;
  }
  if (WM_HYPERTEXT_WND && message == WM_HYPERTEXT_WND) {
    *result = OnHypertextWnd(wParam, reinterpret_cast<NMHDR*>(lParam));
    return TRUE;
  }
  if (WM_POPUPWITHIDL && message == WM_POPUPWITHIDL) {
    *result = OnPopupWithIdl(static_cast<LONG>(wParam), static_cast<BOOL>(lParam));
    return TRUE;
  }
  if (WM_DOHYPERTEXT && message == WM_DOHYPERTEXT) {
    // lParam points to a BSTR, so both the pointer and the string are tested. If either is null,
    // the look-up runs without a word, as it does for command 32770.
    const auto* word = reinterpret_cast<const BSTR*>(lParam);
    if (word && *word) {
      const CString text(*word);
      *result = OnDoHypertext(&text);
    } else {
      *result = OnDoHypertext(nullptr);
    }
    return TRUE;
  }
  if (WM_OPENBRANCHE && message == WM_OPENBRANCHE) {
    *result = OnOpenBranch();
    return TRUE;
  }
  if (WM_SEARCHFULL_FROMHAB && message == WM_SEARCHFULL_FROMHAB) {
    *result = OnSearchFullFromRenderer();
    return TRUE;
  }
  if (WM_OPENTABLEAU && message == WM_OPENTABLEAU) {
    *result = OnOpenTableau(static_cast<BOOL>(wParam));
    return TRUE;
  }
  if (WM_OPENCONVERTER && message == WM_OPENCONVERTER) {
    // The message carries no text of its own; the converter gets the pending name held by the
    // frame.
    OpenLightTool(FALSE, m_strPendingName);
    *result = 0;
    return TRUE;
  }
  if (WM_SETASSOCIATEDDOCUMENT && message == WM_SETASSOCIATEDDOCUMENT) {
    *result = OnSetAssociatedDocument();
    return TRUE;
  }
  if (WM_SETLOADLEGEND && message == WM_SETLOADLEGEND) {
    *result = OnSetLoadLegend();
    return TRUE;
  }
  if (WM_CANCOLLECTITEM && message == WM_CANCOLLECTITEM) {
    *result = OnCanCollectItem();
    return TRUE;
  }
  if (WM_COLLECTITEM && message == WM_COLLECTITEM) {
    *result = OnCollectItem();
    return TRUE;
  }
  if (WM_USER_CHANGETITLE && message == WM_USER_CHANGETITLE) {
    // A null lParam clears the title.
    m_wndTitleBand.SetTitle(lParam ? CString(reinterpret_cast<LPCSTR>(lParam)) : CString());
    *result = 0;
    return TRUE;
  }
  return FALSE;
}
