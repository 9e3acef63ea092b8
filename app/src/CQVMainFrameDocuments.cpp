// The main frame's document requests: the lists, the plan tree, the light
// viewer, the central view and the hypertext pop-up ask it to show a
// document; it picks the title, clears or fills the document map, displays
// and records the visit in the history.

#include <vector>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVPopupFrame.h"
#include "display/CQVRendererPopup.h"
#include "docref/QVDocRef.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVItemDescription.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVOutlineItem.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"

namespace {
constexpr UINT kTreeId = 145;
constexpr UINT kResultsId = 146;
constexpr UINT kAssociatedId = 147;
constexpr UINT kKeywordsId = 148;
constexpr UINT kViewerId = 3000;
constexpr UINT kOutlineId = 3004;
constexpr UINT kPopupListId = 3009;
constexpr UINT kPopupId = 3011;
// Type table indexes of the atlas, current-affairs atlas and chronology.
constexpr int kAtlasType = 28;
constexpr int kNewsAtlasType = 63;
constexpr int kChronoType = 29;

// The literal is split after the last \xE9 because the c that follows is a hexadecimal digit and
// would be read as part of the escape.
constexpr char kTooFastTree[] = "Cliquez Trop vite dans l'arbre c\xE9 pas gentil. M\xE9" "chant .";
constexpr char kTooFastLight[] = "Clikez trop vite c\xE9 pas poli !";
constexpr char kTooFastHistory[] =
    "RRhaaaaaa ! Pourkoi tu clickques si vite sur l'historique\nAttends que le document soit affich\xE9 !";
constexpr char kNotInWorld[] =
    "L'article s\xE9lectionn\xE9 ne contient pas de document(s) correspondant au monde courant.\n"
    "La Version suivante du moteur fera le filtre.";
constexpr char kLostClient[] =
    "Oooooppppssss, le m_pSrvTraduct s'est fait deleter par jenesaiski akose du qvsrv3 pas korequete!";

// The selection carried behind a list's notification header.
int ListSelection(const NMHDR* header) { return reinterpret_cast<const QV_RESULTLIST_NOTIFY*>(header)->nSelection; }
}  // namespace

void CQVMainFrame::DebugMessage(LPCSTR text) {
  if (IsDebug()) AfxMessageBox(text, MB_OK);
}

// The registry is read again on each call, so a changed preference counts at once. A missing key,
// a missing value or an index outside the stored bytes gives 0, which OnDoHypertext takes as
// switched off.
BYTE CQVMainFrame::PreferenceByte(int index) {
  COXRegistry key;
  std::vector<BYTE> bytes;
  if (!key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ) || !key.GetBinaryValue(QV_VAL_PREFERENCES, bytes))
    return 0;
  return index >= 0 && static_cast<size_t>(index) < bytes.size() ? bytes[static_cast<size_t>(index)] : 0;
}

// ---- Common steps ----

void CQVMainFrame::ClearDocumentMap() {
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  // The emptied panel is painted with the next paint, not list by list and
  // tab by tab at once: the document shown next mostly fills it again
  // before that (its renderer hands over its associated documents).
  CQVMapDocView* map = panes->GetMapDocView();
  // Only a visible panel has its redraw suspended: turning WM_SETREDRAW back on sets WS_VISIBLE,
  // which would make a hidden panel appear.
  const BOOL shown = map->GetSafeHwnd() && (map->GetStyle() & WS_VISIBLE);
  if (shown) map->SetRedraw(FALSE);
  panes->ClearPathList();
  panes->ClearAssociatedDocuments();
  panes->ClearOutline();
  if (shown) {
    map->SetRedraw(TRUE);
    // Turning redraw on does not repaint what was suppressed, so the panel and its child windows
    // are invalidated explicitly.
    map->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void CQVMainFrame::InheritLightCapabilities() {
  // The light viewer that is closed hands nothing over.
  m_wndViewContainer.GetHabView()->InheritCapabilities(FALSE, FALSE);
}

void CQVMainFrame::SaveRendererState() { m_history.SaveRendererState(); }

void CQVMainFrame::SetTitleFromString(UINT id) {
  CString text;
  text.LoadString(id);
  m_wndTitleBand.SetText(text);
}

// Title strings follow one another by world from 61301, so world 2 gives 61303. Without a search
// client the world stays 0 and the first title is used.
void CQVMainFrame::SetTitleForType(LONG typeId) {
  int world = 0;
  if (m_pSrvTraduct) m_pSrvTraduct->GetWorldOfType(typeId, &world);
  SetTitleFromString(static_cast<UINT>(61301 + world));
}

// The visit is recorded only if the display returns 0 and the code is not -1. Otherwise the
// command of the current world is run, 1019 for world 2 for example. The caller gets the display's
// own result in both cases.
int CQVMainFrame::ShowAndRecord(const CQVDocRef& ref, int select, int mode, int code) {
  const int result = m_wndViewContainer.GetHabView()->DisplayElement(ref, "", "");
  if (result == 0 && code != -1)
    m_history.AddEntry(ref, select, mode);
  else
    OnWorldCommand(static_cast<UINT>(1017 + GetCurrentWorld()));
  return result;
}

void CQVMainFrame::AddHistoryEntry(const CQVDocRef& entry) { m_history.AddEntry(entry, -1, 0); }

// The member is cleared before the window is destroyed, so frame code reached during the teardown
// already finds no viewer. Calling this without a viewer does nothing.
void CQVMainFrame::DestroyLightViewer() {
  CQVHabLight* viewer = m_pLightViewer;
  m_pLightViewer = nullptr;
  if (!viewer) return;
  if (viewer->GetSafeHwnd()) viewer->DestroyWindow();
  delete viewer;
}

void CQVMainFrame::DestroyPopup() {
  CQVPopupFrame* popup = m_pPopupFrame;
  m_pPopupFrame = nullptr;
  if (!popup) return;
  if (popup->GetSafeHwnd()) popup->DestroyWindow();
  delete popup;
}

// Replaces the current viewer, so at most one exists. Passing FALSE for ready makes
// ShowInLightViewer and OnPopupWithIdl refuse requests until a notification sets m_bLightReady
// again. The generation changes with each viewer and travels with the posted kDestroyViewer, which
// tells a late request from one meant for the new viewer.
CQVHabLight* CQVMainFrame::NewLightViewer(BOOL ready) {
  DestroyLightViewer();
  m_pLightViewer = new CQVHabLight;
  ++m_nViewerGeneration;
  m_bLightReady = ready;
  if (!m_pLightViewer->Create(this, &m_skin)) {
    DestroyLightViewer();
    // No viewer is left to report that it is ready, so the flag is raised here; otherwise later
    // requests would be refused.
    m_bLightReady = TRUE;
    return nullptr;
  }
  m_pLightViewer->SetBrowserObject(m_pIBrowser);
  CQVHabView* view = m_wndViewContainer.GetHabView();
  m_pLightViewer->InheritCapabilities(view->m_bSoundGiven, view->m_bExclusiveSound);
  return m_pLightViewer;
}

// ---- Notifications ----

BOOL CQVMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return CFrameWnd::OnNotify(wParam, lParam, pResult);
  const UINT id = static_cast<UINT>(wParam);
  // The identifier is compared only when it is nonzero, so a control id of 0 cannot match an unset
  // value.
  if (WM_NORESOURCES && id == WM_NORESOURCES) {
    AfxMessageBox(62110, MB_OK);
    const int code = static_cast<int>(header->code);
    // Code 2 runs command 1014, and code 1 only lets the light viewer accept requests again. Any
    // other code returns to the current world's command, such as 1017 for world 0, and reports the
    // ready status.
    if (code == 2) {
      OnWorldCommand(1014);
    } else if (code == 1) {
      m_bLightReady = TRUE;
    } else {
      OnWorldCommand(static_cast<UINT>(1017 + GetCurrentWorld()));
      SetStatusCode(V2_ISREADY);
    }
    return TRUE;
  }
  switch (id) {
    case kResultsId:
    case kKeywordsId:
    case kAssociatedId:
    case kTreeId:
      OnListNotify(id, header);
      break;
    case kOutlineId: {
      // For the outline, the header's code field carries an item index instead of a notification
      // code, so it is checked against the item count before use.
      const int item = static_cast<int>(header->code);
      CQVOutline* outline = m_wndViewContainer.GetNavPanes()->GetOutline();
      if (outline && item >= 0 && item < outline->GetItemCount())
        m_wndViewContainer.GetHabView()->SendRendererText(outline->GetItem(item)->GetAnchor());
      break;
    }
    case kPopupListId:
      if (!m_pPopupFrame || !m_pPopupFrame->GetContent()) return FALSE;
      // Here too the code field is an index, this time of the reference to show in the pop-up.
      m_pPopupFrame->GetContent()->ShowReference(static_cast<int>(header->code));
      return TRUE;
    case kViewerId:
      if (OnViewerNotify(header)) return TRUE;
      break;
    default:
      return CFrameWnd::OnNotify(wParam, lParam, pResult);
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

// TRUE ends the handling in OnNotify. The two ready codes, -10 and -12, return FALSE so that the
// notification still goes on to CWnd::OnNotify after the flag is raised.
BOOL CQVMainFrame::OnViewerNotify(NMHDR* header) {
  switch (static_cast<int>(header->code)) {
    case -1:
      // The viewer is still inside its own handler: it ends from a posted
      // message, and only if it is still the one shown by then.
      PostMessage(kDestroyViewer, 0, m_nViewerGeneration);
      return TRUE;
    case -10: m_bLightReady = TRUE; return FALSE;
    // This lifts the refusal that the tree branch of OnListNotify and DisplayFromHistory set up
    // when they start a display.
    case -12: m_bDisplayReady = TRUE; return FALSE;
    case 1: {
      if (!m_pLightViewer) return TRUE;
      // Code 1 moves the viewer's document into the central view. The state is saved first, while
      // the renderer being left is still displayed, and the reference is copied so that it does
      // not depend on the viewer, whose end is posted below.
      SaveRendererState();
      const CQVDocRef ref = m_pLightViewer->GetDocRef();
      PostMessage(kDestroyViewer, 0, m_nViewerGeneration);
      SetTitleForType(ref.m_nBase);
      m_wndViewContainer.GetHabView()->InheritCapabilities(FALSE, FALSE);
      ClearDocumentMap();
      ShowAndRecord(ref, 1, 0, 0);
      return TRUE;
    }
    default: return FALSE;
  }
}

// Handles the tree and the three lists. A code of -1 skips saving the state of the document being
// left, and also keeps the new one out of the history. The tree, associated and keyword branches
// return early, so only the search results reach the SetFocus at the end.
BOOL CQVMainFrame::OnListNotify(UINT id, NMHDR* header) {
  const int code = static_cast<int>(header->code);
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  CQVHabView* view = m_wndViewContainer.GetHabView();
  EnsureSearchClient(kLostClient);
  CQVSearchClient* client = m_pSrvTraduct;
  // The lambda reads the client's associated array when it is called, so each branch must fill
  // that array first.
  auto showAssociated = [&](BOOL display) {
    panes->ShowAssociatedDocuments(client->GetAssocArray(), display);
    m_wndViewContainer.SetSidePanelsShown(TRUE, TRUE);
  };
  if (id == kTreeId) {
    if (!m_bDisplayReady) {
      DebugMessage(kTooFastTree);
      return TRUE;
    }
    void* data = nullptr;
    const int select = panes->GetSelection(&data);
    if (!data) return TRUE;
    auto* node = static_cast<CQVDocRef*>(data);
    node->SetLabelFromTitle();
    if (code != -1) SaveRendererState();
    // The node belongs to the tree, so the title, the display and the history work from a copy
    // taken before the panels are cleared.
    const CQVDocRef ref = *node;
    SetTitleForType(ref.m_nBase);
    InheritLightCapabilities();
    ClearDocumentMap();
    // Lowered before the display starts: a ready notification arriving during it would otherwise
    // be overwritten, and the following clicks refused.
    m_bDisplayReady = FALSE;
    ShowAndRecord(ref, select, 1, code);
    return TRUE;
  }
  const int index = ListSelection(header);
  CQVDocRef ref;
  if (id == kAssociatedId) {
    if (!client->GetAssociatedDocument(index, &ref)) return TRUE;
    // An article id of 0 marks a web link, opened by its m_nIDL. Other documents go to the light
    // viewer, so the central view keeps its document and no state is saved.
    if (ref.m_nIdArticle == 0)
      OpenWebLink(ref.m_nIDL);
    else
      ShowInLightViewer(ref);
    return TRUE;
  }
  if (code != -1) SaveRendererState();
  if (id == kKeywordsId) {
    if (!client->GetKeywordResult(index, &ref)) return TRUE;
    // The source must be set before the search, and the search must run before
    // FindAssociatedOfWorld. What is displayed and recorded is the associated document found for
    // world 6, not the keyword's own record, though the history keeps the keyword's row index.
    client->SetAssociatedSource(ref.m_nIDL, nullptr);
    client->FindAssociatedDocuments();
    showAssociated(TRUE);
    CQVDocRef found;
    if (client->FindAssociatedOfWorld(6, &found)) {
      SetTitleFromString(static_cast<UINT>(61301 + GetCurrentWorld()));
      ShowAndRecord(found, index, 0, code);
    } else {
      DebugMessage(kNotInWorld);
    }
    return TRUE;
  }
  // The search-results list.
  const int world = m_wndModeBar.GetMode() == 2 ? 6 : GetCurrentWorld();
  if (client->GetResult(index, &ref)) {
    switch (world) {
      case -1:
      case 0: {
        ClearDocumentMap();
        SetTitleFromString(61301);
        // The view receives the whole result array with the index, so this branch cannot use
        // ShowAndRecord and repeats its history rule.
        const int result = view->DisplayElementAt(client->GetResultArray(), index, "", "");
        if (result == 0 && code != -1)
          m_history.AddEntry(ref, index, 0);
        else
          OnWorldCommand(static_cast<UINT>(1017 + GetCurrentWorld()));
        break;
      }
      case 1: {
        ClearDocumentMap();
        SetTitleFromString(61302);
        CQVResultList* list = panes->GetResultsList();
        if (!list || !list->IsGrouped()) {
          // Only the local reference is changed, but the history receives it as well, since
          // ShowAndRecord records the same object it displays.
          ref.m_nIDL = ref.m_nIdArticle;
          ShowAndRecord(ref, index, 0, code);
        } else {
          // A grouped row shows a list of its associated documents instead of one document, so
          // nothing is added to the history here. The title string is freed by this code, and
          // SysFreeString accepts null, so the call needs no test.
          if (IQVContentServer* server = GetContentServer()) {
            BSTR title = nullptr;
            if (SUCCEEDED(server->GetTitle(1, ref.m_nIdArticle, ref.m_nBase, &title)) && title)
              m_wndTitleBand.SetTitle(CString(title));
            ::SysFreeString(title);
          }
          client->LoadAssociatedDocuments(ref.m_nIDL, ref.m_nIdArticle, ref.m_nBase, TRUE);
          view->ShowDocumentList(client->GetAssocArray());
          showAssociated(TRUE);
        }
        break;
      }
      case 2:
        // The type is tested before anything is cleared, so a result that is neither kind of atlas
        // leaves the title and the document map as they were.
        if (ref.m_nBase == GetTypeId(kAtlasType) || ref.m_nBase == GetTypeId(kNewsAtlasType)) {
          SetTitleFromString(61303);
          InheritLightCapabilities();
          ClearDocumentMap();
          ShowAndRecord(ref, index, 0, code);
        } else {
          DebugMessage(kNotInWorld);
        }
        break;
      case 4:
      case 5:
      case 7: {
        ClearDocumentMap();
        // In world 4 a chronology is displayed directly. Other results in worlds 4, 5 and 7 only
        // lead to a document of that world among their associated ones.
        if (world == 4 && ref.m_nBase == GetTypeId(kChronoType)) {
          SetTitleForType(ref.m_nBase);
          ShowAndRecord(ref, index, 0, code);
          break;
        }
        client->LoadAssociatedDocuments(ref.m_nIDL, ref.m_nIdArticle, ref.m_nBase, FALSE);
        showAssociated(FALSE);
        CQVDocRef found;
        if (client->FindAssociatedOfWorld(world, &found)) {
          SetTitleForType(found.m_nBase);
          ShowAndRecord(found, index, 0, code);
        } else {
          // The map has already been cleared and refilled with the associated documents by now,
          // while the central view keeps what it was showing.
          DebugMessage(kNotInWorld);
        }
        break;
      }
      case 6: {
        client->LoadAssociatedDocuments(ref.m_nIDL, ref.m_nIdArticle, ref.m_nBase, TRUE);
        showAssociated(TRUE);
        CQVDocRef found;
        if (client->FindAssociatedOfWorld(6, &found)) {
          SetTitleFromString(static_cast<UINT>(61301 + GetCurrentWorld()));
          ShowAndRecord(found, index, 0, code);
        } else {
          DebugMessage(kNotInWorld);
        }
        break;
      }
      default: break;  // world 3 shows its documents through its plan tree
    }
  }
  view->SetFocus();
  return TRUE;
}

// ---- The light viewer and the pop-up ----

void CQVMainFrame::ShowInLightViewer(const CQVDocRef& ref) {
  // The flag stays FALSE from the creation of one viewer until it reports ready, so a quick second
  // click cannot replace a viewer that is still loading.
  if (!m_bLightReady) {
    DebugMessage(kTooFastLight);
    return;
  }
  CQVHabLight* viewer = NewLightViewer(FALSE);
  if (!viewer) return;
  CString title, state;
  if (FAILED(viewer->DisplayReference(ref, title, state))) DestroyLightViewer();
}

LRESULT CQVMainFrame::OnPopupWithIdl(LONG id, BOOL check) {
  if (!m_bLightReady) {
    DebugMessage(kTooFastLight);
    return 0;
  }
  EnsureSearchClient(kLostClient);
  CQVDocRef ref;
  // The record is loaded before NewLightViewer runs, so an unknown id leaves the current viewer in
  // place.
  if (!m_pSrvTraduct->LoadDocRef(id, &ref, check)) return 0;
  CQVHabLight* viewer = NewLightViewer(FALSE);
  if (!viewer) return 0;
  CString title, state;
  if (FAILED(viewer->DisplayReference(ref, title, state))) {
    DestroyLightViewer();
    return 0;
  }
  if (IsQuizShown() && m_pLightViewer) m_pLightViewer->GetOpenInViewButton().EnableWindow(FALSE);
  return 0;
}

LRESULT CQVMainFrame::OnHypertextWnd(WPARAM id, NMHDR* header) {
  if (id != kPopupId || !header) return 0;
  const int code = static_cast<int>(header->code);
  if (code == -1) {
    // A wParam of 1 names the pop-up and 0 the light viewer; each has its own generation counter.
    if (m_pPopupFrame) PostMessage(kDestroyViewer, 1, m_nPopupGeneration);
    return 1;
  }
  if (code == 1 && m_pPopupFrame && m_pPopupFrame->GetContent() &&
      m_pPopupFrame->GetContent()->GetCurrentReference()) {
    SaveRendererState();
    // The reference is copied because it belongs to the pop-up's content, which the message posted
    // next is meant to end.
    const CQVDocRef ref = *m_pPopupFrame->GetContent()->GetCurrentReference();
    PostMessage(kDestroyViewer, 1, m_nPopupGeneration);
    SetTitleFromString(61301);
    ShowAndRecord(ref, 1, 0, 0);
  }
  return 0;
}

// Returns 0 once the pop-up shows the word, and 1 when the preference is off, the word does not
// begin with a letter or the window cannot be created. A null word means the one stored earlier by
// SetHypertextRequest.
LRESULT CQVMainFrame::OnDoHypertext(const CString* word) {
  if (!PreferenceByte(1)) return 1;
  EnsureSearchClient(kLostClient);
  if (word) m_strHypertextWord = *word;
  if (m_strHypertextWord.IsEmpty() || !isalpha(static_cast<unsigned char>(m_strHypertextWord[0]))) return 1;
  m_pSrvTraduct->LookUpWord(m_strHypertextWord);
  SetStatusText("");
  CQVDocRefArray found;
  m_pSrvTraduct->TakeLookupResults(found);
  // An open pop-up is refilled where it stands: its position and generation stay the same, and its
  // children are rebuilt to show the new references.
  if (m_pPopupFrame && m_pPopupFrame->GetSafeHwnd()) {
    CQVRendererPopup* content = m_pPopupFrame->GetContent();
    content->SetReferences(found);
    content->SetWord(m_strHypertextWord);
    content->RecreateChildren();
  } else {
    DestroyPopup();
    m_pPopupFrame = new CQVPopupFrame(&m_skin, this);
    ++m_nPopupGeneration;
    CQVRendererPopup* content = m_pPopupFrame->GetContent();
    content->SetBrowserObject(m_pIBrowser);
    // The content object exists before its window, so it is filled ahead of Create and needs no
    // RecreateChildren call, unlike the reused pop-up.
    content->SetReferences(found);
    content->SetWord(m_strHypertextWord);
    if (!m_pPopupFrame->Create()) {
      DestroyPopup();
      return 1;
    }
    m_pPopupFrame->SetWindowPos(nullptr, m_nHypertextX, m_nHypertextY, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (IsQuizShown()) m_pPopupFrame->GetContent()->GetOpenInViewButton().EnableWindow(FALSE);
  return 0;
}

// FALSE means only that the id could not be loaded. Later failures, in the content server or in
// the interface query, give a debug message and still return TRUE.
BOOL CQVMainFrame::GetDef(LONG id, LONG target, BOOL medical) {
  EnsureSearchClient(kLostClient);
  CQVDocRef ref;
  if (!m_pSrvTraduct->LoadDocRef(id, &ref, medical)) return FALSE;
  IQVContentServer* server = GetContentServer();
  IUnknown* element = nullptr;
  if (!server || FAILED(server->GetDataElement2(ref.m_nIdArticle, ref.m_nBase, &element)) || !element) {
    DebugMessage("GetDataElement2 du GetDef \xE9" "chou\xE9" "e");
    return TRUE;
  }
  IQVItemDescription* description = nullptr;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, reinterpret_cast<void**>(&description))) ||
      !description) {
    DebugMessage("Echec dans la r\xE9" "cup\xE9" "ration du IQVItemDescription dans le getdef");
  } else {
    description->GetDefinition(target);
    description->Release();
  }
  // The element is released whether or not the description was obtained; the description holds its
  // own reference, released above.
  element->Release();
  return TRUE;
}

// ---- History replay ----

int CQVMainFrame::DisplayFromHistory(const CQVDocRef& ref, int nSelect, int nTab, int nMode, const CString& strTitle,
                                     const CString& strRendererState, BOOL bFromFavorite) {
  // A refused request returns 1, which a caller sees as a failed display, and leaves the panels
  // and the title untouched.
  if (!m_bDisplayReady) {
    DebugMessage(kTooFastHistory);
    return 1;
  }
  ClearDocumentMap();
  // A chronology leaves the selected tab and m_bDisplayReady alone, so another replay is accepted
  // straight after it. Any other type lowers the flag before the display begins.
  if (ref.m_nBase == GetTypeId(kChronoType)) {
    SetTitleForType(ref.m_nBase);
  } else {
    m_wndViewContainer.GetNavPanes()->GetMapDocView()->SelectTab(nTab);
    SetTitleForType(ref.m_nBase);
    InheritLightCapabilities();
    m_bDisplayReady = FALSE;
  }
  const int result = m_wndViewContainer.GetHabView()->DisplayElement(ref, strTitle, strRendererState);
  // A replayed visit is not added again; only a favourite that was displayed successfully makes a
  // new entry.
  if (bFromFavorite && result == 0) m_history.AddEntry(ref, nSelect, nMode);
  if (result != 0) OnWorldCommand(static_cast<UINT>(1017 + GetCurrentWorld()));
  return result;
}
