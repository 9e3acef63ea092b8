#include "CQVHabilleur.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/objbase.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/settings.h"
#include "mfc/afxwin.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

// The id of a renderer's window among its host's children.
constexpr UINT kWindowId = 1;

CString WithBackslash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
  return folder;
}

// The skin of a folder, read once for the renderers of the process: a new
// renderer is made for every document shown, and reading a skin reads its
// colours from its file. The last few folders are kept.
std::shared_ptr<CQVSkin> SkinOfFolder(const CString& folder) {
  static std::mutex lock;
  // Never destroyed: renderers may go after static destructors.
  static auto* kept = new std::vector<std::pair<std::string, std::shared_ptr<CQVSkin>>>;
  std::lock_guard<std::mutex> hold(lock);
  for (const auto& [name, skin] : *kept)
    if (name == static_cast<LPCSTR>(folder)) return skin;
  auto skin = std::make_shared<CQVSkin>(folder);
  kept->emplace_back(std::string(folder), skin);
  if (kept->size() > 4) kept->erase(kept->begin());
  return skin;
}

}  // namespace

HRESULT CQVHabilleur::FinalConstruct() {
  // The shared message names, when the host has not registered them: the
  // text view and the scroll bar compare commands with them.
  if (!WM_USER_CHANGEPAGE) RegisterCommonMessages();
  m_strDataFolder = QV_DEFAULT_DATA_PATH;
  return qv::settings::get_bool(QVRENDERERS_FAIL_SETTING) ? E_FAIL : S_OK;
}

CQVHabilleur::~CQVHabilleur() {
  if (m_pWnd) {
    if (m_pWnd->GetSafeHwnd()) m_pWnd->DestroyWindow();
    delete m_pWnd;
  }
}

HRESULT CQVHabilleur::SetItemDescription(IQVItemDescription* item) {
  m_itemDescription = qv::com::ComPtr<IQVItemDescription>(item);
  m_item.Read(item);
  if (item && m_nItemId == 0) m_nItemId = m_item.nIDL;
  OnItemChanged();
  return S_OK;
}

HRESULT CQVHabilleur::SetSoundManager(IQVSoundManager* manager) {
  m_sound = qv::com::ComPtr<IQVSoundManager>(manager);
  return S_OK;
}

HRESULT CQVHabilleur::SetRegistryKey(BSTR key) {
  m_strKey = BstrText(key);
  m_strDataFolder = QV_DEFAULT_DATA_PATH;
  COXRegistry reg;
  std::string data;
  if (!m_strKey.IsEmpty() && reg.Open(HKEY_LOCAL_MACHINE, m_strKey, KEY_READ) &&
      reg.GetStringValue(QV_VAL_DATA_PATH, data) && !data.empty())
    m_strDataFolder = WithBackslash(CString(data.c_str()));
  return S_OK;
}

HRESULT CQVHabilleur::CreateWindowAtl(LONG place, HWND parent, SHORT x, SHORT y, SHORT width, SHORT height) {
  if (!parent || !::IsWindow(parent)) return E_HANDLE;
  if (m_pWnd && m_pWnd->GetSafeHwnd()) return E_UNEXPECTED;
  if (width < 0 || height < 0) return E_INVALIDARG;
  m_nPlace = place;
  if (!m_pWnd) m_pWnd = NewWindow();
  if (!m_pWnd) return E_OUTOFMEMORY;
  if (!m_pWnd->CreateEx(0, nullptr, "Habilleur", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kWindowId)))) {
    delete m_pWnd;
    m_pWnd = nullptr;
    return E_FAIL;
  }
  OnWindowCreated();
  OnLayout();
  return S_OK;
}

HRESULT CQVHabilleur::ResizeWindow(SHORT* x, SHORT* y, SHORT* width, SHORT* height) {
  if (!x || !y || !width || !height) return E_POINTER;
  if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return E_UNEXPECTED;
  m_pWnd->MoveWindow(*x, *y, std::max<SHORT>(*width, 0), std::max<SHORT>(*height, 0), TRUE);
  OnLayout();
  return S_OK;
}

HRESULT CQVHabilleur::UpdateLayout() {
  if (m_pWnd && m_pWnd->GetSafeHwnd()) {
    OnLayout();
    m_pWnd->Invalidate(TRUE);
  }
  return S_OK;
}

HRESULT CQVHabilleur::LoadDocument(BSTR text) { return OnLoadDocument(BstrText(text), text == nullptr); }

HRESULT CQVHabilleur::OnLoadDocument(const CString&, BOOL) { return S_OK; }

HRESULT CQVHabilleur::SetBrowser(IQVViewerAutomation* browser) {
  m_browser = qv::com::ComPtr<IQVViewerAutomation>(browser);
  return S_OK;
}

HRESULT CQVHabilleur::SetTitle(BSTR title) {
  m_strTitle = BstrText(title);
  return S_OK;
}

HRESULT CQVHabilleur::SetContentServer(IQVContentServer* server) {
  m_server = qv::com::ComPtr<IQVContentServer>(server);
  return S_OK;
}

IQVContentServer* CQVHabilleur::ContentServer() {
  if (!m_server)
    CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer, m_server.put_void());
  return m_server.get();
}

HRESULT CQVHabilleur::GetCopyText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  CString copy;
  const HRESULT hr = CopyText(copy);
  if (hr == S_FALSE || FAILED(hr)) return hr;
  *text = NewBstr(copy);
  if (!*text) return E_OUTOFMEMORY;
  return hr;
}

void CQVHabilleur::PreferredSize(LONG& width, LONG& height) {
  width = 400;
  height = 300;
}

HRESULT CQVHabilleur::GetPreferredSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  LONG w = 0, h = 0;
  PreferredSize(w, h);
  // Sizes cross the interface as 16-bit values.
  *width = std::clamp<LONG>(w, 0, 32767);
  *height = std::clamp<LONG>(h, 0, 32767);
  return S_OK;
}

HRESULT CQVHabilleur::DrawPage(HDC dc, LONG page, LONG width, LONG height) {
  if (!dc) return E_HANDLE;
  if (page < 1 || width <= 0 || height <= 0) return E_INVALIDARG;
  return DrawOnePage(dc, page, width, height);
}

HRESULT CQVHabilleur::GetPageCount(LONG width, LONG height, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (width < 0 || height < 0) return E_INVALIDARG;
  // The hosts' probe: no layout for a page nothing fits in.
  if (width < kQVMinPageSide || height < kQVMinPageSide) return S_OK;
  LONG n = 0;
  const HRESULT hr = PageCount(width, height, n);
  if (hr == S_OK) *count = n;
  return hr;
}

HRESULT CQVHabilleur::RefreshOptions() {
  OnOptionsChanged();
  return S_OK;
}

HRESULT CQVHabilleur::SetState(BSTR state) { return RestoreState(BstrText(state)); }

HRESULT CQVHabilleur::RestoreState(const CString& state) {
  m_strState = state;
  return S_OK;
}

HRESULT CQVHabilleur::GetState(BSTR* state) {
  if (!state) return E_POINTER;
  *state = NewBstr(SaveState());
  return *state ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQVHabilleur::SetItemId(LONG idl) {
  m_nItemId = idl;
  return S_OK;
}

HRESULT CQVHabilleur::SetSkinFolder(BSTR folder) {
  const CString path = WithBackslash(BstrText(folder));
  if (path.IsEmpty() || path == m_strSkinFolder) return S_OK;
  m_skin = SkinOfFolder(path);
  m_strSkinFolder = path;
  OnSkinChanged();
  return S_OK;
}

HRESULT CQVHabilleur::GetResourceNeeds(LONG* kind, LONG* percent) {
  if (!kind || !percent) return E_POINTER;
  *kind = 0;
  *percent = 0;
  return S_OK;
}

CString CQVHabilleur::MediaFile(const CString& relative) const {
  if (relative.IsEmpty()) return CString();
  // A whole path ("C:\...") stays as it is.
  if (relative.GetLength() > 1 && relative[1] == ':') return relative;
  return m_strDataFolder + relative;
}

void CQVHabilleur::SendLegend(const CString& target, const CString& legend) {
  if (!m_browser) return;
  qv::com::ComPtr<IQVViewerCallback> callback;
  if (FAILED(m_browser->QueryInterface(IID_IQVViewerCallback, callback.put_void())) || !callback) return;
  const CString t = m_nPlace == 0 ? target : CString("popup|") + legend;
  const CString l = m_nPlace == 0 ? legend : CString();
  BSTR bt = NewBstr(t), bl = NewBstr(l);
  callback->SetLoadLegend(bt, bl);
  SysFreeString(bt);
  SysFreeString(bl);
}
