#pragma once
// The ATL object model: object roots, COM maps, CComObject, class factories,
// CComCoClass, the object map, and IDispatchImpl over dispatch maps (there
// are no type libraries here).
//
// Include after declaring the module:  extern CComModule _Module;
//
//   class CServed : public CComObjectRootEx<CComMultiThreadModel>,
//                   public CComCoClass<CServed, &CLSID_Served>,
//                   public IDispatchImpl<IServed, &IID_IServed>,
//                   public ICallback {
//    public:
//     DECLARE_NO_REGISTRY()
//     BEGIN_COM_MAP(CServed)
//       COM_INTERFACE_ENTRY(IServed)
//       COM_INTERFACE_ENTRY(IDispatch)
//       COM_INTERFACE_ENTRY(ICallback)
//     END_COM_MAP()
//     BEGIN_DISPATCH_MAP(CServed)
//       DISP_METHOD(7, u"PopupWithIdl", &CServed::PopupWithIdl)
//     END_DISPATCH_MAP()
//     ...
//   };
//   BEGIN_OBJECT_MAP(ObjectMap)
//     OBJECT_ENTRY(CLSID_Served, CServed)
//   END_OBJECT_MAP()
//
// Objects cannot be aggregated (CLASS_E_NOAGGREGATION).

#include <limits>
#include <new>
#include <span>

#include "atl/atlbase.h"
#include "com/component.h"
#include "com/dispatch.h"

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                 \
  {&clsid, class::UpdateRegistry, class::_ClassFactoryCreatorClass::CreateInstance,                \
   class::_CreatorClass::CreateInstance, nullptr, 0, class::GetObjectDescription},
#define END_OBJECT_MAP() \
  {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- object roots

class CComObjectRootBase {
 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}
  void SetVoid(void*) {}

  LONG m_dwRef = 0;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  typedef ThreadModel _ThreadModel;
  typedef typename ThreadModel::AutoCriticalSection _CritSec;

  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  void Lock() { m_critsec.Lock(); }
  void Unlock() { m_critsec.Unlock(); }

  // Holds the object's critical section for a scope.
  class ObjectLock {
   public:
    explicit ObjectLock(CComObjectRootEx* p) : m_p(p) {
      if (m_p) m_p->Lock();
    }
    ~ObjectLock() {
      if (m_p) m_p->Unlock();
    }

   private:
    CComObjectRootEx* m_p;
  };

 private:
  _CritSec m_critsec;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// Keeps the object alive (one extra reference) during FinalConstruct.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()                    \
  void InternalFinalConstructAddRef() { InternalAddRef(); } \
  void InternalFinalConstructRelease() { InternalRelease(); }

// ---------------------------------------------------------------- COM map

#define BEGIN_COM_MAP(x)                                                                    \
 public:                                                                                   \
  typedef x _ComMapClass;                                                                  \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                          \
    return qv::com::QueryInterfaceFromTable(static_cast<_ComMapClass*>(this), _GetEntries(), iid, ppvObject); \
  }                                                                                        \
  IUnknown* GetUnknown() { return _GetEntries()[0].cast(static_cast<_ComMapClass*>(this)); } \
  static std::span<const qv::com::InterfaceEntry> _GetEntries() {                          \
    static const qv::com::InterfaceEntry _entries[] = {
#define COM_INTERFACE_ENTRY(x) qv::com::Interface<_ComMapClass, x>(IID_##x),
#define COM_INTERFACE_ENTRY_IID(iid, x) qv::com::Interface<_ComMapClass, x>(iid),
// Interface x reached through its base x2 (when x is inherited more than once).
#define COM_INTERFACE_ENTRY2(x, x2) \
  qv::com::InterfaceEntry{&IID_##x, [](void* p) -> IUnknown* { return static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(p))); }},
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2) \
  qv::com::InterfaceEntry{&iid, [](void* p) -> IUnknown* { return static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(p))); }},
#define END_COM_MAP() \
  };                  \
  return _entries;    \
  }

// ---------------------------------------------------------------- objects

// A creatable object of class Base; it keeps the module locked.
template <class Base>
class CComObject final : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObject(void* = nullptr) { _Module.Lock(); }
  ~CComObject() {
    this->m_dwRef = -(std::numeric_limits<LONG>::max() / 2);  // FinalRelease may AddRef and Release
    this->FinalRelease();
    _Module.Unlock();
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    ULONG l = this->InternalRelease();
    if (l == 0) delete this;
    return l;
  }
  HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }

  // A new object with reference count 0 (the caller takes the first one).
  static HRESULT CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    auto* p = new (std::nothrow) CComObject<Base>();
    if (!p) return E_OUTOFMEMORY;
    p->SetVoid(nullptr);
    p->InternalFinalConstructAddRef();
    HRESULT hr = p->FinalConstruct();
    p->InternalFinalConstructRelease();
    if (FAILED(hr)) {
      delete p;
      return hr;
    }
    *pp = p;
    return S_OK;
  }
};

// An object that does not count in the module's lock (class objects of a
// program: they must not keep it running).
template <class Base>
class CComObjectNoLock final : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectNoLock(void* = nullptr) {}
  ~CComObjectNoLock() {
    this->m_dwRef = -(std::numeric_limits<LONG>::max() / 2);
    this->FinalRelease();
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    ULONG l = this->InternalRelease();
    if (l == 0) delete this;
    return l;
  }
  HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
};

// ---------------------------------------------------------------- creators

template <class T1>
class CComCreator {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* p = new (std::nothrow) T1(pv);
    if (!p) return E_OUTOFMEMORY;
    p->SetVoid(pv);
    p->InternalFinalConstructAddRef();
    HRESULT hr = p->FinalConstruct();
    p->InternalFinalConstructRelease();
    if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete p;
    return hr;
  }
};

template <HRESULT hr>
class CComFailCreator {
 public:
  static HRESULT CreateInstance(void*, REFIID, LPVOID* ppv) {
    if (ppv) *ppv = nullptr;
    return hr;
  }
};

// Creator1 without an outer object, Creator2 with one.
template <class Creator1, class Creator2>
class CComCreator2 {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
    return pv ? Creator2::CreateInstance(pv, riid, ppv) : Creator1::CreateInstance(nullptr, riid, ppv);
  }
};

// ---------------------------------------------------------------- class factory

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
 public:
  BEGIN_COM_MAP(CComClassFactory)
  COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()

  HRESULT CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObj) override {
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    if (!m_pfnCreateInstance) return E_UNEXPECTED;
    return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
  }
  HRESULT LockServer(BOOL fLock) override {
    if (fLock)
      _Module.Lock();
    else
      _Module.Unlock();
    return S_OK;
  }
  // The creator comes through SetVoid, as the module hands it over.
  void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

  _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY_EX(cf) typedef CComCreator<CComObjectNoLock<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(CComClassFactory)
#define DECLARE_NOT_AGGREGATABLE(x) \
  typedef CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
// Aggregation is not offered: the same as DECLARE_NOT_AGGREGATABLE.
#define DECLARE_AGGREGATABLE(x) DECLARE_NOT_AGGREGATABLE(x)

#define DECLARE_NO_REGISTRY() \
  static HRESULT UpdateRegistry(BOOL) { return S_OK; }
#define DECLARE_REGISTRY(class, pid, vpid, nid, flags)                                                  \
  static HRESULT UpdateRegistry(BOOL bRegister) {                                                       \
    return _Module.UpdateRegistryClass(GetObjectCLSID(), pid, vpid, nid, flags, bRegister);             \
  }

template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
 public:
  DECLARE_CLASSFACTORY()
  DECLARE_NOT_AGGREGATABLE(T)
  static const CLSID& GetObjectCLSID() { return *pclsid; }
  static const char* GetObjectDescription() { return nullptr; }
};

// ---------------------------------------------------------------- IDispatchImpl

// IDispatch for interface T (IDispatch itself or a dual interface) answered
// from the derived class's dispatch map. Without a map every member is
// unknown. There is no type information (GetTypeInfo answers E_NOTIMPL).
template <class T, const IID* piid = &IID_IDispatch, const GUID* plibid = &GUID_NULL, WORD wMajor = 1,
          WORD wMinor = 0>
class IDispatchImpl : public T {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pptinfo) override {
    if (pptinfo) *pptinfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgdispid) override {
    return qv::com::GetIDsOfNamesFromTable(_GetDispatchMap(), riid, rgszNames, cNames, rgdispid);
  }
  HRESULT Invoke(DISPID dispidMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pdispparams, VARIANT* pvarResult,
                 EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
    return qv::com::InvokeFromTable(_GetDispatchObject(), _GetDispatchMap(), dispidMember, riid, wFlags, pdispparams,
                                    pvarResult, pexcepinfo, puArgErr);
  }

 protected:
  virtual std::span<const qv::com::DispatchEntry> _GetDispatchMap() const { return {}; }
  virtual void* _GetDispatchObject() { return nullptr; }
};

// The dispatch map of class x (members as in com/dispatch.h).
#define BEGIN_DISPATCH_MAP(x)                                                  \
 protected:                                                                    \
  void* _GetDispatchObject() override { return static_cast<x*>(this); }        \
  std::span<const qv::com::DispatchEntry> _GetDispatchMap() const override {   \
    typedef x _DispMapClass;                                                   \
    static constexpr qv::com::DispatchEntry _map[] = {
#define DISP_METHOD(id, name, member) qv::com::Method<_DispMapClass, member>(id, name),
#define DISP_PROPGET(id, name, member) qv::com::PropGet<_DispMapClass, member>(id, name),
#define DISP_PROPPUT(id, name, member) qv::com::PropPut<_DispMapClass, member>(id, name),
#define END_DISPATCH_MAP() \
  };                       \
  return _map;             \
  }                        \
                           \
 public:
