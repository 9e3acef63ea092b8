// The central document view: window behaviour and the operations around
// the display road (CQVHabViewDisplay.cpp).

#include "display/CQVHabView.h"

#include <initializer_list>

#include "base/bstr.h"
#include "com/comptr.h"
#include "display/CQVFlashContainer.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRefArray.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CPaintDC.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

// Sizes cross the renderer interface as 16-bit values.
SHORT Short(int v) { return static_cast<SHORT>(v < 0 ? 0 : v > 32767 ? 32767 : v); }

}  // namespace

// Registration runs only while one of these numbers is still zero, so later views do not repeat
// it.
CQVHabView::CQVHabView() {
  // The registered names the view uses (the same numbers in every file).
  if (!WM_NORESOURCES || !V2_ISREADY) RegisterCommonMessages();
}

// OnDestroy destroys only the movie's window; its object is deleted here.
CQVHabView::~CQVHabView() {
  ReleaseRenderer();
  DestroyFlash();
}

// The rectangle's edges are turned into a position and a size. For a child window the menu
// argument carries the control id.
BOOL CQVHabView::Create(CWnd* parent, const RECT& rect, UINT id) {
  LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  return CreateEx(0, className, "HabView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CQVHabView::DisplayElementAt(CQVDocRefArray& refs, int index, const CString& title, const CString& state) {
  // An index from a list that changed meanwhile must not read past the array.
  if (index < 0 || index >= refs.GetSize()) return 1;
  auto* ref = static_cast<CQVDocRef*>(refs.GetAt(index));
  if (!ref) return 1;
  return DisplayElement(*ref, title, state);
}

// Gives 1 when sound was not given, whatever exclusive says, -1 when it was given exclusively, and
// 0 when it was given but not exclusively.
void CQVHabView::InheritCapabilities(BOOL soundGiven, BOOL exclusive) {
  m_nSoundRule = !soundGiven ? 1 : exclusive ? -1 : 0;
}

// Runs from both OnDestroy and the destructor; a second call finds a null pointer and only clears
// the flags.
void CQVHabView::ReleaseRenderer() {
  m_bSoundGiven = FALSE;
  m_bExclusiveSound = FALSE;
  if (m_pHabilleur) {
    // The member is cleared before Release, so code that comes back into the view during the
    // release finds no renderer and cannot release it twice.
    IQVHabilleur* renderer = m_pHabilleur;
    m_pHabilleur = nullptr;
    renderer->Release();
  }
}

void CQVHabView::ApplyDisplayOptions() {
  if (m_pHabilleur) m_pHabilleur->RefreshOptions();
}

// The skin is remembered even without a renderer. A live renderer that has IQVHabilleur2 gets the
// new folder at once.
void CQVHabView::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  if (!m_pHabilleur || !m_pSkin) return;
  qv::com::ComPtr<IQVHabilleur2> h2;
  if (SUCCEEDED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) && h2) {
    BSTR folder = m_pSkin->GetFolder().AllocSysString();
    h2->SetSkinFolder(folder);
    SysFreeString(folder);
  }
}

void CQVHabView::SetBrowserObject(IQVViewerAutomation* browser) {
  // A null argument leaves the earlier browser in place.
  if (browser) m_pBrowser = browser;
}

// The early returns leave state untouched. Once GetState has been called, state is overwritten,
// with an empty string if no text came back, even when the result is FALSE.
BOOL CQVHabView::GetRendererState(CString& state) {
  if (!m_pHabilleur) return FALSE;
  qv::com::ComPtr<IQVHabilleur2> h2;
  if (FAILED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) || !h2) return FALSE;
  BSTR text = nullptr;
  const HRESULT hr = h2->GetState(&text);
  state = text ? CString(text, static_cast<int>(SysStringLen(text))) : CString();
  SysFreeString(text);
  // Only S_OK counts: another success code such as S_FALSE also gives FALSE.
  return hr == S_OK;
}

BOOL CQVHabView::SetRendererState(const CString& state) {
  if (!m_pHabilleur) return FALSE;
  qv::com::ComPtr<IQVHabilleur2> h2;
  if (FAILED(m_pHabilleur->QueryInterface(IID_IQVHabilleur2, h2.put_void())) || !h2) return FALSE;
  BSTR text = state.AllocSysString();
  const HRESULT hr = h2->SetState(text);
  SysFreeString(text);
  return hr == S_OK;
}

void CQVHabView::SendRendererText(const CString& text) {
  if (!m_pHabilleur) return;
  BSTR b = text.AllocSysString();
  m_pHabilleur->LoadDocument(b);
  SysFreeString(b);
}

void CQVHabView::GetPreferredSize(LONG& width, LONG& height) {
  if (!m_pHabilleur) {
    width = height = 200;
    return;
  }
  // Cleared first, so a renderer that writes nothing reports 0 by 0 rather than the caller's old
  // values.
  width = height = 0;
  m_pHabilleur->GetPreferredSize(&width, &height);
  // The movie's share is added only while its window is visible.
  if (m_pFlash && m_pFlash->GetSafeHwnd() && m_pFlash->IsWindowVisible()) width += kMoviePart;
}

// The position arrives in screen coordinates. A converted copy serves the hit test, while the
// children get the original values, as WM_MOUSEWHEEL expects.
void CQVHabView::RouteMouseWheel(WORD keys, short delta, int x, int y) {
  if (!m_pHabilleur || m_nViewMode == 1 || !GetSafeHwnd()) return;
  POINT pt{x, y};
  ScreenToClient(&pt);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(pt)) return;
  // The cast keeps the sign bits of the delta: -120 travels as 0xFF88 and reads back as -120.
  const WPARAM wParam = MAKEWPARAM(keys, static_cast<WORD>(delta));
  const LPARAM lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessageA(child, WM_MOUSEWHEEL, wParam, lParam);
}

BOOL CQVHabView::IsTypeIndex(LONG base, std::initializer_list<int> indexes) const {
  IQVDisplayHost* host = GetDisplayHost();
  if (!host || base == 0) return FALSE;
  for (int i : indexes)
    if (host->GetTypeId(i) == base) return TRUE;
  return FALSE;
}

// Tells whether the current view mode is the one that shows this type. For example, the id at
// index 29 or 64 gives TRUE only in mode 4. A base of 0, a missing host or an unlisted type gives
// FALSE.
BOOL CQVHabView::IsTypeOfCurrentMode(LONG base) {
  if (IsTypeIndex(base, {0, 1, 32, 67})) return m_nViewMode == 6;
  if (IsTypeIndex(base, {19, 54})) return m_nViewMode == 3;
  if (IsTypeIndex(base, {28, 63})) return m_nViewMode == 2;
  if (IsTypeIndex(base, {29, 64})) return m_nViewMode == 4;
  if (IsTypeIndex(base, {30, 65})) return m_nViewMode == 5;
  if (IsTypeIndex(base, {31, 66})) return m_nViewMode == 7;
  return FALSE;
}

void CQVHabView::DestroyFlash() {
  if (!m_pFlash) return;
  // The window is destroyed while its object still exists to handle the closing messages.
  if (m_pFlash->GetSafeHwnd()) m_pFlash->DestroyWindow();
  delete m_pFlash;
  m_pFlash = nullptr;
}

// ---- Window ----

void CQVHabView::OnPaint() {
  // The children draw everything; the view only validates.
  CPaintDC dc(this);
}

// Returning TRUE tells Windows the background is done, which avoids a flash before the children
// paint.
BOOL CQVHabView::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVHabView::OnSetFocus(CWnd*) {
  // The view passes the focus to its first child in Z order and keeps it only when it has none.
  if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(child);
}

void CQVHabView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  const bool flash = m_pFlash && m_pFlash->GetSafeHwnd();
  if (flash) {
    CRect r;
    m_pFlash->GetWindowRect(&r);
    // MoveWindow on a child takes the parent's client coordinates, so the screen rectangle is
    // converted before its corner is reused.
    ScreenToClient(&r);
    m_pFlash->MoveWindow(r.left, r.top, cx, cy, TRUE);
    m_pFlash->UpdateWindow();
  }
  if (!m_pHabilleur) return;
  SHORT x = 0, y = 0, w = Short(cx), h = Short(cy);
  if (flash) {
    // The split scales with the width: at 820 the renderer starts at kMoviePart, at 410 at half of
    // it. The renderer takes the rest up to the right edge.
    const int left = cx * kMoviePart / 820;
    x = Short(left);
    w = Short(cx - left);
  }
  m_pHabilleur->ResizeWindow(&x, &y, &w, &h);
  m_pHabilleur->UpdateLayout();
}

void CQVHabView::OnDestroy() {
  // WM_DESTROY reaches the view before its children are destroyed, so the renderer is released
  // while their windows still exist.
  ReleaseRenderer();
  if (m_pFlash && m_pFlash->GetSafeHwnd()) m_pFlash->DestroyWindow();
  CWnd::OnDestroy();
}
