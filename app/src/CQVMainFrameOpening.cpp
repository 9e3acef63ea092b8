// The main frame's openings of documents named by id by the served object:
// maps and atlas documents found among a document's associated documents
// (WM_USER+470), and the opening by kind (WM_USER+471): an atlas document in
// the light viewer, a quotation, or a web link.

#include "app/CQVMainFrame.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "docref/QVDocRef.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "search/CQVSearchClient.h"

namespace {
// Type table index of the quotations.
constexpr int kQuotationType = 30;
constexpr char kTooFastAtlas[] = "Clike trop vite c\xE9 pas poli !";
constexpr char kLostClient[] =
    "Oooooppppssss, le m_pSrvTraduct s'est fait deleter par jenesaiski akose du qvsrv3 pas korequete!";

// The associated documents set aside while a look-up fills the array, and
// put back afterwards: the panel keeps showing the records it holds.
class CKeptAssociated {
 public:
  explicit CKeptAssociated(CQVSearchClient* client) : m_client(client) {
    m_kept.Copy(client->GetAssocArray());
    client->GetAssocArray().RemoveAll();
  }
  ~CKeptAssociated() {
    m_client->ClearAssociatedDocuments();
    m_client->GetAssocArray().Copy(m_kept);
  }
  CKeptAssociated(const CKeptAssociated&) = delete;
  CKeptAssociated& operator=(const CKeptAssociated&) = delete;

 private:
  CQVSearchClient* m_client;
  CQVDocRefArray m_kept;
};
}  // namespace

LRESULT CQVMainFrame::OnOpenMapDocument(LONG id, BOOL keepPanel) {
  const BOOL map = m_strPendingKind == "CARTES";
  if (!map && m_strPendingKind != "ATLAS") return -1;
  DestroyLightViewer();
  EnsureSearchClient(kLostClient);
  CQVSearchClient* client = m_pSrvTraduct;
  CQVDocRef ref;
  if (!client->LoadDocRef(id, &ref, FALSE)) return -1;
  BOOL found = FALSE;
  {
    std::unique_ptr<CKeptAssociated> kept;
    if (keepPanel) kept = std::make_unique<CKeptAssociated>(client);
    client->SetAssociatedSource(ref.m_nIDL, nullptr);
    client->FindAssociatedDocuments();
    if (!keepPanel) {
      CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
      panes->ShowAssociatedDocuments(client->GetAssocArray(), TRUE);
      panes->GetMapDocView()->SelectTab(1);
      m_wndViewContainer.SetSidePanelsShown(TRUE, TRUE);
    }
    found = client->FindAssociatedOfWorld(map ? 6 : 2, &ref);
  }
  if (!found) return -1;
  CQVHabView* view = m_wndViewContainer.GetHabView();
  int result = 0;
  if (map) {
    SetTitleFromString(static_cast<UINT>(61301 + GetCurrentWorld()));
    result = view->DisplayElement(ref, "", "");
  } else {
    CString title;
    title.LoadString(61303);
    m_wndTitleBand.SetText(title);
    InheritLightCapabilities();
    ClearDocumentMap();
    title.MakeUpper();
    result = view->DisplayElement(ref, title, "");
  }
  if (result != 0) {
    OnWorldCommand(static_cast<UINT>(1017 + GetCurrentWorld()));
    return -1;
  }
  m_history.AddEntry(ref, -1, 0);
  return 0;
}

LRESULT CQVMainFrame::OnOpenByKind(LONG id) {
  if (m_strPendingKind == "ATLAS") {
    if (!m_bLightReady) {
      DebugMessage(kTooFastAtlas);
      return 0;
    }
    EnsureSearchClient(kLostClient);
    CQVSearchClient* client = m_pSrvTraduct;
    DestroyLightViewer();
    CQVDocRef ref;
    if (!client->LoadDocRef(id, &ref, FALSE)) return 0;
    BOOL found = FALSE;
    {
      CKeptAssociated kept(client);
      client->LoadAssociatedDocuments(ref.m_nIDL, ref.m_nIdArticle, ref.m_nBase, FALSE);
      found = client->FindAssociatedOfWorld(2, &ref);
    }
    // Without an atlas document no viewer is made, so the next request is
    // not refused as a click that came too fast.
    if (!found) return 0;
    CQVHabLight* viewer = NewLightViewer(FALSE);
    if (!viewer) return 0;
    CString title, state;
    if (FAILED(viewer->DisplayReference(ref, title, state))) DestroyLightViewer();
  } else if (m_strPendingKind == "CITATION") {
    // The content server finds an element by its article: the record is
    // completed from the base when it knows the id.
    EnsureSearchClient(kLostClient);
    CQVDocRef ref;
    m_pSrvTraduct->LoadDocRef(id, &ref, FALSE);
    ref.m_strLabel.Format("%d", static_cast<int>(id));
    ref.m_nBase = GetTypeId(kQuotationType);
    ShowInLightViewer(ref);
  } else if (m_strPendingKind == "BMW") {
    OpenWebLink(id);
  }
  return 0;
}
