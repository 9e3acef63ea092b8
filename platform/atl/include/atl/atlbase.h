#pragma once
// The ATL subset the served object needs: threading models and critical
// sections, smart interface pointers, CComBSTR, CComVariant and the module.
//
// As with ATL 3.0, a program declares its module before including
// atl/atlcom.h:
//   #include "atl/atlbase.h"
//   extern CComModule _Module;     // or a class derived from CComModule
//   #include "atl/atlcom.h"
// and defines it in one source file. Component libraries use com/component.h
// instead: a library's exported _Module would bind to its host's.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "com/connection.h"
#include "com/ole2.h"

// ---------------------------------------------------------------- threading

class CComCriticalSection {
 public:
  HRESULT Init() { return S_OK; }
  HRESULT Term() { return S_OK; }
  HRESULT Lock() {
    m_sec.lock();
    return S_OK;
  }
  HRESULT Unlock() {
    m_sec.unlock();
    return S_OK;
  }

 private:
  std::recursive_mutex m_sec;  // a critical section may be entered again by its owner
};

class CComAutoCriticalSection : public CComCriticalSection {};

class CComFakeCriticalSection {
 public:
  HRESULT Init() { return S_OK; }
  HRESULT Term() { return S_OK; }
  HRESULT Lock() { return S_OK; }
  HRESULT Unlock() { return S_OK; }
};

class CComSingleThreadModel {
 public:
  static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
  static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
  typedef CComFakeCriticalSection AutoCriticalSection;
  typedef CComFakeCriticalSection CriticalSection;
  typedef CComSingleThreadModel ThreadModelNoCS;
};

class CComMultiThreadModel {
 public:
  static ULONG Increment(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_add(1) + 1); }
  static ULONG Decrement(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_sub(1) - 1); }
  typedef CComAutoCriticalSection AutoCriticalSection;
  typedef CComCriticalSection CriticalSection;
  typedef CComMultiThreadModel ThreadModelNoCS;
};

typedef CComMultiThreadModel CComGlobalsThreadModel;
typedef CComSingleThreadModel CComObjectThreadModel;

// ---------------------------------------------------------------- smart pointers

template <class T>
class CComPtr {
 public:
  CComPtr() : p(nullptr) {}
  CComPtr(T* lp) : p(lp) {
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& lp) : CComPtr(lp.p) {}
  CComPtr(CComPtr&& lp) noexcept : p(std::exchange(lp.p, nullptr)) {}
  ~CComPtr() {
    if (p) p->Release();
  }
  T* operator=(T* lp) {
    if (lp) lp->AddRef();
    if (p) p->Release();
    p = lp;
    return p;
  }
  T* operator=(const CComPtr& lp) { return *this = lp.p; }
  T* operator=(CComPtr&& lp) noexcept {
    if (this != std::addressof(lp)) {
      if (p) p->Release();
      p = std::exchange(lp.p, nullptr);
    }
    return p;
  }

  operator T*() const { return p; }
  T& operator*() const { return *p; }
  // The address of the pointer, for out parameters; it must be empty.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  bool operator!() const { return p == nullptr; }
  bool operator==(std::nullptr_t) const { return p == nullptr; }
  bool operator==(T* other) const { return p == other; }

  void Release() {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  void Attach(T* p2) {
    if (p) p->Release();
    p = p2;
  }
  T* Detach() { return std::exchange(p, nullptr); }
  HRESULT CopyTo(T** ppT) {
    if (!ppT) return E_POINTER;
    *ppT = p;
    if (p) p->AddRef();
    return S_OK;
  }
  // The same object: compares the IUnknown identities.
  bool IsEqualObject(IUnknown* other) {
    if (!p && !other) return true;
    if (!p || !other) return false;
    CComPtr<IUnknown> a, b;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    return a.p == b.p;
  }
  HRESULT CoCreateInstance(REFCLSID rclsid, REFIID riid, LPUNKNOWN pUnkOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) {
    Release();
    return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, riid, reinterpret_cast<void**>(&p));
  }

  T* p;
};

// CComPtr that queries its interface from whatever it is given.
template <class T, const IID* piid>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() = default;
  CComQIPtr(T* lp) : CComPtr<T>(lp) {}
  CComQIPtr(IUnknown* lp) {
    if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
  }
  CComQIPtr(const CComQIPtr& lp) : CComPtr<T>(lp.p) {}
  T* operator=(T* lp) { return CComPtr<T>::operator=(lp); }
  T* operator=(IUnknown* lp) {
    this->Release();
    if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    return this->p;
  }
  T* operator=(const CComQIPtr& lp) { return CComPtr<T>::operator=(lp.p); }
};

// ---------------------------------------------------------------- CComBSTR

class CComBSTR {
 public:
  CComBSTR() : m_str(nullptr) {}
  // nSize characters, from sz when given (else zero-filled).
  CComBSTR(int nSize, LPCOLESTR sz = nullptr);
  CComBSTR(LPCOLESTR pSrc);
  // From Windows-1252 text.
  CComBSTR(LPCSTR pSrc);
  CComBSTR(const CComBSTR& src);
  CComBSTR(CComBSTR&& src) noexcept : m_str(std::exchange(src.m_str, nullptr)) {}
  ~CComBSTR() { SysFreeString(m_str); }
  CComBSTR& operator=(const CComBSTR& src);
  CComBSTR& operator=(CComBSTR&& src) noexcept;
  CComBSTR& operator=(LPCOLESTR pSrc);
  CComBSTR& operator=(LPCSTR pSrc);

  unsigned int Length() const { return SysStringLen(m_str); }
  operator BSTR() const { return m_str; }
  // The address of the text, for out parameters; it must be empty.
  BSTR* operator&() { return &m_str; }
  bool operator!() const { return m_str == nullptr; }
  // Same characters (null and empty are equal).
  bool operator==(const CComBSTR& other) const;
  bool operator==(LPCOLESTR other) const;

  BSTR Copy() const;
  HRESULT CopyTo(BSTR* pbstr) const;
  void Attach(BSTR src);
  BSTR Detach() { return std::exchange(m_str, nullptr); }
  void Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
  }
  HRESULT Append(const CComBSTR& bstrSrc) { return AppendBSTR(bstrSrc.m_str); }
  HRESULT Append(LPCOLESTR lpsz);
  HRESULT Append(LPCSTR lpsz);
  HRESULT Append(LPCOLESTR lpsz, int nLen);
  HRESULT AppendBSTR(BSTR p) { return Append(p, static_cast<int>(SysStringLen(p))); }
  CComBSTR& operator+=(const CComBSTR& bstrSrc) {
    Append(bstrSrc);
    return *this;
  }
  CComBSTR& operator+=(LPCOLESTR lpsz) {
    Append(lpsz);
    return *this;
  }

  BSTR m_str;
};

// ---------------------------------------------------------------- CComVariant

class CComVariant : public tagVARIANT {
 public:
  CComVariant() { VariantInit(this); }
  ~CComVariant() { Clear(); }
  CComVariant(const VARIANT& varSrc);
  CComVariant(const CComVariant& varSrc);
  CComVariant(LPCOLESTR lpszSrc);
  CComVariant(LPCSTR lpszSrc);
  CComVariant(BSTR bstrSrc);  // the whole text, embedded NULs included
  CComVariant(bool bSrc);
  CComVariant(int nSrc);  // VT_I4
  CComVariant(long nSrc);  // VT_I4: a Windows long is 32 bits
  CComVariant(BYTE nSrc);
  CComVariant(short nSrc);
  CComVariant(float fltSrc);
  CComVariant(double dblSrc);
  CComVariant(IDispatch* pSrc);
  CComVariant(IUnknown* pSrc);

  CComVariant& operator=(const CComVariant& varSrc);
  CComVariant& operator=(const VARIANT& varSrc);
  CComVariant& operator=(LPCOLESTR lpszSrc);
  CComVariant& operator=(LPCSTR lpszSrc);
  CComVariant& operator=(bool bSrc);
  CComVariant& operator=(int nSrc);
  CComVariant& operator=(long nSrc);
  CComVariant& operator=(short nSrc);
  CComVariant& operator=(double dblSrc);
  CComVariant& operator=(IDispatch* pSrc);
  CComVariant& operator=(IUnknown* pSrc);
  // Same type and value (texts by content, interfaces by pointer).
  bool operator==(const VARIANT& varSrc) const;
  bool operator!=(const VARIANT& varSrc) const { return !operator==(varSrc); }

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* pSrc) { return VariantCopy(this, pSrc); }
  HRESULT Attach(VARIANT* pSrc);
  HRESULT Detach(VARIANT* pDest);
  HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr);
};

// ---------------------------------------------------------------- module

typedef HRESULT(_ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);

// One class of a module's object map.
struct _ATL_OBJMAP_ENTRY {
  const CLSID* pclsid;
  HRESULT (*pfnUpdateRegistry)(BOOL bRegister);
  _ATL_CREATORFUNC* pfnGetClassObject;  // makes the class object, given pfnCreateInstance
  _ATL_CREATORFUNC* pfnCreateInstance;  // makes one object
  IUnknown* pCF;                        // the class object once made
  DWORD dwRegister;                     // its CoRegisterClassObject cookie
  const char* (*pfnGetObjectDescription)();
};


#define THREADFLAGS_APARTMENT 0x1
#define THREADFLAGS_BOTH 0x2

// The module of a program or library: its object map (class objects) and its
// lock count. Lock and Unlock are virtual, so a program may tie the count to
// its own life (a served-object module locking the application).
class CComModule {
 public:
  CComModule() = default;
  virtual ~CComModule() = default;
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = nullptr);
  // Releases the class objects the module made.
  void Term();

  virtual LONG Lock();
  virtual LONG Unlock();
  LONG GetLockCount() const { return m_nLockCnt.load(); }
  HINSTANCE GetModuleInstance() const { return m_hInst; }

  // The class object of one class of the map (CLASS_E_CLASSNOTAVAILABLE for
  // others), made on first use and kept until Term.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
  // CoRegisterClassObject for every class of the map.
  HRESULT RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags);
  HRESULT RevokeClassObjects();

  // Each class's UpdateRegistry (DECLARE_REGISTRY / DECLARE_NO_REGISTRY).
  // There are no type libraries: bRegTypeLib answers E_NOTIMPL.
  HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
  HRESULT UnregisterServer(BOOL bUnRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
  // What DECLARE_REGISTRY does: the class as an in-process server of the
  // library holding this module (com/component.h names the keys), with its
  // ProgIDs. nDescID is not used (no string resources here). A module in the
  // program itself would be a local server, which cannot be started here:
  // E_NOTIMPL.
  HRESULT UpdateRegistryClass(const CLSID& clsid, LPCSTR lpszProgID, LPCSTR lpszVerIndProgID, UINT nDescID,
                              DWORD dwFlags, BOOL bRegister);

  _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
  HINSTANCE m_hInst = nullptr;
  HINSTANCE m_hInstResource = nullptr;
  // The thread that owns the served objects (a program's module records
  // its user-interface thread here; 0 until set).
  DWORD dwThreadID = 0;

 protected:
  std::atomic<LONG> m_nLockCnt{0};
  CComCriticalSection m_csObjMap;
};

// ---------------------------------------------------------------- events

// Connects pUnk's event sink to the connection point iid of pUnkCP.
inline HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, LPDWORD pdw) {
  return qv::com::Advise(pUnkCP, pUnk, iid, pdw);
}
inline HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw) { return qv::com::Unadvise(pUnkCP, iid, dw); }
