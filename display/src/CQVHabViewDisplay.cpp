// The central view's display road (DisplayElement), its sound rule and the
// table road (OpenTableFile).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/bstr.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "display/CQVHabView.h"
#include "display/CQVFlashContainer.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "display/QVRendererRoles.h"
#include "dialogs/msgbox.h"
#include "mfc/CFrameWnd.h"
#include "imaging/DibHelpers.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/prefix.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageBox.h"
#include "skin/CQVSkin.h"
#include "QVRendererText.h"

namespace {

using qv::com::ComPtr;

// Limits a size to 0 to 32767 before it is passed on as a 16-bit value: -5 becomes 0 and 40000
// becomes 32767, where a bare cast would turn 40000 into a negative number.
SHORT Short(LONG v) { return static_cast<SHORT>(v < 0 ? 0 : v > 32767 ? 32767 : v); }

using Text = QVRendererText;

// The table files the road reads whole are pages of text: bounded.
constexpr std::uintmax_t kMaxTableFile = 4u << 20;

}  // namespace

// Prefers the parent frame, then the top-level parent unless that is the view itself, then the
// direct parent. The result can still be null, so callers test it before sending.
CWnd* CQVHabView::NotifyTarget() const {
  if (CWnd* frame = GetParentFrame()) return frame;
  CWnd* top = GetTopLevelParent();
  return top && top != this ? top : GetParent();
}

// The header lives on the stack, which works because SendMessage returns only after the receiver
// has handled it; a posted message would point at dead memory.
void CQVHabView::NotifyDisplayEnded() {
  CWnd* target = NotifyTarget();
  if (!target || !GetSafeHwnd()) return;
  NMHDR hdr{m_hWnd, kNotifyId, static_cast<UINT>(kDisplayEnded)};
  target->SendMessage(WM_NOTIFY, kNotifyId, reinterpret_cast<LPARAM>(&hdr));
}

// WM_NORESOURCES serves both as the sender id and as wParam, while the notification code carries
// the caller's number: ShowWorldAll passes 0, the media panel, atlas and quiz pass 2.
void CQVHabView::NotifyNoResources(int code) {
  CWnd* target = NotifyTarget();
  if (!target || !GetSafeHwnd()) return;
  NMHDR hdr{m_hWnd, WM_NORESOURCES, static_cast<UINT>(code)};
  target->SendMessage(WM_NOTIFY, WM_NORESOURCES, reinterpret_cast<LPARAM>(&hdr));
}

void CQVHabView::SetStatus(UINT code) {
  if (IQVDisplayHost* host = GetDisplayHost()) host->SetStatusCode(code);
}

// Stays silent unless the host is in debug mode, so the failure texts of the display roads
// normally reach nobody and the status code and notifications have to tell the outcome.
void CQVHabView::DebugMessage(LPCSTR text) {
  IQVDisplayHost* host = GetDisplayHost();
  if (host && host->IsDebug()) ::MessageBoxA(GetSafeHwnd(), text, "", MB_OK);
}

void CQVHabView::ShowString(UINT id) {
  CString text;
  text.LoadString(id);
  CString found;
  CQVMessageBox box(text, &found, CString(), CString(), CString(), QV_MSGBOX_OK, 0, m_pSkin);
  box.DoModal();
}

// The lambda captures nothing, so the view travels as the last argument and comes back as self. A
// FALSE result makes DisplayElement drop the renderer before any window is created for it.
BOOL CQVHabView::ApplySoundRule(REFCLSID clsid, LONG kind) {
  IQVDisplayHost* host = GetDisplayHost();
  return QVApplySoundRule(
      m_pHabilleur, host ? host->GetSoundManager() : nullptr, m_nSoundRule, clsid, kind, m_bSoundGiven,
      m_bExclusiveSound, [](void* self, UINT id) { static_cast<CQVHabView*>(self)->ShowString(id); }, this);
}

// Gives the renderer the whole client area; its preferred size only decides whether the frame is
// asked to resize first. The renderer must already be set, as m_pHabilleur is used without a test.
HRESULT CQVHabView::MountRenderer() {
  CRect client;
  GetClientRect(&client);
  LONG width = 0, height = 0;
  if (SUCCEEDED(m_pHabilleur->GetPreferredSize(&width, &height)) &&
      (width > client.Width() || height > client.Height())) {
    if (CWnd* frame = NotifyTarget()) frame->SendMessage(WM_RESIZEFRAME, 0, 0);
    // The resize request was handled before SendMessage returned, so the client area is read
    // again; the old rectangle could give the renderer an outdated size.
    GetClientRect(&client);
  }
  return m_pHabilleur->CreateWindowAtl(0, m_hWnd, 0, 0, Short(client.Width()), Short(client.Height()));
}

// Returns 0 once the element is shown, otherwise 1 or the mount's HRESULT. The order matters: the
// element yields its description, the description yields the renderer class, and the class decides
// whether the current renderer can stay. A new renderer gets its title, document, browser and
// sound before its window is created.
int CQVHabView::DisplayElement(const CQVDocRef& ref, const CString& title, const CString& state) {
  CWaitCursor wait;
  IQVDisplayHost* host = GetDisplayHost();
  SetStatus(V2_ISPREPAREDISPLAY);

  // Ends the road on a failure before a renderer was chosen or mounted.
  auto fail = [&](LPCSTR message) {
    if (message) DebugMessage(message);
    SetStatus(V2_ISREADY);
    NotifyDisplayEnded();
    return 1;
  };

  // Reuse needs a type of the current mode, a live renderer and no forced renewal, and further
  // down also the same class. The force flag is used up here, even if this display fails later.
  BOOL reuse = IsTypeOfCurrentMode(ref.m_nBase) && m_pHabilleur && !m_bForceNewHabilleur;
  m_bForceNewHabilleur = FALSE;
  // References of these types are fed by their label text; the others are fed by the item
  // description fetched from the server.
  const BOOL labelRule = IsTypeIndex(ref.m_nBase, {29, 30, 31, 64, 65, 66});

  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  ComPtr<IUnknown> element;
  if (!server || FAILED(server->GetDataElement2(ref.m_nIdArticle, ref.m_nBase, element.put())) || !element)
    return fail("GetDataElement2 y veut pas faire kécekidoit (base ou IdArticle pas joli-joli)");
  ComPtr<IQVItemDescription> item;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())) || !item)
    return fail("Echec dans la récupération du IQVItemDescription");

  CLSID clsid = GUID_NULL;
  if (FAILED(server->GetHabOfElement(item.get(), &clsid))) {
    // Clearing the remembered class keeps a later display from matching its renderer class against
    // an outdated one.
    m_clsidHabilleur = GUID_NULL;
    m_nSoundRule = 1;
    return fail("GetHabOfElement ne souhaite pas nous donner de clsid d'habilleur\nTant pis.");
  }
  // Has to be compared before the next line overwrites the remembered class, or every class would
  // seem unchanged.
  if (!IsEqualCLSID(clsid, m_clsidHabilleur)) reuse = FALSE;
  m_clsidHabilleur = clsid;

  if (!reuse) {
    // The old renderer must be released first: CoCreateInstance writes straight into m_pHabilleur,
    // and the earlier reference would be lost.
    DestroyFlash();
    ReleaseRenderer();
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, reinterpret_cast<void**>(&m_pHabilleur))) ||
        !m_pHabilleur) {
      m_pHabilleur = nullptr;
      return fail("La récupération de l'habilleur grace au clsid semble pas top top...");
    }
    m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
  }

  ComPtr<IQVHabilleur2> h2;
  // The second interface is optional. An empty h2 means the renderer lacks it, and the steps below
  // that need it are skipped.
  if (FAILED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void()))) h2.reset();
  LONG kind = 0;
  BOOL sufficient = TRUE;
  if (h2) {
    LONG percent = 0;
    // Five points are added to the stated need as a margin, and the sum is clamped to fit a WORD:
    // 20 asks for 25, and 70000 asks for 65535 instead of wrapping round. A reused renderer is not
    // checked again.
    if (SUCCEEDED(h2->GetResourceNeeds(&kind, &percent)) && !reuse)
      sufficient = HasFreeSystemResources(static_cast<WORD>(std::clamp<LONG>(percent + 5, 0, 0xFFFF)));
    h2->SetItemId(ref.m_nIDL);
  }
  if (!sufficient) {
    ReleaseRenderer();
    // The frame learns first that the display ended, then why.
    NotifyDisplayEnded();
    NotifyNoResources();
    return 1;
  }

  SetRendererState(state);
  // The caller's title wins. Without one, the label types and type index 32 use the reference's
  // own title, and the others ask the server, whose string is freed here even if the call failed.
  CString shownTitle = title;
  if (shownTitle.IsEmpty()) {
    if (labelRule || IsTypeIndex(ref.m_nBase, {32})) {
      shownTitle = ref.m_strTitle;
    } else {
      BSTR text = nullptr;
      if (SUCCEEDED(server->GetTitle(1, ref.m_nIdArticle, ref.m_nBase, &text)) && text)
        shownTitle = CString(text, static_cast<int>(SysStringLen(text)));
      SysFreeString(text);
    }
  }
  SetWindowText(shownTitle);
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER_CHANGETITLE, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(shownTitle)));
  m_pHabilleur->SetTitle(Text(shownTitle));

  if (labelRule) {
    // An empty label is passed as null, not as empty text.
    if (ref.m_strLabel.IsEmpty())
      m_pHabilleur->LoadDocument(nullptr);
    else
      m_pHabilleur->LoadDocument(Text(ref.m_strLabel));
  } else {
    m_pHabilleur->SetItemDescription(item.get());
    // Only this role gets a document text on top of the item description.
    if (IsRendererOfRole(QV_VAL_CLSID_HABMOT, clsid)) {
      CString text;
      // A search hit carries its score in bits 16 to 23 (the grouped list
      // reads it), which puts it above 255: it is fed the query too, or no
      // document opened from the results would show its words highlighted.
      const bool scored = (ref.m_nFlags & 0x00FF0000) != 0;
      // Flags 1 to 255, or any bit in 16 to 23, select the query text. With flags 0x00500000 the
      // renderer gets "Mot:" and the query; with 0 or 256 and an m_nIDL of 42 it gets "42".
      if ((ref.m_nFlags >= 1 && ref.m_nFlags <= 255) || scored)
        text = "Mot:" + (host ? host->GetAnalysedForm2() + host->GetSearchFieldText() : CString()) + "/";
      else
        text.Format("%d", static_cast<int>(ref.m_nIDL));
      m_pHabilleur->LoadDocument(Text(text));
    }
  }

  if (!reuse) {
    // A reused renderer skips this block because it received its browser and sound handling when
    // it was created.
    m_pHabilleur->SetBrowser(m_pBrowser);
    if (!ApplySoundRule(clsid, kind)) {
      ReleaseRenderer();
      NotifyDisplayEnded();
      return 1;
    }
  }
  if (h2 && m_pSkin) h2->SetSkinFolder(Text(m_pSkin->GetFolder()));

  int result = 0;
  if (!reuse) {
    const HRESULT hr = MountRenderer();
    // Stricter than the other users of MountRenderer: a success code other than S_OK, such as
    // S_FALSE, also counts as a failed mount here.
    if (FAILED(hr) || hr != S_OK) {
      DebugMessage(
          "Vilain habilleur qui veut pas se monter\nalors ke c était presque bon.\n Echouer au CreateWindowAtl ... "
          "Snirf... Si près du but ...");
      ReleaseRenderer();
      SetStatus(V2_ISREADY);
      NotifyDisplayEnded();
      return hr ? static_cast<int>(hr) : 1;
    }
  }
  NotifyDisplayEnded();
  item.reset();
  element.reset();
  SetStatus(V2_ISREADY);
  // The sound rule returns to 1 after a successful display, so another value set beforehand does
  // not carry over to the next one.
  m_nSoundRule = 1;
  return result;
}

// Shows a table from a path with the renderer of the table role. FALSE comes only from a renderer
// that could not be created.
BOOL CQVHabView::OpenTableFile(const CString& path) {
  DestroyFlash();
  ReleaseRenderer();
  GetRendererRole(QV_VAL_CLSID_HABTABLEAU, &m_clsidHabilleur);
  if (FAILED(CoCreateInstance(m_clsidHabilleur, nullptr, CLSCTX_ALL, IID_IQVHabilleur,
                              reinterpret_cast<void**>(&m_pHabilleur))) ||
      !m_pHabilleur) {
    m_pHabilleur = nullptr;
    DebugMessage("Cocreate habilleur tableau = echec");
    return FALSE;
  }
  m_pHabilleur->SetRegistryKey(Text(QV_KEY_PRODUCT));
  // The lowered copy serves only this test; the file is opened with the path as given. "Cache"
  // anywhere in the path, folder names included, selects the text branch.
  CString lower = path;
  lower.MakeLower();
  if (lower.Find("cache") >= 0) {
    // A generated page: its text goes to the renderer.
    CString contents;
    std::filesystem::path host;
    std::error_code ec;
    // The size is tested before anything is read. A path that cannot be mapped, a size that cannot
    // be had or a file above 4194304 bytes leaves contents empty, and the renderer then gets the
    // bare "script#type|" prefix.
    if (qv::prefix::to_host(static_cast<LPCSTR>(path), host) && std::filesystem::file_size(host, ec) <= kMaxTableFile &&
        !ec) {
      std::ifstream in(host, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      contents = CString(bytes.data(), static_cast<int>(bytes.size()));
    }
    m_pHabilleur->LoadDocument(Text("script#type|" + contents));
  } else {
    m_pHabilleur->LoadDocument(Text("file#type|" + path));
  }
  m_pHabilleur->SetBrowser(m_pBrowser);
  ComPtr<IQVHabilleur2> h2;
  if (m_pSkin && SUCCEEDED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2)
    h2->SetSkinFolder(Text(m_pSkin->GetFolder()));
  MountRenderer();
  // Hands the keyboard to the view's first child window, if there is one.
  if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(child);
  return TRUE;
}
