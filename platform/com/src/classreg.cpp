// Object creation: class objects registered by the process, then in-process
// servers named by the registry, loaded on demand and freed when unused.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/codepage.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "runtime.h"

namespace {

using qv::com::ComPtr;

struct Registration {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // one reference held
  DWORD context;
  DWORD flags;
  std::thread::id thread;  // of a single-threaded apartment
  bool mta = false;        // registered in the multithreaded apartment
  bool used = false;  // a REGCLS_SINGLEUSE object that was handed out
  bool suspended = false;
};

struct Library {
  std::string path;  // as the registry named it when it was loaded
  HMODULE module;
  LPFNGETCLASSOBJECT getClassObject;
  LPFNCANUNLOADNOW canUnloadNow;  // may be null: the library then stays
  int busy = 0;                   // calls into DllGetClassObject under way
  unsigned generation = 0;        // counts class objects handed out
  // Since when (tick ms) the library has said it can unload, at which generation.
  bool marked = false;
  uint64_t markedAt = 0;
  unsigned markedGeneration = 0;
};

struct State {
  std::mutex mutex;
  std::vector<Registration> registrations;
  DWORD nextCookie = 1;
  std::vector<Library> libraries;
};

// Never destroyed: libraries and class objects may outlive static destructors.
State& state() {
  static State* s = new State;
  return *s;
}

// An exported function as the type it has (FARPROC erases it).
template <class F>
F proc_as(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

constexpr DWORD kServerContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                  CLSCTX_REMOTE_SERVER;
// Registry values beyond this are not paths.
constexpr DWORD kMaxValueBytes = 32 * 1024;

// Reads the default (or named) string value of an open key.
bool read_string(HKEY key, const char* name, std::string* out) {
  // One read for the usual short value; a longer one is read again at its size.
  char first[512];
  DWORD type = 0;
  DWORD size = sizeof first;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(first), &size);
  std::string buf;
  for (int attempt = 0; rc == ERROR_MORE_DATA && attempt < 4; ++attempt) {
    if (size > kMaxValueBytes) return false;
    buf.assign(size, '\0');
    rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size);
  }
  if (rc != ERROR_SUCCESS) return false;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > kMaxValueBytes) return false;
  const char* text = buf.empty() ? first : buf.data();
  out->assign(text, strnlen(text, size));
  return true;
}

// The class's in-process server path from HKCR\CLSID\{...}\InprocServer32.
bool inproc_server_path(REFCLSID clsid, std::string* path) {
  std::string sub = "CLSID\\" + qv::com::GuidToString(clsid) + "\\InprocServer32";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  bool ok = read_string(key, nullptr, path);
  RegCloseKey(key);
  if (!ok) return false;
  // Installers sometimes quote the path.
  if (path->size() >= 2 && path->front() == '"' && path->back() == '"') *path = path->substr(1, path->size() - 2);
  return !path->empty();
}

HRESULT from_registered(REFCLSID clsid, DWORD context, REFIID riid, void** ppv) {
  State& s = state();
  ComPtr<IUnknown> object;
  {
    std::lock_guard lock(s.mutex);
    for (Registration& r : s.registrations) {
      if (!IsEqualCLSID(r.clsid, clsid) || !(r.context & context) || r.suspended || r.used) continue;
      object = ComPtr<IUnknown>(r.object);
      if ((r.flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0) r.used = true;
      break;
    }
  }
  if (!object) return REGDB_E_CLASSNOTREG;
  return object->QueryInterface(riid, ppv);
}

// Finds the loaded library or loads it; marks it busy until release_library.
// A library the table holds is found by the path that loaded it, as COM's
// own list of servers does: creating an object does not load it again.
HRESULT acquire_library(const std::string& path, HMODULE* module, LPFNGETCLASSOBJECT* getClassObject) {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    for (Library& l : s.libraries)
      if (l.path == path) {
        ++l.busy;
        *module = l.module;
        *getClassObject = l.getClassObject;
        return S_OK;
      }
  }
  HMODULE loaded = LoadLibraryA(path.c_str());
  if (!loaded) return GetLastError() == ERROR_MOD_NOT_FOUND ? CO_E_DLLNOTFOUND : CO_E_ERRORINDLL;
  auto entry = proc_as<LPFNGETCLASSOBJECT>(GetProcAddress(loaded, "DllGetClassObject"));
  if (!entry) {
    FreeLibrary(loaded);
    return CO_E_ERRORINDLL;
  }
  auto canUnloadNow = proc_as<LPFNCANUNLOADNOW>(GetProcAddress(loaded, "DllCanUnloadNow"));
  bool known = false;
  {
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.libraries.begin(), s.libraries.end(), [&](const Library& l) { return l.module == loaded; });
    if (it == s.libraries.end()) {
      s.libraries.push_back({path, loaded, entry, canUnloadNow});
      it = s.libraries.end() - 1;
    } else {
      known = true;
    }
    ++it->busy;
  }
  // The table keeps one load count per library.
  if (known) FreeLibrary(loaded);
  *module = loaded;
  *getClassObject = entry;
  return S_OK;
}

void release_library(HMODULE module) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (Library& l : s.libraries) {
    if (l.module != module) continue;
    --l.busy;
    ++l.generation;
  }
}

HRESULT from_library(REFCLSID clsid, REFIID riid, void** ppv) {
  std::string path;
  if (!inproc_server_path(clsid, &path)) return REGDB_E_CLASSNOTREG;
  HMODULE module = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  HRESULT hr = acquire_library(path, &module, &getClassObject);
  if (FAILED(hr)) return hr;
  hr = getClassObject(clsid, riid, ppv);
  release_library(module);
  return hr;
}

constexpr DWORD kDefaultUnloadDelay = 10 * 60 * 1000;

// Frees the libraries that say they can go and have said so for `delay` ms,
// not those in use meanwhile.
void free_unused_libraries(DWORD delay) {
  State& s = state();
  struct Candidate {
    HMODULE module;
    LPFNCANUNLOADNOW canUnloadNow;
    unsigned generation;
  };
  std::vector<Candidate> candidates;
  {
    std::lock_guard lock(s.mutex);
    for (const Library& l : s.libraries)
      if (l.canUnloadNow && l.busy == 0) candidates.push_back({l.module, l.canUnloadNow, l.generation});
  }
  for (const Candidate& c : candidates) {
    bool can = c.canUnloadNow() == S_OK;
    uint64_t now = qv::clock::now_ms();
    bool release = false;
    {
      std::lock_guard lock(s.mutex);
      auto it = std::find_if(s.libraries.begin(), s.libraries.end(),
                             [&](const Library& l) { return l.module == c.module; });
      if (it == s.libraries.end()) continue;
      if (!can || it->busy != 0 || it->generation != c.generation) {
        it->marked = false;
        continue;
      }
      if (delay != 0 && (!it->marked || it->markedGeneration != it->generation)) {
        it->marked = true;
        it->markedAt = now;
        it->markedGeneration = it->generation;
        continue;
      }
      if (delay == 0 || now - it->markedAt >= delay) {
        s.libraries.erase(it);
        release = true;
      }
    }
    if (release) FreeLibrary(c.module);
  }
}

}  // namespace

namespace qv::com::detail {

void OnThreadUninitialized(bool multithreaded, bool lastMtaThread) {
  if (multithreaded && !lastMtaThread) return;
  State& s = state();
  std::vector<IUnknown*> gone;
  {
    std::lock_guard lock(s.mutex);
    auto self = std::this_thread::get_id();
    for (auto it = s.registrations.begin(); it != s.registrations.end();) {
      bool ours = multithreaded ? it->mta : (!it->mta && it->thread == self);
      if (ours) {
        gone.push_back(it->object);
        it = s.registrations.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (IUnknown* p : gone) p->Release();
}

void OnProcessUninitialized() { free_unused_libraries(0); }

}  // namespace qv::com::detail

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  // Remote server information cannot be honoured.
  if (pvReserved) return E_INVALIDARG;
  if ((dwClsContext & kServerContexts) == 0) return E_INVALIDARG;
  if (!qv::com::detail::ApartmentReady()) return CO_E_NOTINITIALIZED;
  HRESULT hr = from_registered(rclsid, dwClsContext, riid, ppv);
  if (hr != REGDB_E_CLASSNOTREG) return hr;
  // Local and remote servers are never started: every server is in-process.
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  hr = qv::com::detail::GetShellClassObject(rclsid, riid, ppv);
  if (hr != REGDB_E_CLASSNOTREG) return hr;
  return from_library(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister) {
  if (!lpdwRegister || !pUnk) return E_INVALIDARG;
  *lpdwRegister = 0;
  if ((dwClsContext & kServerContexts) == 0) return E_INVALIDARG;
  if (flags & ~DWORD{REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE | REGCLS_SUSPENDED}) return E_INVALIDARG;
  if (!qv::com::detail::ApartmentReady()) return CO_E_NOTINITIALIZED;
  pUnk->AddRef();
  State& s = state();
  std::lock_guard lock(s.mutex);
  DWORD cookie = s.nextCookie++;
  if (s.nextCookie == 0) s.nextCookie = 1;
  Registration r{cookie, rclsid, pUnk, dwClsContext, flags, std::this_thread::get_id()};
  r.suspended = (flags & REGCLS_SUSPENDED) != 0;
  r.mta = !qv::com::detail::InSingleThreadedApartment();
  s.registrations.push_back(r);
  *lpdwRegister = cookie;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
  State& s = state();
  IUnknown* object = nullptr;
  {
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.registrations.begin(), s.registrations.end(),
                           [&](const Registration& r) { return r.cookie == dwRegister; });
    if (it == s.registrations.end()) return CO_E_OBJNOTREG;
    object = it->object;
    s.registrations.erase(it);
  }
  object->Release();
  return S_OK;
}

HRESULT CoResumeClassObjects() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (Registration& r : s.registrations) r.suspended = false;
  return S_OK;
}

void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD) {
  free_unused_libraries(dwUnloadDelay == 0xFFFFFFFF ? kDefaultUnloadDelay : dwUnloadDelay);
}

void CoFreeUnusedLibraries() {
  CoFreeUnusedLibrariesEx(qv::com::detail::InSingleThreadedApartment() ? 0 : 0xFFFFFFFF, 0);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  std::string name;
  for (const OLECHAR* p = lpszProgID; *p; ++p) {
    int byte = qv::unicode_to_cp1252(*p);
    if (byte <= 0 || name.size() > 255) return CO_E_CLASSSTRING;
    name.push_back(static_cast<char>(byte));
  }
  if (name.empty()) return CO_E_CLASSSTRING;
  HKEY key = nullptr;
  std::string sub = name + "\\CLSID";
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return CO_E_CLASSSTRING;
  std::string text;
  bool ok = read_string(key, nullptr, &text);
  RegCloseKey(key);
  if (!ok || !qv::com::GuidFromString(text, lpclsid)) {
    *lpclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  return S_OK;
}
