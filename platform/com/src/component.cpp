// Component libraries: class objects, registration, the library's own path.

#include "com/component.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kernel/prefix.h"
#include "registry/winreg.h"
#include "single_interface.h"

namespace fs = std::filesystem;

namespace qv::com {

HRESULT QueryInterfaceFromTable(void* object, std::span<const InterfaceEntry> table, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (table.empty()) return E_NOINTERFACE;
  const InterfaceEntry* found = nullptr;
  if (IsEqualIID(riid, IID_IUnknown)) {
    found = &table[0];
  } else {
    for (const InterfaceEntry& e : table)
      if (IsEqualIID(*e.iid, riid)) {
        found = &e;
        break;
      }
  }
  if (!found) return E_NOINTERFACE;
  IUnknown* p = found->cast(object);
  p->AddRef();
  *ppv = p;
  return S_OK;
}

namespace {

// The class object of one class; it keeps its module locked while it lives.
class ComponentFactory final : public detail::SingleInterface<IClassFactory, IID_IClassFactory> {
 public:
  ComponentFactory(ComponentModule& module, const ComponentClass& cls) : module_(module), class_(cls) {
    module_.Lock();
  }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    return class_.create(module_, riid, ppvObject);
  }
  HRESULT LockServer(BOOL fLock) override {
    if (fLock)
      module_.Lock();
    else
      module_.Unlock();
    return S_OK;
  }

 private:
  ~ComponentFactory() override { module_.Unlock(); }

  ComponentModule& module_;
  const ComponentClass& class_;
};

// Sets the default (or named) string value of HKCR\<sub>, creating the key.
bool set_string(const std::string& sub, const char* name, std::string_view value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  std::string data(value);
  LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool get_string(const std::string& sub, std::string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char buf[256];
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  buf[std::min<DWORD>(size, sizeof buf - 1)] = 0;
  *value = buf;
  return true;
}

bool delete_tree(const std::string& sub) {
  LSTATUS rc = SHDeleteKeyA(HKEY_CLASSES_ROOT, sub.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND;
}

}  // namespace

HRESULT ComponentModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const ComponentClass& cls : classes_) {
    if (!IsEqualCLSID(cls.clsid, rclsid)) continue;
    auto* factory = new (std::nothrow) ComponentFactory(*this, cls);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComponentModule::RegisterServer() const {
  std::string path = LibraryPath();
  if (path.empty()) return SELFREG_E_CLASS;
  for (const ComponentClass& cls : classes_) {
    HRESULT hr = RegisterInprocServer(cls.clsid, path, cls.progId, cls.description, cls.threadingModel);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ComponentModule::UnregisterServer() const {
  HRESULT result = S_OK;
  for (const ComponentClass& cls : classes_) {
    HRESULT hr = UnregisterInprocServer(cls.clsid, cls.progId);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

std::string ComponentModule::LibraryPath() const { return LibraryPathOf(this); }

HRESULT RegisterInprocServer(REFCLSID clsid, std::string_view libraryPath, const char* progId,
                             const char* description, const char* threadingModel) {
  std::string id = GuidToString(clsid);
  std::string classKey = "CLSID\\" + id;
  bool ok = true;
  if (description) ok = ok && set_string(classKey, nullptr, description);
  ok = ok && set_string(classKey + "\\InprocServer32", nullptr, libraryPath);
  if (threadingModel) ok = ok && set_string(classKey + "\\InprocServer32", "ThreadingModel", threadingModel);
  if (progId && *progId) {
    ok = ok && set_string(classKey + "\\ProgID", nullptr, progId);
    ok = ok && set_string(progId, nullptr, description ? description : "");
    ok = ok && set_string(std::string(progId) + "\\CLSID", nullptr, id);
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterInprocServer(REFCLSID clsid, const char* progId) {
  std::string id = GuidToString(clsid);
  bool ok = delete_tree("CLSID\\" + id);
  if (progId && *progId) {
    // Another class may have taken the ProgID over since.
    std::string named;
    GUID current;
    if (get_string(std::string(progId) + "\\CLSID", &named) && GuidFromString(named, &current) &&
        IsEqualCLSID(current, clsid))
      ok = delete_tree(progId) && ok;
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

std::string LibraryPathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code ec;
  fs::path host = fs::absolute(info.dli_fname, ec).lexically_normal();
  if (ec) return {};
  if (!qv::prefix::is_inside(host)) return host.string();
  // Inside the prefix the library goes by its Windows name: "name.so" and
  // "libname.so" are what LoadLibrary finds for "name.dll".
  std::string file = host.filename().string();
  if (file.size() > 3 && file.ends_with(".so")) {
    std::string stem = file.substr(0, file.size() - 3);
    if (stem.find('.') == std::string::npos) {
      std::string name = stem;
      if (stem.starts_with("lib") && stem.size() > 3 && !fs::exists(host.parent_path() / (stem.substr(3) + ".so"), ec))
        name = stem.substr(3);
      host = host.parent_path() / (name + ".dll");
    }
  }
  return qv::prefix::to_windows(host);
}

}  // namespace qv::com
