// The module: object map, class objects, lock count, registration.

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "atl/atlbase.h"
#include "com/component.h"
#include "registry/winreg.h"

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID*) {
  m_pObjMap = p;
  m_hInst = m_hInstResource = h;
  return S_OK;
}

void CComModule::Term() {
  if (!m_pObjMap) return;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    if (IUnknown* cf = std::exchange(e->pCF, nullptr)) cf->Release();
  }
  m_pObjMap = nullptr;
}

LONG CComModule::Lock() { return ++m_nLockCnt; }

LONG CComModule::Unlock() { return --m_nLockCnt; }

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!m_pObjMap) return CLASS_E_CLASSNOTAVAILABLE;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    if (!IsEqualCLSID(*e->pclsid, rclsid)) continue;
    IUnknown* cf = nullptr;
    {
      m_csObjMap.Lock();
      HRESULT hr = S_OK;
      if (!e->pCF)
        hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                  reinterpret_cast<void**>(&e->pCF));
      cf = e->pCF;
      if (cf) cf->AddRef();
      m_csObjMap.Unlock();
      if (FAILED(hr)) return hr;
    }
    if (!cf) return E_UNEXPECTED;
    HRESULT hr = cf->QueryInterface(riid, ppv);
    cf->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags) {
  if (!m_pObjMap) return S_OK;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    IUnknown* cf = nullptr;
    HRESULT hr = GetClassObject(*e->pclsid, IID_IUnknown, reinterpret_cast<void**>(&cf));
    if (FAILED(hr)) return hr;
    hr = CoRegisterClassObject(*e->pclsid, cf, dwClsContext, dwFlags, &e->dwRegister);
    cf->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CComModule::RevokeClassObjects() {
  if (!m_pObjMap) return S_OK;
  HRESULT result = S_OK;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    if (!e->dwRegister) continue;
    HRESULT hr = CoRevokeClassObject(std::exchange(e->dwRegister, 0));
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib, const CLSID* pCLSID) {
  if (bRegTypeLib) return E_NOTIMPL;
  if (!m_pObjMap) return S_OK;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    if (pCLSID && !IsEqualCLSID(*pCLSID, *e->pclsid)) continue;
    HRESULT hr = e->pfnUpdateRegistry(TRUE);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID) {
  if (bUnRegTypeLib) return E_NOTIMPL;
  if (!m_pObjMap) return S_OK;
  HRESULT result = S_OK;
  for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
    if (pCLSID && !IsEqualCLSID(*pCLSID, *e->pclsid)) continue;
    HRESULT hr = e->pfnUpdateRegistry(FALSE);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

namespace {

// True when the address lies in the program rather than a library.
bool in_program(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return false;
  if (!info.dli_fname || !*info.dli_fname) return true;
  std::error_code ec;
  return std::filesystem::equivalent(info.dli_fname, "/proc/self/exe", ec);
}

bool set_classes_value(const std::string& sub, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace

HRESULT CComModule::UpdateRegistryClass(const CLSID& clsid, LPCSTR lpszProgID, LPCSTR lpszVerIndProgID, UINT,
                                        DWORD dwFlags, BOOL bRegister) {
  if (in_program(this)) return E_NOTIMPL;
  if (!bRegister) {
    HRESULT hr = qv::com::UnregisterInprocServer(clsid, lpszProgID);
    HRESULT hr2 = qv::com::UnregisterInprocServer(clsid, lpszVerIndProgID);
    return FAILED(hr) ? hr : hr2;
  }
  std::string path = qv::com::LibraryPathOf(this);
  if (path.empty()) return SELFREG_E_CLASS;
  const char* model = (dwFlags & THREADFLAGS_BOTH) ? "Both" : (dwFlags & THREADFLAGS_APARTMENT) ? "Apartment" : nullptr;
  HRESULT hr = qv::com::RegisterInprocServer(clsid, path, lpszProgID, nullptr, model);
  if (FAILED(hr) || !lpszVerIndProgID || !*lpszVerIndProgID) return hr;
  // The version-independent ProgID names the class and its current version.
  std::string id = qv::com::GuidToString(clsid);
  bool ok = set_classes_value("CLSID\\" + id + "\\VersionIndependentProgID", nullptr, lpszVerIndProgID) &&
            set_classes_value(std::string(lpszVerIndProgID) + "\\CLSID", nullptr, id);
  if (ok && lpszProgID && *lpszProgID)
    ok = set_classes_value(std::string(lpszVerIndProgID) + "\\CurVer", nullptr, lpszProgID);
  return ok ? S_OK : SELFREG_E_CLASS;
}
