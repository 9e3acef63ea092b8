// The central view's modes: the home movie and its frames, the media list
// beside it, the atlas renderer, the document list, the quiz and the
// all-items renderers.

#include <algorithm>
#include <new>

#include "com/comptr.h"
#include "com/objbase.h"
#include "display/CQVFlashContainer.h"
#include "display/CQVHabView.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "docref/QVDocRefArray.h"
#include "display/QVRendererRoles.h"
#include "dialogs/msgbox.h"
#include "imaging/DibHelpers.h"
#include "interfaces/IQVHabilleur.h"
#include "interfaces/IQVViewerAutomation.h"
#include "mfc/CWaitCursor.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "QVRendererText.h"

using qv::com::ComPtr;
using Text = QVRendererText;

namespace {

// Sizes cross the renderer interface as 16-bit values.
SHORT Short(LONG v) { return static_cast<SHORT>(v < 0 ? 0 : v > 32767 ? 32767 : v); }

const char kNoRendererText[] = "La récupération de l'habilleur grace au clsid semble pas top top...";
const char kWindowFailText[] = "Vilain habilleur qui veut pas se monter\nalors ke c était presque bon.";

// The type indexes of the media documents a document list shows.
constexpr int kListTypes[] = {20, 21, 33, 22, 23, 24, 26, 27, 34, 55, 56, 57, 58, 59, 61, 62, 69};

}  // namespace

// ---- Steps ----

BOOL CQVHabView::HasResourcesForRenderer() {
  // Answers TRUE whenever the need cannot be learned: no renderer, no second interface, or a
  // failed query. Only a stated need that the system cannot meet, with five points of margin,
  // gives FALSE.
  ComPtr<IQVHabilleur2> h2;
  if (!m_pHabilleur || FAILED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) || !h2) return TRUE;
  LONG kind = 0, percent = 0;
  if (FAILED(h2->GetResourceNeeds(&kind, &percent))) return TRUE;
  return HasFreeSystemResources(static_cast<WORD>(std::clamp<LONG>(percent + 5, 0, 0xFFFF)));
}

// Callers release the previous renderer first, since m_pHabilleur is overwritten here. On failure
// it is left null, so later tests of the pointer hold. The class id is handed out even when
// creation fails, and m_clsidHabilleur is left for the caller to set.
BOOL CQVHabView::CreateRoleRenderer(LPCSTR role, CLSID* clsid) {
  CLSID id = GUID_NULL;
  GetRendererRole(role, &id);
  if (clsid) *clsid = id;
  if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_ALL, IID_IQVHabilleur, reinterpret_cast<void**>(&m_pHabilleur))) ||
      !m_pHabilleur) {
    m_pHabilleur = nullptr;
    return FALSE;
  }
  return TRUE;
}

// An idArticle of 0 means no article: the entry then keeps the value it was constructed with.
void CQVHabView::AddModeHistory(int typeIndex, LONG idArticle) {
  IQVDisplayHost* host = GetDisplayHost();
  if (!host) return;
  CQVDocRef entry;
  entry.m_nBase = host->GetTypeId(typeIndex);
  if (idArticle) entry.m_nIdArticle = idArticle;
  host->AddHistoryEntry(entry);
}

void CQVHabView::SendTitle(const CString& title) {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER_CHANGETITLE, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(title)));
}

// ---- Modes ----

void CQVHabView::SetViewMode(int mode) {
  // The atlas renderer is kept when mode 2 is chosen again; a null item description is sent to it
  // in place of a rebuild.
  if (mode == 2 && m_nViewMode == 2 && m_pHabilleur) {
    m_pHabilleur->SetItemDescription(nullptr);
    return;
  }
  // A live renderer is dropped even if the mode stays the same, so choosing mode 1 again with its
  // panel open rebuilds it. With only the movie showing, choosing the same mode again does
  // nothing.
  if (m_pHabilleur) {
    ReleaseRenderer();
  } else if (m_pFlash && mode == m_nViewMode) {
    return;
  }
  m_nViewMode = mode;
  ShowMode(mode);
}

// Does not store the mode, which SetViewMode does. That lets other methods call it as a fallback:
// ShowMode(-1) reaches the default branch and brings back the home movie.
void CQVHabView::ShowMode(int mode) {
  if (!GetSafeHwnd()) return;
  switch (mode) {
    case 0:
      ShowHomeFrame(156);
      break;
    case 1: {
      // The movie comes first because ShowMediaPanel makes the movie's window the parent of the
      // panel.
      ShowHomeFrame(234);
      // RDW_UPDATENOW paints the movie at once, before the panel is created over it.
      if (m_pFlash && m_pFlash->GetSafeHwnd())
        m_pFlash->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      AddModeHistory(22);
      ShowMediaPanel();
      CRect client;
      GetClientRect(&client);
      // Sends the view its own current size, so that its size handling runs again now that the
      // panel exists.
      SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
      if (CWnd* frame = NotifyTarget()) frame->SendMessage(WM_RESIZEFRAME, 0, 0);
      break;
    }
    case 2:
      ShowAtlasMode();
      break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      // Indexed by mode, so the first three zeros are only padding. Modes 6 and 7 map to 32 and
      // 31, in that order.
      static constexpr int kTypeIndex[] = {0, 0, 0, 19, 29, 30, 32, 31};
      // Home frames lie 78 apart from 156 on: mode 3 gives 390, mode 5 gives 546 and mode 7 gives
      // 702. Modes 0 and 1 fit the same series with 156 and 234.
      ShowHomeFrame(156 + 78 * mode);
      AddModeHistory(kTypeIndex[mode]);
      // Has to follow ShowHomeFrame, since the quotation is set as a variable of the loaded movie.
      if (mode == 5) ShowQuoteOfTheDay();
      break;
    }
    default:
      ShowMovie(0, CString());
      break;
  }
  // Tested again because the steps above send messages to other windows, whose handlers run before
  // the calls return.
  if (!GetSafeHwnd()) return;
  Invalidate();
  UpdateWindow();
  IQVDisplayHost* host = GetDisplayHost();
  if (CWnd* main = host ? host->GetMainFrame() : nullptr)
    if (main->GetSafeHwnd()) main->SetFocus();
}

// A home movie that is already loaded only jumps to the frame; otherwise it is loaded again
// through ShowMovie, which picks its own starting frame.
void CQVHabView::ShowHomeFrame(int frame) {
  if (m_pFlash && m_strMovie.CompareNoCase(kHomeMovie) == 0)
    m_pFlash->GotoFrame(frame);
  else
    ShowMovie(frame, CString());
}

// Replaces whatever the view shows with a movie from the host's GUI folder. An empty path stands
// for the home movie.
void CQVHabView::ShowMovie(int frame, const CString& path) {
  CRect client;
  GetClientRect(&client);
  ReleaseRenderer();
  DestroyFlash();
  if (path.IsEmpty()) {
    m_strNewMovie = kHomeMovie;
    // For the home movie the caller's frame is not used: the first showing starts at 0, later ones
    // at 12.
    frame = m_bFirstShow ? 0 : 12;
    m_bFirstShow = FALSE;
  } else {
    m_strNewMovie = path;
  }
  IQVDisplayHost* host = GetDisplayHost();
  const CString gui = host ? host->GetGuiPath() : CString();
  const CString bin = host ? host->GetBinPath() : CString();
  // The nothrow form gives null when memory runs out, which the test below relies on; plain new
  // would throw instead.
  m_pFlash = new (std::nothrow) CQVFlashContainer(gui + m_strNewMovie, bin);
  // ShowHomeFrame compares this name to decide whether a jump is enough, so it must follow every
  // change of movie.
  m_strMovie = m_strNewMovie;
  m_strNewMovie.Empty();
  if (!m_pFlash) {
    ::MessageBoxA(GetSafeHwnd(), "Pb de sommaire", "", MB_OK);
    return;
  }
  LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  // Created without WS_VISIBLE, so the window stays hidden until the movie has loaded and
  // ShowWindow runs.
  if (!m_pFlash->CreateEx(0, className, "FlashContainer", WS_CHILD, 0, 0, client.Width(), client.Height(), m_hWnd,
                          nullptr))
    return;
  if (!m_pFlash->CreateMovie(this, client.Width(), client.Height(), frame)) {
    // The window goes before the object, which would otherwise leave a
    // window without its object behind.
    DestroyFlash();
    return;
  }
  // The browser is given the window handle, so this must come after CreateEx has succeeded.
  if (m_pBrowser) m_pBrowser->SetServerParamB(static_cast<LONG>(reinterpret_cast<UINT_PTR>(m_pFlash->m_hWnd)));
  m_pFlash->ShowWindow(SW_SHOW);
}

void CQVHabView::PlayMovie() {
  if (m_pFlash) m_pFlash->Play();
}

// Puts the list renderer beside the movie. Too few resources leave the movie alone and notify the
// frame with code 2; a failed window falls back to the home movie.
void CQVHabView::ShowMediaPanel() {
  CWaitCursor wait;
  ReleaseRenderer();
  if (!CreateRoleRenderer(QV_VAL_CLSID_HABLISTE)) return;
  if (!HasResourcesForRenderer()) {
    ReleaseRenderer();
    NotifyNoResources(2);
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Scales kMoviePart from a layout 820 wide: a client width of 820 starts the panel at
  // kMoviePart, one of 1640 at twice that. Multiplying before dividing keeps the integer division
  // from losing the fraction early.
  const int x = client.Width() * kMoviePart / 820;
  IQVDisplayHost* host = GetDisplayHost();
  m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
  m_pHabilleur->SetItemDescription(nullptr);
  m_pHabilleur->SetSoundManager(host ? host->GetSoundManager() : nullptr);
  m_pHabilleur->SetBrowser(m_pBrowser);
  // Without a movie window the panel becomes a direct child of the view.
  const HWND parent = m_pFlash && m_pFlash->GetSafeHwnd() ? m_pFlash->m_hWnd : m_hWnd;
  const HRESULT hr =
      m_pHabilleur->CreateWindowAtl(0, parent, Short(x), 0, Short(client.Width()), Short(client.Height()));
  if (FAILED(hr)) {
    ReleaseRenderer();
    ShowMode(-1);
  }
}

// Builds the atlas renderer in place of the movie and any earlier renderer, and feeds it fully
// before its window is created.
void CQVHabView::ShowAtlasMode() {
  CWaitCursor wait;
  DestroyFlash();
  ReleaseRenderer();
  CLSID clsid = GUID_NULL;
  if (!CreateRoleRenderer(QV_VAL_CLSID_HABMODE2, &clsid)) {
    DebugMessage(kNoRendererText);
    // The history entry is made here too; the resource and window failures below return without
    // one.
    AddModeHistory(28, 68569);
    return;
  }
  // DisplayElement compares this class to decide whether the atlas renderer can be kept for the
  // next element.
  m_clsidHabilleur = clsid;
  if (!HasResourcesForRenderer()) {
    ReleaseRenderer();
    NotifyNoResources(2);
    return;
  }
  IQVDisplayHost* host = GetDisplayHost();
  m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
  m_pHabilleur->SetItemDescription(nullptr);
  m_pHabilleur->SetSoundManager(host ? host->GetSoundManager() : nullptr);
  m_pHabilleur->SetBrowser(m_pBrowser);
  CString title;
  title.LoadString(61303);
  SendTitle(title);
  m_pHabilleur->SetTitle(Text(title));
  ComPtr<IQVHabilleur2> h2;
  if (m_pSkin && SUCCEEDED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2)
    h2->SetSkinFolder(Text(m_pSkin->GetFolder()));
  CRect client;
  GetClientRect(&client);
  if (FAILED(m_pHabilleur->CreateWindowAtl(0, m_hWnd, 0, 0, Short(client.Width()), Short(client.Height())))) {
    DebugMessage(kWindowFailText);
    ReleaseRenderer();
    // The low word carries command 32700 and the high word 287; the frame handles it before the
    // call returns.
    if (CWnd* frame = NotifyTarget()) frame->SendMessage(WM_COMMAND, MAKEWPARAM(32700, 287), 0);
    return;
  }
  AddModeHistory(28, 68569);
}

// Shows the media documents among refs in the list renderer, fed with their article ids as one
// text joined by bars. The array is only read.
void CQVHabView::ShowDocumentList(CQVDocRefArray& refs) {
  CWaitCursor wait;
  m_bSoundGiven = FALSE;
  m_bExclusiveSound = FALSE;
  ReleaseRenderer();
  DestroyFlash();
  CString list;
  for (int i = 0; i < refs.GetSize(); ++i) {
    const auto* ref = static_cast<const CQVDocRef*>(refs.GetAt(i));
    // Null entries and references whose type is not in kListTypes are left out, so the list can
    // end up empty even if refs is not.
    if (!ref) continue;
    bool media = false;
    for (int index : kListTypes) media = media || IsTypeIndex(ref->m_nBase, {index});
    if (!media) continue;
    CString id;
    id.Format("%d|", static_cast<int>(ref->m_nIdArticle));
    list += id;
  }
  // Must come before the trimming below, which would otherwise ask Left for -1 characters.
  if (list.IsEmpty()) {
    DebugMessage(
        "L'article sélectionné ne contient pas de document(s) correspondant au monde courant.\nLa Version suivante du "
        "moteur fera le filtre.");
    return;
  }
  // Drops the bar after the last id: "12|15|" becomes "12|15".
  list = list.Left(list.GetLength() - 1);
  if (!CreateRoleRenderer(QV_VAL_CLSID_HABLISTE)) return;
  IQVDisplayHost* host = GetDisplayHost();
  m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
  m_pHabilleur->LoadDocument(Text(list));
  m_pHabilleur->SetSoundManager(host ? host->GetSoundManager() : nullptr);
  m_pHabilleur->SetBrowser(m_pBrowser);
  if (FAILED(MountRenderer())) ReleaseRenderer();
}

void CQVHabView::ShowQuiz() {
  CWaitCursor wait;
  // Makes the next DisplayElement create a fresh renderer instead of reusing the quiz one. It is
  // set before the early returns, so it holds even if the quiz fails to open.
  m_bForceNewHabilleur = TRUE;
  DestroyFlash();
  ReleaseRenderer();
  if (!CreateRoleRenderer(QV_VAL_CLSID_HABQUIZ)) return;
  if (!HasResourcesForRenderer()) {
    ReleaseRenderer();
    NotifyNoResources(2);
    return;
  }
  IQVDisplayHost* host = GetDisplayHost();
  // The quiz renderer is given the engine key, where the other renderers of this view get the
  // product key.
  m_pHabilleur->SetRegistryKey(Text(QV_KEY_ENGINE));
  m_pHabilleur->SetItemDescription(nullptr);
  m_pHabilleur->SetSoundManager(host ? host->GetSoundManager() : nullptr);
  m_pHabilleur->SetBrowser(m_pBrowser);
  m_pHabilleur->SetTitle(Text("Quiz"));
  CRect client;
  GetClientRect(&client);
  if (FAILED(m_pHabilleur->CreateWindowAtl(0, m_hWnd, 0, 0, Short(client.Width()), Short(client.Height())))) {
    ReleaseRenderer();
    ShowMode(-1);
    return;
  }
  // Reached only once the quiz window exists, so a failed quiz leaves the mode bar as it was.
  if (host) host->SetModeBarWorld(-1);
}

// Shows the all-items renderer of world 4, 5 or 7; another number returns before anything is
// changed. If the renderer or its window cannot be created, the home frame of the mode with the
// same number is shown instead.
void CQVHabView::ShowWorldAll(int world) {
  struct All {
    LPCSTR role;
    UINT title;
    LONG idArticle;
    int typeIndex;
  };
  const All* all = nullptr;
  // The last number matches the type index that ShowMode records for the same mode: 29 for 4, 30
  // for 5 and 31 for 7.
  static const All kWorld4{QV_VAL_CLSID_HABWORLD4, 3026, 3382, 29};
  static const All kWorld5{QV_VAL_CLSID_HABWORLD5, 3027, 3475, 30};
  static const All kWorld7{QV_VAL_CLSID_HABWORLD7, 3028, 2982, 31};
  if (world == 4) all = &kWorld4;
  if (world == 5) all = &kWorld5;
  if (world == 7) all = &kWorld7;
  if (!all) return;
  CWaitCursor wait;
  SetStatus(V2_ISPREPAREDISPLAY);
  CString name;
  name.LoadString(all->title);
  // The bold markup goes to the parent's title and to the renderer; the history entry below keeps
  // the plain name.
  const CString title = "<B>" + name + "</B>";
  DestroyFlash();
  CRect client;
  GetClientRect(&client);
  ReleaseRenderer();
  if (!CreateRoleRenderer(all->role)) {
    DebugMessage(kNoRendererText);
    SetStatus(V2_ISREADY);
    ShowMode(world);
    m_nSoundRule = 1;
    return;
  }
  if (!HasResourcesForRenderer()) {
    ReleaseRenderer();
    NotifyNoResources(0);
  } else {
    m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
    SendTitle(title);
    m_pHabilleur->SetTitle(Text(title));
    // A null document stands for no particular item, as with an empty label in DisplayElement.
    m_pHabilleur->LoadDocument(nullptr);
    m_pHabilleur->SetBrowser(m_pBrowser);
    m_bSoundGiven = FALSE;
    m_bExclusiveSound = FALSE;
    ComPtr<IQVHabilleur2> h2;
    if (m_pSkin && SUCCEEDED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2)
      h2->SetSkinFolder(Text(m_pSkin->GetFolder()));
    if (FAILED(MountRenderer())) {
      DebugMessage(kWindowFailText);
      ReleaseRenderer();
      // ShowMode records its own history entry, so the entry below is made only when the mount
      // succeeded.
      ShowMode(world);
    } else if (IQVDisplayHost* host = GetDisplayHost()) {
      CQVDocRef entry;
      entry.m_strTitle = name;
      entry.m_strLabel.Empty();
      entry.m_strRef.Empty();
      entry.m_nIDL = 0;
      entry.m_nId3 = 0;
      entry.m_nFlags = 0;
      entry.m_nIdArticle = all->idArticle;
      entry.m_nBase = host->GetTypeId(all->typeIndex);
      host->AddHistoryEntry(entry);
    }
  }
  // Reached by success, by lack of resources and by a failed window alike, so the host does not
  // stay in the preparing state.
  SetStatus(V2_ISREADY);
  m_nSoundRule = 1;
}
