// The word look-up popup's content: children, list of grouped references,
// the first document after 500 ms, layout, skin and the popup's display
// road (MountRenderer).

#include "display/CQVRendererPopup.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "QVRendererText.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "display/CQVPopupFrame.h"
#include "display/CQVPopupHost.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CPaintDC.h"
#include "navcontrols/CQVResultList.h"
#include "scroll/CQVCollapsibleSplitter.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

using qv::com::ComPtr;

constexpr UINT kIdsListName = 61401, kIdsHeader = 61413, kIdsFirstHeading = 61501, kIdsBand = 61410;
constexpr UINT kIdsNone = 3008, kIdsRefused = 3029, kIdsCaption = 61804;
constexpr UINT kIdsOpenInView = 61803, kIdsClose = 61802, kIdsOpenInViewHelp = 62014;
constexpr int kBackColour = 32, kStripColour = 4;
constexpr int kMinPreferredWidth = 215;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

CQVRendererPopup::CQVRendererPopup(CQVSkin* skin, CQVPopupFrame* owner) : m_pOwner(owner), m_pFont(new CFont) {
  m_pSkin = skin;
  if (!V2_ISREADY) RegisterCommonMessages();
  m_pFont->CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 3, 2, 4, 18, "News Gothic MT");
}

CQVRendererPopup::~CQVRendererPopup() {
  // The window goes first, while the children its message handlers may touch still exist.
  if (GetSafeHwnd()) DestroyWindow();
  if (m_pList) {
    m_pList->DeleteAllItems();
    if (m_pList->GetSafeHwnd()) m_pList->DestroyWindow();
    delete m_pList;
  }
  ClearReferences();
  delete m_pHost;
  if (m_pBrowser) m_pBrowser->Release();
  delete m_pSplitter;
  delete m_pCurrent;
  delete m_pFont;
}

// ---- References ----

void CQVRendererPopup::ClearReferences() {
  // Heading rows share one placeholder: each distinct record goes once.
  std::unordered_set<void*> deleted;
  for (INT_PTR i = 0; i < m_arRefs.GetSize(); ++i) {
    void* p = m_arRefs.GetAt(i);
    if (p && deleted.insert(p).second) delete static_cast<CQVDocRef*>(p);
  }
  m_arRefs.RemoveAll();
}

// Takes ownership of the records and empties refs, so the caller must not delete them. Null
// entries are dropped, which lets FillList and OnTimer use the entries without a test. The visible
// list is not refilled here; BuildChildren does that.
int CQVRendererPopup::SetReferences(CQVDocRefArray& refs) {
  // A pending first document belonged to the old list.
  if (GetSafeHwnd()) KillTimer(kFirstTimer);
  ClearReferences();
  const int count = static_cast<int>(refs.GetSize());
  for (int i = 0; i < count; ++i)
    if (refs.GetAt(i)) m_arRefs.Add(refs.GetAt(i));
  refs.RemoveAll();
  return count;
}

void CQVRendererPopup::SetBrowserObject(IQVViewerAutomation* browser) {
  // AddRef comes before Release, so setting the same object again cannot drop its last reference
  // in between.
  if (browser) browser->AddRef();
  if (m_pBrowser) m_pBrowser->Release();
  m_pBrowser = browser;
}

// Bits 9 to 11 give the group, and bit 1 or bit 8 moves it into the second half: flags 0x402 give
// 2, then 2 + 6 = 8.
int CQVRendererPopup::GroupOf(LONG flags) {
  int group = static_cast<int>((flags >> 9) & 7);
  if (flags & 0x102) group += 6;
  // Bits 9 to 11 at 6 or 7 with 0x100 or 0x002 would pass the last group.
  return std::min(group, kGroups - 1);
}

// Replace removes each copy of the tag just found, so "<b>A</b>" becomes "A</b>" and then "A".
// Each pass shortens the text, which ends the loop; a "<" with no ">" after it stops it too and
// stays in the text.
CString CQVRendererPopup::StripTags(const CString& title) {
  CString out = title;
  for (;;) {
    const int open = out.Find('<');
    if (open < 0) break;
    const int close = out.Find('>', open);
    if (close < 0) break;
    out.Replace(out.Mid(open, close - open + 1), "");
  }
  return out;
}

// index counts in m_arRefs, where heading rows hold a placeholder; those and indexes out of range
// are refused with out unchanged.
BOOL CQVRendererPopup::SelectReference(int index, CQVDocRef& out) {
  if (index < 0 || index >= m_arRefs.GetSize()) return FALSE;
  const auto* ref = static_cast<const CQVDocRef*>(m_arRefs.GetAt(index));
  if (!ref || ref->IsGhost()) return FALSE;
  out = *ref;
  delete m_pCurrent;
  // A copy of its own, so it outlives the record when the references are cleared.
  m_pCurrent = new CQVDocRef(*ref);
  return TRUE;
}

void CQVRendererPopup::ShowReference(int n) {
  CQVDocRef ref;
  // n counts from 1, like the rows below the list's header: row 1 belongs to m_arRefs entry 0.
  if (!SelectReference(n - 1, ref)) return;
  CString title, state;
  MountRenderer(ref, title, state);
}

// ---- Children and list ----

int CQVRendererPopup::OnCreate(LPCREATESTRUCT cs) {
  if (CQVSkinWnd::OnCreate(cs) == -1) return -1;
  BuildChildren(CRect(0, 0, cs->cx, cs->cy));
  return 0;
}

// Rebuilds at the present client size. The list window is kept and refilled, while host and
// splitter are made anew, so a mounted renderer goes away until the next MountRenderer.
void CQVRendererPopup::RecreateChildren() {
  if (!GetSafeHwnd()) return;
  m_bRebuild = 1;
  CRect client;
  GetClientRect(&client);
  BuildChildren(client);
  m_bRebuild = 0;
}

void CQVRendererPopup::Layout(const CRect& c) {
  const int w = c.Width();
  // The strip comes first, since the other three areas end at its top. In a client 600 wide the
  // list takes 0 to 200, the splitter starts at 200 and the host gets what is left up to 600.
  m_rcStrip.SetRect(c.left, c.bottom - kStripHeight, c.right, c.bottom);
  m_rcList.SetRect(c.left, c.top, c.left + w / 3, m_rcStrip.top);
  m_rcSplitter.SetRect(m_rcList.right, m_rcList.top, m_rcList.right + kSplitterWidth, m_rcStrip.top);
  m_rcHost.SetRect(m_rcSplitter.right, m_rcSplitter.top, c.right, m_rcStrip.top);
}

void CQVRendererPopup::BuildChildren(const CRect& client) {
  // Stops a first document still waiting from the earlier fill; FillList starts the timer again if
  // there are documents.
  KillTimer(kFirstTimer);
  delete m_pCurrent;
  m_pCurrent = nullptr;
  Layout(client);
  const int w = client.Width();
  // The list is created on the first call only; later calls reuse it and change just its rows.
  if (!m_pList) {
    m_pList = new CQVResultList;
    if (m_pList->Create(nullptr, LoadText(kIdsListName), WS_CHILD | WS_VISIBLE, m_rcList, this, kListId))
      m_pList->SetSkin(m_pSkin);
  }
  if (m_pHost) {
    delete m_pHost;  // releases the renderer
    m_pHost = nullptr;
  }
  m_pHost = new CQVPopupHost;
  m_pHost->Create(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)),
                  "HabviewPopUp", WS_CHILD | WS_VISIBLE, m_rcHost, this, kHostId);
  if (m_pSplitter) {
    if (m_pSplitter->GetSafeHwnd()) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
  }
  m_pSplitter = new CQVCollapsibleSplitter(1, "", nullptr, nullptr, TRUE, 0x00640064, 0x029F9F9F);
  m_pSplitter->SetLine(0, PS_SOLID, 1, RGB(255, 255, 255));
  m_pSplitter->SetLine(1, PS_SOLID, 2, ::GetSysColor(COLOR_BTNFACE));
  m_pSplitter->SetLine(2, PS_SOLID, 1, RGB(0, 0, 0));
  if (m_pSkin) SkinSplitter();
  // The splitter is given its two neighbours by pointer, so the list and the new host must exist
  // by now.
  m_pSplitter->m_pPrevWnd = m_pList;
  m_pSplitter->m_pNextWnd = m_pHost;
  m_pSplitter->Create(this, m_rcSplitter);

  const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  // The entries refer to the member buttons, so the loop works on the members themselves. In a
  // client 600 wide the first button runs from 205 to 320 and the second from 330 to 395. OnSize
  // repeats these offsets, so change both together.
  const struct {
    QVBitmapButton& button;
    UINT id, text;
    CRect rect;
  } buttons[] = {
      {m_btnOpenInView, kOpenInViewButton, kIdsOpenInView,
       CRect(client.left + w / 2 - 95, client.bottom - 25, client.left + w / 2 + 20, client.bottom - 5)},
      {m_btnClose, kCloseButton, kIdsClose,
       CRect(client.right - w / 2 + 30, client.bottom - 25, client.right - w / 2 + 95, client.bottom - 5)},
  };
  for (const auto& b : buttons) {
    if (b.button.GetSafeHwnd()) b.button.DestroyWindow();
    if (b.button.Create(LoadText(b.text), style, b.rect, this, b.id)) b.button.SetTextFont(m_pFont);
  }
  m_btnOpenInView.SetHelpText(LoadText(kIdsOpenInViewHelp));
  SkinTextButtons();
  if (m_pList && m_pList->GetSafeHwnd()) {
    m_pList->DeleteAllItems();
    FillList();
  }
}

// Keeps list rows and m_arRefs in step: row 0 is the header with no entry, and row r belongs to
// entry r - 1. A document row has its record, a heading or band row the shared placeholder. A row
// added below the header without an entry would make OnTimer and ShowReference pick the wrong one.
void CQVRendererPopup::FillList() {
  const CString quoted = " \"<FONT COLOR=\"#000000\">" + m_strWord + "</FONT>\"";
  // Records of an earlier fill: the documents are listed again, the
  // placeholder goes.
  std::vector<CQVDocRef*> docs;
  // A set, because the same placeholder stands in the array once per heading and must be deleted
  // once.
  std::unordered_set<void*> ghosts;
  for (INT_PTR i = 0; i < m_arRefs.GetSize(); ++i) {
    auto* ref = static_cast<CQVDocRef*>(m_arRefs.GetAt(i));
    if (ref->IsGhost())
      ghosts.insert(ref);
    else
      docs.push_back(ref);
  }
  // Removes the pointers only: the documents live on in docs and are added again in group order.
  m_arRefs.RemoveAll();
  for (void* g : ghosts) delete static_cast<CQVDocRef*>(g);

  // Without documents the list gets two rows of text, m_arRefs stays empty and no timer is
  // started.
  if (docs.empty()) {
    m_pList->AddItem(quoted, 10, 1, -1, nullptr);
    IQVDisplayHost* host = GetDisplayHost();
    CString text;
    if (host && host->IsSearchCancelled())
      text.FormatMessage(LoadText(kIdsRefused), static_cast<LPCSTR>(quoted));
    else
      text.FormatMessage(LoadText(kIdsNone), static_cast<LPCSTR>(quoted), static_cast<LPCSTR>(LoadText(kIdsCaption)));
    m_pList->AddItem(text, 4, 2, -1, nullptr);
    m_pList->Refresh();
    return;
  }

  CString header;
  header.FormatMessage(LoadText(kIdsHeader), static_cast<LPCSTR>(quoted));
  m_pList->AddItem(header, 10, 1, -1, nullptr);
  IQVDisplayHost* host = GetDisplayHost();
  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  std::vector<CQVDocRef*> groups[kGroups];
  for (CQVDocRef* ref : docs) {
    // The substitute title is stored in the record, so a later fill finds it there and does not
    // ask the server again.
    if (ref->m_strTitle.IsEmpty()) {
      const BOOL vadovur = host && ref->m_nBase && (host->GetTypeId(12) == ref->m_nBase || host->GetTypeId(47) == ref->m_nBase);
      if (vadovur) {
        ref->m_strTitle = "Base : VADOVUR de Dalvigne, libellé inexistant.";
      } else {
        BSTR name = nullptr;
        CString base;
        if (server && SUCCEEDED(server->GetBaseName(ref->m_nBase, &name)) && name)
          base = CString(name, static_cast<int>(SysStringLen(name)));
        // SysFreeString accepts null, so this also covers a missing server or a failed call.
        SysFreeString(name);
        ref->m_strTitle = "Base :" + base + ", libellé inexistant.";
      }
    }
    groups[GroupOf(ref->m_nFlags)].push_back(ref);
  }
  // One placeholder serves all heading rows; once added, it is owned by m_arRefs like the
  // documents.
  auto* ghost = new CQVDocRef;
  ghost->MakeGhost();
  bool ghostUsed = false;
  for (int g = 0; g < kGroups; ++g) {
    if (!groups[g].empty()) {
      // Both halves use the same six headings: groups 2 and 8 both load kIdsFirstHeading + 2.
      m_pList->AddItem(LoadText(kIdsFirstHeading + g % 6), 4, 1, -1, nullptr);
      m_arRefs.Add(ghost);
      ghostUsed = true;
      for (CQVDocRef* ref : groups[g]) {
        m_pList->AddItem(ref->m_strTitle, 1, 2, -1, nullptr);
        m_arRefs.Add(ref);
      }
    }
    // The band row opens the second half. It is tested on the pass for group 5 even if that group
    // is empty, and is left out when no later group has documents.
    if (g == 5 && std::any_of(groups + 6, groups + kGroups, [](const auto& v) { return !v.empty(); })) {
      m_pList->AddItem(LoadText(kIdsBand), 10, 1, -1, nullptr);
      m_arRefs.Add(ghost);
      ghostUsed = true;
    }
  }
  if (!ghostUsed) delete ghost;
  m_pList->Refresh();
  // The first document is mounted later by OnTimer, so the list can appear without waiting for a
  // renderer.
  SetTimer(kFirstTimer, kFirstDelay, nullptr);
}

void CQVRendererPopup::OnTimer(UINT_PTR id) {
  if (id != kFirstTimer) {
    CQVSkinWnd::OnTimer(id);
    return;
  }
  // A window timer repeats until killed; this one is meant to fire once per fill.
  KillTimer(kFirstTimer);
  for (INT_PTR i = 0; i < m_arRefs.GetSize(); ++i) {
    const auto* ref = static_cast<const CQVDocRef*>(m_arRefs.GetAt(i));
    if (ref->IsGhost()) continue;
    // Mounting calls out to other components, so a copy is used that stays valid even if m_arRefs
    // changes meanwhile.
    const CQVDocRef shown(*ref);
    // Entry i is shown in row i + 1 because of the header; the test guards against a list with
    // fewer rows.
    if (m_pList && i + 1 < m_pList->GetItemCount()) m_pList->GetItem(static_cast<int>(i + 1))->SetHighlight(TRUE);
    CString title, state;
    MountRenderer(shown, title, state);
    delete m_pCurrent;
    m_pCurrent = new CQVDocRef(shown);
    break;
  }
  if (m_pList) m_pList->Refresh();
}

// ---- The display road ----

void CQVRendererPopup::DebugMessage(LPCSTR text) {
  IQVDisplayHost* host = GetDisplayHost();
  if (host && host->IsDebug()) ::MessageBoxA(GetSafeHwnd(), text, "", MB_OK);
}

// Finds the element on the content server, asks which renderer class suits it, creates that
// renderer in the host and shows the document. The early exits return 1, which SUCCEEDED accepts,
// so a caller wanting to know whether something was mounted cannot rely on that macro. A failed
// window creation returns its own error code.
HRESULT CQVRendererPopup::MountRenderer(const CQVDocRef& reference, CString&, CString&) {
  CWaitCursor wait;
  if (!m_pHost || !m_pHost->GetSafeHwnd()) return 1;
  // The old renderer must go first: CoCreateInstance below writes straight into the host's slot
  // and would overwrite a reference still held there.
  m_pHost->ReleaseRenderer();
  IQVDisplayHost* host = GetDisplayHost();
  auto fail = [&](LPCSTR message) {
    DebugMessage(message);
    if (host) host->SetStatusCode(V2_ISREADY);
    return static_cast<HRESULT>(1);
  };
  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  ComPtr<IUnknown> element;
  // A call may report success and still deliver nothing, so the pointer is tested as well as the
  // result.
  if (!server || FAILED(server->GetDataElement2(reference.m_nIdArticle, reference.m_nBase, element.put())) || !element)
    return fail("GetDataElement2 y veut pas faire kécekidoit (base ou IdArticle pas joli-joli)");
  ComPtr<IQVItemDescription> item;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())) || !item)
    return fail("Echec dans la récupération du IQVItemDescription");
  CLSID clsid = GUID_NULL;
  if (FAILED(server->GetHabOfElement(item.get(), &clsid)))
    return fail("GetHabOfElement ne souhaite pas nous donner de clsid d'habilleur\nTant pis.");
  // The new reference lands in the host, which owns it from then on; ReleaseRenderer gives it
  // back.
  IQVHabilleur** slot = m_pHost->RendererSlot();
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, reinterpret_cast<void**>(slot))) ||
      !*slot) {
    *slot = nullptr;
    return fail("La récupération de l'habilleur grace au clsid semble pas top top...");
  }
  // Borrowed from the host, so it is not released here.
  IQVHabilleur* renderer = *slot;
  renderer->SetRegistryKey(QVRendererText(QV_KEY_PRODUCT));
  ComPtr<IQVHabilleur2> h2;
  // The second interface is optional: without it the item id, skin folder and state are skipped
  // and the document is still shown.
  if (FAILED(renderer->QueryInterface(IID_IQVHabilleur2, h2.put_void()))) h2.reset();
  if (h2) h2->SetItemId(reference.m_nIDL);

  // Titles may contain markup, which a window caption would show as plain characters.
  const CString title = StripTags(reference.m_strTitle);
  if (m_pOwner && m_pOwner->GetSafeHwnd()) {
    m_pOwner->SetWindowText(title);
    m_pOwner->SetCaption(title);
  }
  renderer->SetTitle(QVRendererText(title));
  renderer->SetItemDescription(item.get());
  CString idl;
  idl.Format("%d", static_cast<int>(reference.m_nIDL));
  renderer->LoadDocument(QVRendererText(idl));
  renderer->SetBrowser(m_pBrowser);
  if (h2 && m_pSkin) {
    h2->SetSkinFolder(QVRendererText(m_pSkin->GetFolder()));
    h2->SetState(QVRendererText("DEFINITION"));
  }
  CRect area;
  m_pHost->GetClientRect(&area);
  const HRESULT created = renderer->CreateWindowAtl(1, m_pHost->m_hWnd, 0, 0, QVRendererExtent(area.Width()),
                                                    QVRendererExtent(area.Height()));
  if (FAILED(created)) {
    DebugMessage(
        "Vilain habilleur qui veut pas se monter\nalors ke c était presque bon.\n Echouer au CreateWindowAtl ... "
        "Snirf... Si près du but ...");
    // Leaves the host without a renderer, so later skin, option and size calls do not reach one
    // that has no window.
    m_pHost->ReleaseRenderer();
    return created;
  }
  LONG cx = 0, cy = 0;
  renderer->GetPreferredSize(&cx, &cy);
  // This becomes the minimum size in KeepMinimum. Negative answers count as 0. With a splitter 5
  // wide, a cx of 100 gives 105, raised to 215, while 400 gives 405.
  m_rcPreferred.SetRect(0, 0, std::max<LONG>(m_rcSplitter.Width() + std::max<LONG>(cx, 0), kMinPreferredWidth),
                        std::max<LONG>(cy, 0) + kStripHeight);
  return created;
}

// ---- Window ----

void CQVRendererPopup::SkinTextButtons() {
  for (QVBitmapButton* b : {&m_btnOpenInView, &m_btnClose}) {
    if (!b->GetSafeHwnd()) continue;
    b->SetSkin(m_pSkin);
    b->UpdateSkin(0, "", "", "", "", 0x797979, 0);
  }
}

void CQVRendererPopup::SkinSplitter() {
  if (!m_pSplitter || !m_pSkin) return;
  m_pSplitter->SetLine(0, PS_SOLID, 1, m_pSkin->GetColor(SKIN_BORDER1_COLOR));
  m_pSplitter->SetLine(1, PS_SOLID, 1, m_pSkin->GetColor(SKIN_BORDER2_COLOR));
  m_pSplitter->SetLine(2, PS_SOLID, 2, m_pSkin->GetColor(SKIN_BORDER5_COLOR));
  m_pSplitter->SetLine(3, PS_SOLID, 1, m_pSkin->GetColor(SKIN_BORDER3_COLOR));
}

void CQVRendererPopup::SetSkin(CQVSkin* skin) {
  CQVSkinWnd::SetSkin(skin);
  // Holds back OnSize, which leaves the children where they are until the next OnPaint clears the
  // flag.
  m_bLayoutFrozen = 1;
  if (m_pList) m_pList->SetSkin(skin);
  SkinSplitter();
  if (GetSafeHwnd()) SkinTextButtons();
  // A mounted renderer draws its own window, so it must be told the new skin folder separately.
  if (m_pHost && m_pHost->GetRenderer() && skin) {
    ComPtr<IQVHabilleur2> h2;
    if (SUCCEEDED(m_pHost->GetRenderer()->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2)
      h2->SetSkinFolder(QVRendererText(skin->GetFolder()));
  }
  if (GetSafeHwnd()) {
    Invalidate();
    UpdateWindow();
  }
}

void CQVRendererPopup::ApplyDisplayOptions() {
  if (m_pHost && m_pHost->GetRenderer()) m_pHost->GetRenderer()->RefreshOptions();
}

void CQVRendererPopup::RouteMouseWheel(WORD keys, short delta, int x, int y) {
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->HandleMouseWheel(keys, delta, x, y);
  // The host does its own hit test and drops the turn when the cursor lies outside its client
  // area.
  if (m_pHost) m_pHost->RouteMouseWheel(keys, delta, x, y);
}

void CQVRendererPopup::OnSize(UINT type, int cx, int cy) {
  CQVSkinWnd::OnSize(type, cx, cy);
  if (m_bLayoutFrozen) return;
  const CRect client(0, 0, cx, cy);
  Layout(client);
  const int w = cx;
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->MoveWindow(&m_rcList, TRUE);
  if (m_pSplitter && m_pSplitter->GetSafeHwnd()) m_pSplitter->MoveWindow(&m_rcSplitter, TRUE);
  if (m_pHost && m_pHost->GetSafeHwnd()) m_pHost->MoveWindow(&m_rcHost, TRUE);
  // Same places as in BuildChildren, written as position and size: 115 wide is the span from -95
  // to +20.
  if (m_btnOpenInView.GetSafeHwnd())
    m_btnOpenInView.MoveWindow(w / 2 - 95, cy - 25, 115, 20, TRUE);
  if (m_btnClose.GetSafeHwnd()) m_btnClose.MoveWindow(cx - w / 2 + 30, cy - 25, 65, 20, TRUE);
  Invalidate();
  UpdateWindow();
}

// Enlarges a rectangle that is too small by moving the edge being dragged, so the opposite one
// stays put. With a minimum of 300, dragging the left edge to give 250 to 500 yields 200 to 500.
// The caller passes in extra what its window adds around the content.
void CQVRendererPopup::KeepMinimum(UINT side, LPRECT rect, CSize extra) const {
  const LONG minW = m_rcPreferred.Width() + extra.cx, minH = m_rcPreferred.Height() + extra.cy;
  if (rect->right - rect->left < minW) {
    if (side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT)
      rect->left = rect->right - minW;
    else
      rect->right = rect->left + minW;
  }
  if (rect->bottom - rect->top < minH) {
    if (side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT)
      rect->top = rect->bottom - minH;
    else
      rect->bottom = rect->top + minH;
  }
}

void CQVRendererPopup::OnSizing(UINT side, LPRECT rect) {
  CQVSkinWnd::OnSizing(side, rect);
  // The rectangle is this window's own, so nothing is added for a surrounding frame.
  if (rect) KeepMinimum(side, rect, CSize(0, 0));
}

// Reports the background as done; OnPaint fills it from the skin, and erasing before that would
// flicker.
BOOL CQVRendererPopup::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVRendererPopup::OnPaint() {
  {
    // The inner block ends the painting before the buttons are shown, as the CPaintDC destructor
    // calls EndPaint.
    CPaintDC dc(this);
    if (m_pSkin) {
      CRect client;
      GetClientRect(&client);
      dc.FillSolidRect(&client, m_pSkin->GetColor(kBackColour));
      dc.FillSolidRect(&m_rcStrip, m_pSkin->GetColor(kStripColour));
    }
  }
  for (QVBitmapButton* b : {&m_btnOpenInView, &m_btnClose})
    if (b->GetSafeHwnd()) b->ShowWindow(SW_SHOW);
  m_bLayoutFrozen = 0;
}

BOOL CQVRendererPopup::OnNotify(WPARAM, LPARAM, LRESULT* result) {
  // The children's notifications stop here.
  if (result) *result = 0;
  return TRUE;
}

// Sends 1 for opening in the view or -1 for closing to the frame, whose OnNotify checks kNotifyId
// and passes the code to its owner. The call is synchronous, so the header may live on the stack.
void CQVRendererPopup::NotifyOwner(int code) {
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return;
  NMHDR hdr{m_hWnd, kNotifyId, static_cast<UINT>(code)};
  m_pOwner->SendMessage(WM_NOTIFY, kNotifyId, reinterpret_cast<LPARAM>(&hdr));
}

BOOL CQVRendererPopup::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A high word of 0 is BN_CLICKED; other button notifications go to the base class.
  if (HIWORD(wParam) == 0 && (id == kOpenInViewButton || id == kCloseButton)) {
    // The owner may destroy the popup: nothing after this.
    NotifyOwner(id == kOpenInViewButton ? 1 : -1);
    return TRUE;
  }
  return CQVSkinWnd::OnCommand(wParam, lParam);
}
