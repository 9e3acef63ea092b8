// CQVResultView: the window, its layout and skin, the plan tree with its
// branches and leaves, and the notifications it hands to the main frame.
#include "panes/CQVResultView.h"

#include <algorithm>
#include <cstdlib>

#include "QVPaneText.h"
#include "basic/CQVListButton.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CPaintDC.h"
#include "mfc/CWaitCursor.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

using qv::panes::AfterSecondAt;
using qv::panes::DebugMessage;
using qv::panes::LoadText;
using qv::panes::SetStatus;

namespace {

constexpr UINT kListText = 61401;
constexpr UINT kListTip = 62005;
constexpr UINT kPlanText = 61406;
constexpr UINT kPathTabText = 61407;
constexpr UINT kPlanTabTip = 62008;
constexpr UINT kPathTabTip = 62009;
constexpr UINT kNoDocuments = 61412;
constexpr int kTypeChiffres = 19;

// The literals are split because \x takes every hex digit that follows: written in one piece,
// "\xE9e" would be read as the single code 0xE9E.
constexpr char kBadTreeData[] = "Une donn\xE9" "e de l'arbre est erron\xE9" "e.";
constexpr char kBranchFailed[] = "Expansion de la derni\xE8" "ree branche de l'arbre impossible.";
constexpr char kLeafFailed[] = "R\xE9" "cup\xE9" "ration de l'item \xE0" " partir du .PLA impossible.";

// The plan file of a world, under the data folder; none for the worlds
// that show the general plan only on demand (4, 5, 7) when whenNone is
// null.
const char* PlanFile(int world, const char* whenNone) {
  // The worlds without a case get whenNone: LoadPlanTree passes the general plan so that it has a
  // file to load, LoadWorldTree passes null and leaves the tree empty.
  switch (world) {
    case 0: return "CODETHEGP_THEGP.PLA";
    case 1: return "MEDIA_DOMAINESMEDIA1.PLA";
    case 2: return "ATLAS.PLA";
    case 3: return "CHIFFRES.PLA";
    case 6: return "ARBRE_PERISCOLAIRE.PLA";
    default: return whenNone;
  }
}

// A table name taken from a plan key becomes a file name in the cache:
// it may name no folder.
bool IsPlainName(const CString& name) {
  // "T12" passes, "..\T12" does not. An empty name is refused as well, or the page asked for would
  // be a bare ".htm".
  return !name.IsEmpty() && name.Find('\\') < 0 && name.Find('/') < 0 && name.Find("..") < 0 && name.Find(':') < 0;
}

// Callers append the file name directly, with no separator between. Without a host the path is
// empty and the plan name stands alone.
CString DataPath() {
  IQVPanesHost* host = QVGetPanesHost();
  return host ? host->GetDataPath() : CString();
}

}  // namespace

CQVResultView::CQVResultView(CQVNavPanes* pPanes) : m_pPanes(pPanes) {}

// The window goes first, while the tree and lists are still alive, and takes its children with it.
// DestroyWindow already runs OnDestroy, so the second DestroyGroupButtons only has work when there
// was no window. The tree is deleted directly, not through DestroyPlanTree, so the panes' records
// are left alone.
CQVResultView::~CQVResultView() {
  if (m_hWnd) DestroyWindow();
  DestroyGroupButtons();
  delete m_pTree;
  m_pTree = nullptr;
  delete m_pResults;
  delete m_pKeywords;
}

BOOL CQVResultView::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

int CQVResultView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Set before the lists are made: CreateList uses this rectangle as their first size.
  m_rcPanel = CRect(0, 0, cs->cx, cs->cy);
  // Made once and kept when the window is created again. The tree and the buttons are given a
  // pointer to this member, so it must outlive them.
  if (!m_buttonFont.GetSafeHandle())
    m_buttonFont.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 1, 0x12, "News Gothic MT");
  if (!m_pResults) m_pResults = CreateList(kResultsId);
  if (!m_pKeywords) m_pKeywords = CreateList(kKeywordsId);
  return 0;
}

void CQVResultView::OnDestroy() {
  // WM_DESTROY reaches a parent before its children are destroyed, so the buttons still have their
  // windows here and both can be released together.
  DestroyGroupButtons();
  CWnd::OnDestroy();
}

// The view owns the list returned and deletes it in its destructor. A list made before there is a
// skin gets one later through SetSkin.
CQVResultList* CQVResultView::CreateList(UINT id) {
  auto* list = new CQVResultList(FALSE);
  // Searches show the same group titles (and often the same entries) again.
  list->KeepEngines(TRUE);
  if (m_pSkin) list->SetSkin(m_pSkin);
  list->Create(nullptr, LoadText(kListText), WS_CHILD | WS_VISIBLE, m_rcPanel, this, id);
  list->SetTipText(LoadText(kListTip));
  return list;
}

// ---- Skin, layout, paint, wheel --------------------------------------------------------

void CQVResultView::SetSkin(CQVSkin* pSkin) {
  // Stored even before any child exists: CreateList, BuildTree and AddGroupButton read it for what
  // they make later.
  m_pSkin = pSkin;
  if (!pSkin) return;
  if (m_pTree) m_pTree->SetSkin(pSkin);
  if (m_pResults) m_pResults->SetSkin(pSkin);
  if (m_pKeywords) m_pKeywords->SetSkin(pSkin);
  // Runs over every button made, hidden spares included, so that a spare taken up again by
  // AddGroupButton already wears the current skin.
  for (size_t k = 0; k < m_buttons.size(); ++k) SkinButton(static_cast<int>(k));
  if (m_hWnd) Invalidate(TRUE);
}

void CQVResultView::Layout(int cx, int cy, BOOL bRedraw) {
  // Must come first, as PlaceButtons works from this rectangle.
  m_rcPanel = CRect(0, 0, cx, cy);
  const UINT size = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (m_pTree && m_pTree->GetSafeHwnd()) m_pTree->SetWindowPos(nullptr, 0, 0, cx, cy, size);
  if (m_pKeywords && m_pKeywords->GetSafeHwnd()) m_pKeywords->SetWindowPos(nullptr, 0, 0, cx, cy, size);
  if (m_pResults && m_pResults->GetSafeHwnd()) {
    const int n = GetButtonCount();
    // All the buttons stay visible whichever band is open, so a grouped list gets what is left
    // after n buttons and the gap. The result is held at 0 when the panel is shorter than that.
    // SWP_NOMOVE keeps the top that OnResultGroup chose.
    const int height = m_pResults->IsGrouped() ? cy - kButtonHeight * n - kGap : cy;
    m_pResults->SetWindowPos(nullptr, 0, 0, cx, std::max(height, 0), size);
  }
  PlaceButtons(m_nOpenButton);
  // PlaceButtons sizes only the buttons in use. This loop also widens the hidden spares, which
  // AddGroupButton later moves without resizing, and is skipped while the width stays the same.
  if (cx != m_nButtonWidth) {
    // The pictures are stretched to the button, and its shape with them.
    for (size_t k = 0; k < m_buttons.size(); ++k) {
      if (m_buttons[k]->GetSafeHwnd())
        m_buttons[k]->SetWindowPos(nullptr, 0, 0, cx, kButtonHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SkinButton(static_cast<int>(k));
    }
    m_nButtonWidth = cx;
  }
  if (bRedraw && m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CQVResultView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy, FALSE);
}

void CQVResultView::OnPaint() {
  // Built before the early return: its constructor validates the update region, and without it
  // Windows would go on sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pSkin || !m_pResults || !m_pResults->IsGrouped()) return;
  CRect client;
  GetClientRect(&client);
  // The strip lies between the open band's button and the list. With band 2 open, buttons 0 to 2
  // are above it, so it starts at three button heights; OnResultGroup puts the list kGap below
  // that.
  const int top = (m_pResults->GetOpenGroup() + 1) * kButtonHeight;
  dc.FillSolidRect(CRect(0, top, client.right, top + kGap), m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR));
}

void CQVResultView::HandleMouseWheel(UINT flags, short delta, CPoint point) {
  if (m_pPanes && m_pPanes->GetMode() == CQVNavPanes::kModeTree) {
    if (m_pTree) m_pTree->OnMouseWheel(flags, delta, point);
    return;
  }
  // Outside tree mode the wheel goes to whichever list is on screen; a hidden one must not scroll
  // unseen.
  for (CQVResultList* list : {m_pResults, m_pKeywords})
    if (list && list->GetSafeHwnd() && list->IsWindowVisible()) list->HandleMouseWheel(flags, delta, point.x, point.y);
}

// ---- The plan tree ---------------------------------------------------------------------

void CQVResultView::BuildTree(int world, LPCSTR text, BOOL bShow) {
  // The old tree goes first together with its records, since its nodes point at them.
  DestroyPlanTree();
  // OnTreeNotify skips a branch equal to the last node, so a number left from the old tree could
  // block a branch of the new one.
  if (m_pPanes) m_pPanes->SetLastNode(1);
  m_pTree = new CQVSkinTree(TRUE);
  m_pTree->m_nTipDelay = 5;
  m_pTree->SetFrame(TRUE);
  m_pTree->SetFont(&m_buttonFont);
  m_pTree->CreateTextObject();
  m_pTree->Create(nullptr, text, WS_CHILD | (bShow ? WS_VISIBLE : 0), m_rcPanel, this, kTreeId);
  if (m_pSkin) m_pTree->SetSkin(m_pSkin);
  // Worlds 1, 3 and 6 are passed on as they are; any other is given to the tree as 0.
  m_pTree->SetWorld(world == 1 || world == 3 || world == 6 ? world : 0);
}

void CQVResultView::LoadPlanTree() {
  // An existing tree is only shown again, not reloaded, so branches already fetched stay in place.
  if (m_pTree) {
    ShowTree(TRUE);
    return;
  }
  const int world = m_pPanes ? m_pPanes->GetWorld() : 0;
  BuildTree(world, LoadText(kPlanText), TRUE);
  m_pTree->LoadPlanFile(DataPath() + PlanFile(world, "CODETHEGP_THEGP.PLA"));
  if (world == 1) m_pTree->SetImagesFromKeys();
}

// Unlike LoadPlanTree, this replaces the tree each time, and shows it only in tree mode. Worlds
// other than 0 and 1 leave the tab text as it is.
void CQVResultView::LoadWorldTree(int world) {
  if (!m_pSkin || !m_hWnd || !m_pPanes) return;
  BuildTree(world, "Arbre", m_pPanes->GetMode() == CQVNavPanes::kModeTree);
  if (world == 0) {
    m_pPanes->SetTabText(LoadText(kPlanText), 1, LoadText(kPlanTabTip));
  } else if (world == 1) {
    m_pPanes->SetTabText(LoadText(kPathTabText), 1, LoadText(kPathTabTip));
  }
  // A world with a plan file is finished here; one without keeps an empty tree and goes on to the
  // message below.
  if (const char* file = PlanFile(world, nullptr)) {
    m_pTree->LoadPlanFile(DataPath() + file);
    if (world == 1) m_pTree->SetImagesFromKeys();
    return;
  }
  // The "no document" message of the associated documents differs by
  // world: shown again for this one.
  if (m_pPanes->GetMapDocView()->ShowsMessage(kNoDocuments)) {
    CQVDocRefArray none;
    m_pPanes->ShowAssociatedDocuments(none, TRUE);
  }
}

void CQVResultView::DestroyPlanTree() {
  // With no tree there is nothing to undo, and the panes' records are kept as well.
  if (!m_pTree) return;
  if (m_pTree->GetSafeHwnd()) m_pTree->DestroyWindow();
  delete m_pTree;
  m_pTree = nullptr;
  // The tree's nodes pointed at these records.
  if (m_pPanes) m_pPanes->DeleteRefs();
}

void CQVResultView::ShowTree(BOOL bShow) {
  if (m_pTree && m_pTree->GetSafeHwnd()) m_pTree->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Fetches the children of a branch from the content server the first time and afterwards only
// selects it. Each way out sets the status back to ready.
void CQVResultView::ExpandBranch(int node) {
  SetStatus(V2_ISLOADING);
  if (!m_pTree || !m_pPanes) {
    SetStatus(V2_ISREADY);
    return;
  }
  if (m_pTree->IsLoaded(node)) {
    m_pTree->SelectItem(node);
    m_pTree->EnsureVisible(node);
    SetStatus(V2_ISREADY);
    return;
  }
  CWaitCursor wait;
  const CString key = m_pTree->GetItemKey(node) ? m_pTree->GetItemKey(node) : "";
  if (key.IsEmpty()) {
    DebugMessage(kBadTreeData);
  } else {
    IQVPanesHost* host = QVGetPanesHost();
    CQVSearchClient* client = host ? host->GetSearchClient() : nullptr;
    CQVDocRefArray& refs = m_pPanes->GetRefs();
    // The array still holds the records of branches opened earlier, which their nodes point at, so
    // new ones are appended. With 10 records before and 4 added, the loop below reads 10 to 13.
    const INT_PTR before = refs.GetSize();
    int n = 0;
    if (!client || !client->GetBranchChildren(key, refs, &n)) {
      DebugMessage(kBranchFailed);
    } else {
      const int added = static_cast<int>(refs.GetSize() - before);
      // The count reported may exceed what was appended: 6 reported with 4 added gives 4, which
      // keeps the loop inside the array.
      n = std::min(n, added);
      m_pTree->BeginInsert(n, node, TRUE);
      CString childKey;
      for (INT_PTR i = before; i < before + n; ++i) {
        auto* record = static_cast<CQVDocRef*>(refs[i]);
        // Record 4512 gets the key "ID4512"; the prefix is how OnTreeNotify tells a document from
        // a branch.
        childKey.Format("ID%ld", static_cast<long>(record->m_nIDL));
        // The node only borrows the record: the panes' array owns it, and DeleteRefs must not run
        // while such nodes are in use.
        m_pTree->InsertChild(record->m_strTitle, -1, -1, reinterpret_cast<DWORD_PTR>(record), childKey);
      }
      if (n > 0) {
        m_pTree->EndInsert();
        // Marked only when children arrived, so an empty or failed branch is asked for again next
        // time.
        m_pTree->SetLoaded(node, TRUE);
        m_pTree->SelectItem(node);
        m_pTree->EnsureVisible(node);
      }
    }
  }
  SetStatus(V2_ISREADY);
}

// On success the panes' array holds the document to open, in the place where GetSelection looks
// for it in worlds other than 0 and 2.
BOOL CQVResultView::OpenTreeItem(int node) {
  if (!m_pTree || !m_pPanes) return FALSE;
  const CString number = AfterSecondAt(m_pTree->GetItemKey(node) ? m_pTree->GetItemKey(node) : "");
  CQVDocRefArray& refs = m_pPanes->GetRefs();
  // Old records are dropped so that the new one comes first. OnTreeNotify does not call this for
  // worlds 0 and 2, whose nodes point into the array.
  m_pPanes->DeleteRefs();
  const LONG id = std::atol(number);
  if (m_pPanes->GetWorld() == 3) {
    // Figures documents need no look-up: their reference is their number.
    IQVSearchHost* host = QVGetSearchHost();
    auto* record = new CQVDocRef;
    record->m_nBase = host ? host->GetTypeId(kTypeChiffres) : 0;
    record->m_nIdArticle = id;
    refs.Add(record);
    return TRUE;
  }
  // atol gives 0 for text without a number. No message is shown, since in world 6 such a key may
  // still name a table page.
  if (id < 1) return FALSE;
  IQVPanesHost* host = QVGetPanesHost();
  CQVSearchClient* client = host ? host->GetSearchClient() : nullptr;
  if (client && client->AppendDocRef(id, refs)) return TRUE;
  DebugMessage(kLeafFailed);
  return FALSE;
}

// Worlds 0 and 2 return the node and its record. The others return -1 even when they fill in data
// from the first record, so a caller there must look at data, not at the result. The panes keep
// ownership in both cases.
int CQVResultView::GetSelection(void** data) {
  if (data) *data = nullptr;
  const int world = m_pPanes ? m_pPanes->GetWorld() : 0;
  if (world == 0 || world == 2) {
    const int node = m_pTree ? m_pTree->GetSelectedItem() : -1;
    if (node < 1) return -1;
    const DWORD_PTR record = m_pTree->GetItemData(node);
    // A plan leaf of the file carries no record: no document.
    if (!record) return -1;
    if (data) *data = reinterpret_cast<void*>(record);
    return node;
  }
  if (m_pPanes && m_pPanes->GetRefs().GetSize() > 0 && data) *data = m_pPanes->GetRefs()[0];
  return -1;
}

// ---- Notifications ---------------------------------------------------------------------

BOOL CQVResultView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return CWnd::OnNotify(wParam, lParam, pResult);
  switch (wParam) {
    case kPathListId:
      return TRUE;
    case kOutlineId: {
      // The header is rebuilt so that the frame sees this view as the sender. It can live on the
      // stack because SendMessage returns only after the frame has handled it.
      NMHDR outline{m_hWnd, kOutlineId, header->code};
      SendToFrame(&outline, kOutlineId);
      return TRUE;
    }
    case kTreeId:
      // Only the tree's own record has the world field behind its header.
      if (m_pTree && header->hwndFrom == m_pTree->GetSafeHwnd()) return OnTreeNotify(header);
      break;
    default:
      break;
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

// Decides by world and by kind of node, whatever the notification code. TRUE means the node was
// dealt with here; FALSE means nothing was opened.
BOOL CQVResultView::OnTreeNotify(NMHDR* pHeader) {
  // Enter, minimising and restoring may come with nothing selected.
  const int node = m_pTree->GetSelectedItem();
  if (node < 1 || !m_pPanes) return FALSE;
  const CString key = m_pTree->GetItemKey(node) ? m_pTree->GetItemKey(node) : "";
  const int world = m_pPanes->GetWorld();
  CWaitCursor wait;
  // Worlds 0 and 2: "ID" keys are documents, other keys branches of the
  // content server.
  auto documentOrBranch = [&] {
    if (key.Left(2) == "ID") {
      // A leaf of the plan file itself carries no record to open.
      if (m_pTree->GetItemData(node)) {
        SetWorldField(pHeader, 0);
        SendToFrame(pHeader, kTreeId);
      }
    } else {
      ExpandBranch(node);
    }
  };
  // A server branch not fetched yet has no children either, so it arrives here too and
  // documentOrBranch expands it.
  if (!m_pTree->HasChildren(node)) {
    if (world == 0 || world == 2) {
      documentOrBranch();
    } else if (world == 3 || world == 6) {
      // World 6 tries the number as a document first and falls back on a table page only when that
      // fails.
      if (OpenTreeItem(node)) {
        SetWorldField(pHeader, world);
        SendToFrame(pHeader, kTreeId);
      } else if (world == 6) {
        // Not a document: a table page of the table container.
        const CString name = AfterSecondAt(key) + ".htm";
        if (IsPlainName(AfterSecondAt(key))) {
          SetWorldField(pHeader, 6);
          // Set before the message is sent, because WM_OPENTABLEAU carries no parameters that
          // could name the page.
          if (IQVPanesHost* host = QVGetPanesHost()) host->SetPendingDocument("TABLEAU", name);
          if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_OPENTABLEAU, 0, 0);
        }
      }
    } else if (OpenTreeItem(node)) {
      // Every world not handled above is reported to the frame as 1.
      SetWorldField(pHeader, 1);
      SendToFrame(pHeader, kTreeId);
    }
    m_pPanes->SetLastNode(node);
    return TRUE;
  }
  // Only worlds 0 and 2 fetch branches from the server, and the branch handled last is not handled
  // twice in a row.
  if (node == m_pPanes->GetLastNode() || (world != 0 && world != 2)) {
    m_pPanes->SetLastNode(node);
    return FALSE;
  }
  documentOrBranch();
  m_pPanes->SetLastNode(node);
  return TRUE;
}

void CQVResultView::SetWorldField(NMHDR* pHeader, int world) {
  // The cast holds only for a record sent by the tree itself, which OnNotify checks by window
  // handle before this can be reached.
  reinterpret_cast<QV_TREE_NOTIFY*>(pHeader)->nWorld = world;
}

void CQVResultView::SendToFrame(NMHDR* pHeader, UINT id) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(pHeader));
}
