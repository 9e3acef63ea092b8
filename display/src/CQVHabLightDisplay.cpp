// The light viewer's display roads: a document (DisplayElement), and the
// fixed renderers (converter, conjugation table, table or script file).

#include <algorithm>

#include "QVRendererText.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "display/CQVHabLight.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "docref/QVDocRefArray.h"
#include "display/QVRendererRoles.h"
#include "imaging/DibHelpers.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CFile.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageBox.h"
#include "skin/CQVSkin.h"

namespace {

using qv::com::ComPtr;

// The table and script files the table road reads whole are pages of text.
constexpr DWORD kMaxTableFile = 4u << 20;
constexpr int kBandTextGap = 15;  // the text buttons end 15 pixels above the foot
constexpr int kOpenWidth = 115, kCloseWidth = 65;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// A caption string with the title as %1 (the title alone when the string
// is missing).
CString Formatted(UINT id, const CString& title) {
  const CString format = LoadText(id);
  if (format.IsEmpty()) return title;
  CString out;
  out.FormatMessage(format, static_cast<LPCSTR>(title));
  return out;
}

}  // namespace

// SendMessage is synchronous, so the parent has finished handling the notice before this returns,
// and the header can live on the stack. Nothing is sent once either window is gone.
void CQVHabLight::Notify(int code) {
  if (!m_hParent || !::IsWindow(m_hParent) || !m_hWnd) return;
  NMHDR hdr{m_hWnd, kNotifyId, static_cast<UINT>(code)};
  ::SendMessage(m_hParent, WM_NOTIFY, kNotifyId, reinterpret_cast<LPARAM>(&hdr));
}

// Here WM_NORESOURCES stands in the id place, both in the header and in wParam, with a fixed code
// of 1. The parent tells this notice from those of Notify by the id, not by the code.
void CQVHabLight::NotifyNoResources() {
  if (!m_hParent || !::IsWindow(m_hParent) || !m_hWnd) return;
  NMHDR hdr{m_hWnd, WM_NORESOURCES, 1};
  ::SendMessage(m_hParent, WM_NOTIFY, WM_NORESOURCES, reinterpret_cast<LPARAM>(&hdr));
}

void CQVHabLight::SetStatus(UINT code) {
  if (IQVDisplayHost* host = GetDisplayHost()) host->SetStatusCode(code);
}

// The box is modal, so the caller waits here in debug mode. It reports only: callers still do
// their own cleanup.
void CQVHabLight::DebugMessage(LPCSTR text) {
  IQVDisplayHost* host = GetDisplayHost();
  if (host && host->IsDebug()) ::MessageBoxA(GetSafeHwnd(), text, "", MB_OK);
}

void CQVHabLight::ShowString(UINT id) {
  CString found;
  CQVMessageBox box(LoadText(id), &found, CString(), CString(), CString(), QV_MSGBOX_OK, 0, m_pSkin);
  box.DoModal();
}

// The indexes are positions in the host's type table, not type ids; the ids are looked up through
// the host at each call. A base of 0 matches nothing, even if the host answers 0 for an index.
BOOL CQVHabLight::IsTypeIndex(LONG base, std::initializer_list<int> indexes) const {
  IQVDisplayHost* host = GetDisplayHost();
  if (!host || base == 0) return FALSE;
  for (int i : indexes)
    if (host->GetTypeId(i) == base) return TRUE;
  return FALSE;
}

// IQVHabilleur2 is optional: a renderer that lacks it is used without a skin folder.
void CQVHabLight::GiveSkinFolder() {
  if (!m_pHabilleur || !m_pSkin) return;
  ComPtr<IQVHabilleur2> h2;
  if (SUCCEEDED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2)
    h2->SetSkinFolder(QVRendererText(m_pSkin->GetFolder()));
}

// The lambda captures nothing, so this object travels beside it as the self argument and is cast
// back for ShowString. A FALSE result makes DisplayElement drop the renderer.
BOOL CQVHabLight::ApplySoundRule(REFCLSID clsid, LONG kind) {
  IQVDisplayHost* host = GetDisplayHost();
  return QVApplySoundRule(
      m_pHabilleur, host ? host->GetSoundManager() : nullptr, m_nSoundRule, clsid, kind, m_bSoundGiven,
      m_bExclusiveSound, [](void* self, UINT id) { static_cast<CQVHabLight*>(self)->ShowString(id); }, this);
}

// The reference is kept in m_pDocRef and shown through a list of one. The test skips copying the
// member onto itself when the caller passes the stored reference back.
HRESULT CQVHabLight::DisplayReference(const CQVDocRef& ref, CString& title, CString& state) {
  if (&ref != m_pDocRef) *m_pDocRef = ref;
  CQVDocRefArray one;
  one.Add(m_pDocRef);
  return DisplayElement(one, 0, title, state);
}

// Resolves the reference to an element, its description and a renderer class, then creates, fills,
// sizes and shows that renderer. The earlier renderer is released only once the class is known, so
// a failed lookup does not take it away. The last parameter is not used.
HRESULT CQVHabLight::DisplayElement(CQVDocRefArray& refs, int index, CString& title, CString&) {
  CWaitCursor wait;
  IQVDisplayHost* host = GetDisplayHost();
  // Each later exit sets the status back to ready, except the one for short resources.
  SetStatus(V2_ISPREPAREDISPLAY);
  // Ends the road on a failure: ready again, the frame told.
  auto fail = [&](LPCSTR message) {
    if (message) DebugMessage(message);
    SetStatus(V2_ISREADY);
    Notify(kDisplayEnded);
    return static_cast<HRESULT>(E_POINTER);
  };
  // The order matters: the index is checked against the bounds before GetAt reads the entry. The
  // window comes first because everything below is mounted in it.
  if (!GetSafeHwnd() || index < 0 || index >= refs.GetSize() || !refs.GetAt(index)) return fail(nullptr);
  // A copy, so the steps below do not depend on the list or on the object it points to.
  const CQVDocRef ref = *static_cast<CQVDocRef*>(refs.GetAt(index));
  // Documents of these types are handed to the renderer as their label text; the others go as an
  // item description.
  const BOOL useLabel = IsTypeIndex(ref.m_nBase, {29, 30, 31, 64, 65, 66});

  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  ComPtr<IUnknown> element;
  if (!server || FAILED(server->GetDataElement2(ref.m_nIdArticle, ref.m_nBase, element.put())) || !element) {
    CString message;
    message.Format("Le GetElement du dataObj est défaillant pour l'article : %d", static_cast<int>(ref.m_nIdArticle));
    return fail(message);
  }
  ComPtr<IQVItemDescription> item;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())) || !item)
    return fail("Echec dans la récupération du IQVItemDescription");
  CLSID clsid = GUID_NULL;
  if (FAILED(server->GetHabOfElement(item.get(), &clsid)))
    return fail("GetHabOfElement ne souhaite pas nous donner de clsid d'habilleur\nTant pis.");

  // A new renderer for every display.
  ReleaseRenderer();
  // The member receives the reference itself, so from here each failure path has to call
  // ReleaseRenderer.
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, reinterpret_cast<void**>(&m_pHabilleur))) ||
      !m_pHabilleur) {
    m_pHabilleur = nullptr;
    return fail("La récupération de l'habilleur grace au clsid semble pas top top...");
  }
  m_pHabilleur->SetRegistryKey(QVRendererText(QV_KEY_PRODUCT));
  ComPtr<IQVHabilleur2> h2;
  // A null h2 marks a renderer with only the basic interface; the tests below rely on it.
  if (FAILED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void()))) h2.reset();
  LONG kind = 0;
  // Starts as TRUE so that a renderer that cannot state its needs is still shown.
  BOOL enough = TRUE;
  if (h2) {
    // The need is tested with a margin of 5, held in the range of a WORD: a stated 20 asks for 25,
    // and a stated -10 asks for 0.
    LONG percent = 0;
    if (SUCCEEDED(h2->GetResourceNeeds(&kind, &percent)))
      enough = HasFreeSystemResources(static_cast<WORD>(std::clamp<LONG>(percent + 5, 0, 0xFFFF)));
    h2->SetItemId(ref.m_nIDL);
  }
  if (!enough) {
    // The frame's own message says why; the status stays for it.
    ReleaseRenderer();
    // The road ends here without fail(), so the parent gets this notice in place of kDisplayEnded.
    NotifyNoResources();
    return E_POINTER;
  }

  if (useLabel)
    m_pHabilleur->LoadDocument(QVRendererText(ref.m_strLabel));
  else
    m_pHabilleur->SetItemDescription(item.get());

  // A title from the caller wins. One found here goes back through the reference, while the
  // caption built from it below stays in this window.
  if (title.IsEmpty()) {
    if (useLabel || IsTypeIndex(ref.m_nBase, {32, 67})) {
      title = ref.m_strTitle;
    } else {
      BSTR text = nullptr;
      // The length comes from the BSTR itself. If no text was set, the pointer is still null and
      // SysFreeString accepts that.
      if (SUCCEEDED(server->GetTitle(1, ref.m_nIdArticle, ref.m_nBase, &text)) && text)
        title = CString(text, static_cast<int>(SysStringLen(text)));
      SysFreeString(text);
    }
  }
  // The first matching pair of types decides. Four pairs wrap the title in a string, the last two
  // replace it, and a type outside them shows the plain title.
  CString caption = title;
  if (IsTypeIndex(ref.m_nBase, {29, 64}))
    caption = Formatted(61430, title);
  else if (IsTypeIndex(ref.m_nBase, {31, 66}))
    caption = Formatted(61431, title);
  else if (IsTypeIndex(ref.m_nBase, {30, 65}))
    caption = Formatted(61432, title);
  else if (IsTypeIndex(ref.m_nBase, {32, 67}))
    caption = Formatted(61433, title);
  else if (IsTypeIndex(ref.m_nBase, {19, 54}))
    caption = LoadText(61304);
  else if (IsTypeIndex(ref.m_nBase, {28, 63}))
    caption = LoadText(61303);
  m_strCaption = caption;
  PaintCaption();
  m_pHabilleur->SetTitle(QVRendererText(caption));
  m_pHabilleur->SetBrowser(m_pBrowser);

  // Settled before the renderer's window is created, so a refusal leaves no window to undo. No
  // debug text is given, since the rule has ShowString for its own messages.
  if (!ApplySoundRule(clsid, kind)) {
    ReleaseRenderer();
    return fail(nullptr);
  }
  if (h2 && m_pSkin) h2->SetSkinFolder(QVRendererText(m_pSkin->GetFolder()));

  // The renderer's size: at least 350 square, within the screen.
  LONG cx = 0, cy = 0;
  // Both sizes start at 0, so a renderer that writes nothing gets the minimum on each side.
  m_pHabilleur->GetPreferredSize(&cx, &cy);
  if (cx < kMinRenderer) cx = kMinRenderer;
  if (cy <= 0) cy = kMinRenderer;
  CRect window;
  GetWindowRect(&window);
  const int maxW = ::GetSystemMetrics(SM_CXMAXIMIZED), maxH = ::GetSystemMetrics(SM_CYMAXIMIZED);
  // Keeps the right edge on the screen, counting 8 pixels of frame. With the window at 100, a
  // width of 1300 and a limit of 1296, the sum 1408 is too wide and cx becomes 1188.
  if (window.left + cx + 8 > maxW) cx = maxW - window.left - 8;
  if (window.top + cy + 73 > maxH) cy = maxH - window.top - 95;
  const SHORT w = QVRendererExtent(cx), h = QVRendererExtent(cy);
  // The child starts below the tool band. The result is kept and judged only after the frame has
  // been sized.
  const HRESULT created = m_pHabilleur->CreateWindowAtl(1, m_hWnd, 0, kToolBand, w, h);
  m_rcRenderer.SetRect(0, 0, w, h);
  // This flag steers the rest: it hides the open button, moves the close button to the right, and
  // skips the late document load at the end.
  m_bNotWordRenderer = !IsRendererOfRole(QV_VAL_CLSID_HABMOT, clsid);
  m_nLegendHeight = kLegendMin;
  // The frame is larger than the renderer by 8 across and 95 down: a renderer of 600 by 400 gives
  // a window of 608 by 495.
  SetWindowPos(nullptr, 0, 0, w + 8, h + 95, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  // Renderer classes on this list are fitted again to the client area really obtained, between the
  // tool band and the legend band, instead of keeping the size computed above.
  if (SUCCEEDED(created) && IsRendererOfList(QV_VAL_REFIT_RENDERER_CLASSES, clsid)) {
    CRect client;
    GetClientRect(&client);
    SHORT x = 0, y = kToolBand, rw = QVRendererExtent(client.Width() + 5),
          rh = QVRendererExtent(client.Height() - m_nLegendHeight - kToolBand);
    m_pHabilleur->ResizeWindow(&x, &y, &rw, &rh);
    m_pHabilleur->UpdateLayout();
  }
  // Unlike fail(), this returns the renderer's own error code.
  if (FAILED(created)) {
    ReleaseRenderer();
    DebugMessage("Vilain habilleur qui veut pas se monter\nalors ke c était presque bon.");
    SetStatus(V2_ISREADY);
    Notify(kDisplayEnded);
    return created;
  }
  // Must follow the setting of m_bNotWordRenderer and m_nLegendHeight, which decide the buttons'
  // places and visibility.
  MakeTextButtons();
  // The parent handles this before the ShowWindow below is reached.
  Notify(kDisplayEnded);

  ShowWindow(SW_SHOW);
  if (!m_bNotWordRenderer) {
    // The word renderer reads its document once its window is shown.
    Invalidate();
    // Paints at once instead of waiting for the message queue, so the window is drawn before the
    // document load starts.
    UpdateWindow();
    CString idl;
    idl.Format("%d", static_cast<int>(ref.m_nIDL));
    m_pHabilleur->LoadDocument(QVRendererText(idl));
  }
  SetStatus(V2_ISREADY);
  if (HWND renderer = RendererWindow()) ::SetFocus(renderer);
  return created;
}

// Builds both buttons anew for each display. The table holds references to the members, so the
// loop works on the buttons themselves. The rectangles matter for their sizes; PlaceTextButtons
// sets the final positions.
void CQVHabLight::MakeTextButtons() {
  CRect client;
  GetClientRect(&client);
  const int bandTop = client.bottom - m_nLegendHeight;
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  const struct {
    QVBitmapButton& button;
    UINT id, text;
    CRect rect;
  } buttons[] = {
      {m_btnOpenInView, kOpenInViewButton, 61803, CRect(0, bandTop + 10, kOpenWidth, client.bottom - kBandTextGap)},
      {m_btnClose, kCloseButton, 61802, CRect(0, client.bottom - 40, kCloseWidth, client.bottom - kBandTextGap)},
  };
  for (const auto& b : buttons) {
    // The member object is reused, so its old window has to go before Create attaches a new one.
    if (b.button.GetSafeHwnd()) b.button.DestroyWindow();
    if (!b.button.Create(LoadText(b.text), style, b.rect, this, b.id)) continue;
    b.button.SetTextFont(m_pFont);
    SkinTextButton(b.button);
  }
  if (m_btnOpenInView.GetSafeHwnd()) {
    m_btnOpenInView.SetHelpText(LoadText(62014));
    if (m_bNotWordRenderer) m_btnOpenInView.ShowWindow(SW_HIDE);
  }
  PlaceTextButtons(client.Width(), client.Height());
}

// Works only when both buttons exist, as each position depends on the other's width. The screen
// rectangles serve for widths and heights alone.
void CQVHabLight::PlaceTextButtons(int cx, int cy) {
  if (!m_btnOpenInView.GetSafeHwnd() || !m_btnClose.GetSafeHwnd()) return;
  CRect open, close;
  m_btnOpenInView.GetWindowRect(&open);
  m_btnClose.GetWindowRect(&close);
  const int band = m_nLegendHeight, bandTop = cy - band;
  // Centres the pair, counting one band height as spare room. With cx 608, a band of 60 and widths
  // of 115 and 65, the open button starts at (608 - 115 - 65 - 60) / 2 = 184.
  const int openX = (cx - open.Width() - close.Width() - band) / 2;
  m_btnOpenInView.SetWindowPos(nullptr, openX, bandTop + (band - open.Height()) / 2, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // In the same example the close button starts at 184 + 115 + 20 = 319 beside the open button, or
  // at 608 - 65 - 4 = 539 when the open button is hidden.
  const int closeX = m_bNotWordRenderer ? cx - close.Width() - 4 : openX + open.Width() + band / 3;
  m_btnClose.SetWindowPos(nullptr, closeX, bandTop + (band - close.Height()) / 2, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The fixed renderers ----

BOOL CQVHabLight::CreateRole(LPCSTR role, LPCSTR failure) {
  // The old renderer goes first, so a failure below leaves the window without one.
  ReleaseRenderer();
  CLSID clsid = GUID_NULL;
  // The class must be found for the role before creation is tried; the tests stop at the first
  // failure.
  if (!GetSafeHwnd() || !GetRendererRole(role, &clsid) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, reinterpret_cast<void**>(&m_pHabilleur))) ||
      !m_pHabilleur) {
    m_pHabilleur = nullptr;
    DebugMessage(failure);
    return FALSE;
  }
  m_bNotWordRenderer = TRUE;
  m_pHabilleur->SetRegistryKey(QVRendererText(QV_KEY_PRODUCT));
  return TRUE;
}

// Call only after CreateRole has succeeded, since m_pHabilleur is used without a test. extraHeight
// is what the frame adds to the renderer's height.
void CQVHabLight::MountFixed(int extraHeight) {
  // These sizes hold if the renderer writes none of its own.
  LONG cx = 600, cy = 600;
  m_pHabilleur->GetPreferredSize(&cx, &cy);
  const SHORT w = QVRendererExtent(cx), h = QVRendererExtent(cy);
  GiveSkinFolder();
  // Mounted at the top left corner, with no tool band above it as in DisplayElement.
  if (FAILED(m_pHabilleur->CreateWindowAtl(1, m_hWnd, 0, 0, w, h))) {
    ReleaseRenderer();
    return;
  }
  m_rcRenderer.SetRect(0, 0, w, h);
  m_nLegendHeight = kLegendMin;
  SetWindowPos(nullptr, 0, 0, w + 8, h + extraHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  PaintCaption();
  if (HWND renderer = RendererWindow()) ::SetFocus(renderer);
}

void CQVHabLight::OpenConverter(const CString& text) {
  if (!CreateRole(QV_VAL_CLSID_HABCONVERTISSEUR, "Cocreate habilleur du Convertisseur = echec")) return;
  m_strCaption = LoadText(32742);
  // The text is given before MountFixed creates the renderer's window.
  m_pHabilleur->LoadDocument(QVRendererText(text));
  for (QVBitmapButton* b : {&m_btnCopy, &m_btnPrint})
    if (b->GetSafeHwnd()) b->ShowWindow(SW_HIDE);
  MountFixed(73);
}

void CQVHabLight::OpenConjugation() {
  if (!CreateRole(QV_VAL_CLSID_HABCONJUGAISON, "Cocreate habilleur du Conjugaison = echec")) return;
  m_strCaption = LoadText(32810);
  m_pHabilleur->SetBrowser(m_pBrowser);
  IQVDisplayHost* host = GetDisplayHost();
  // Without a host the renderer is given a null server and is still mounted.
  m_pHabilleur->SetContentServer(host ? host->GetContentServer() : nullptr);
  MountFixed(73);
}

BOOL CQVHabLight::OpenTableFile(const CString& path) {
  // The file first: one that cannot be read shows nothing.
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  const DWORD length = file.GetLength();
  // The limit is checked before any memory is taken. An empty file passes and leaves contents
  // empty.
  if (length > kMaxTableFile) return FALSE;
  CString contents;
  if (length) {
    LPSTR buffer = contents.GetBuffer(static_cast<int>(length));
    const UINT read = file.Read(buffer, length);
    // The length is set to the bytes really read, so a short read leaves no unfilled tail in the
    // string.
    contents.ReleaseBuffer(static_cast<int>(read));
  }
  file.Close();
  if (!CreateRole(QV_VAL_CLSID_HABTABLEAU, "Cocreate habilleur tableau = echec")) return FALSE;
  // The prefix and the file's text travel as one string; for an empty file the prefix is all that
  // is sent.
  m_pHabilleur->LoadDocument(QVRendererText("script#type|" + contents));
  m_pHabilleur->SetBrowser(m_pBrowser);
  MountFixed(95);
  // MountFixed returns nothing but releases the renderer on failure, so the pointer tells whether
  // the mount worked.
  return m_pHabilleur != nullptr;
}
