#pragma once
// Building an in-process server library (a component): its objects, its
// class objects, its four exports and its registration.
//
//   // The object: derives from its interfaces and lists them.
//   class CQVZipUnzip : public qv::com::DispatchImpl<CQVZipUnzip, IQVZipUnzip> {
//    public:
//     static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
//       static constexpr qv::com::InterfaceEntry table[] = {
//           qv::com::Interface<CQVZipUnzip, IQVZipUnzip>(IID_IQVZipUnzip),
//           qv::com::Interface<CQVZipUnzip, IDispatch>(IID_IDispatch)};
//       return table;
//     }
//     static std::span<const qv::com::DispatchEntry> DispatchTable();  // for DispatchImpl
//     HRESULT UnzipBuffer(...) override;
//   };
//
//   // Once per library, at namespace scope of one source file:
//   QV_COMPONENT(qv::com::ComponentClass::Of<CQVZipUnzip>(CLSID_QVZipUnzip, "QVZipUnzip.QVZipUnzip.1",
//                                                         "QVZipUnzip Class", "Apartment"))
//
// QV_COMPONENT defines the library's module object and exports
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer. Objects are created as qv::com::ComponentObject<T>
// (T needs a default constructor; an optional HRESULT FinalConstruct() runs
// after it and a failure deletes the object). Live objects, live class
// objects and IClassFactory::LockServer(TRUE) keep the library loaded:
// DllCanUnloadNow answers S_OK only when none is left.
//
// DllRegisterServer writes, for each class:
//   HKCR\CLSID\{clsid}                          (default) = description
//   HKCR\CLSID\{clsid}\InprocServer32           (default) = the library's path,
//                                                ThreadingModel = model
//   HKCR\CLSID\{clsid}\ProgID                   (default) = ProgID
//   HKCR\<ProgID>                               (default) = description
//   HKCR\<ProgID>\CLSID                         (default) = {clsid}
// (the ProgID keys only when a ProgID is given, the description and model
// only when given). The library's path is its Windows form ("C:\...\name.dll"
// for "name.so" or "libname.so" inside the prefix), or its host path when it
// lies outside the prefix. DllUnregisterServer removes the class key and the
// ProgID key when that ProgID still names the class.
//
// A component links the platform's shared libraries (qv_com_component in
// core.cmake), so its platform calls reach the one platform state of the
// process that loads it.

#include <atomic>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "com/objbase.h"

namespace qv::com {

class ComponentModule;

// One interface an object answers QueryInterface for.
struct InterfaceEntry {
  const IID* iid;
  IUnknown* (*cast)(void* object);
};

// The entry for interface I of class T (I must be an unambiguous base of T).
// A class's table names the class itself: a derived class that is created
// on its own declares its own table.
template <class T, class I>
constexpr InterfaceEntry Interface(const IID& iid) {
  return {&iid, [](void* object) -> IUnknown* { return static_cast<I*>(static_cast<T*>(object)); }};
}

// QueryInterface over a table: IID_IUnknown answers the first entry. The
// interface returned is AddRef'd through itself.
HRESULT QueryInterfaceFromTable(void* object, std::span<const InterfaceEntry> table, REFIID riid, void** ppv);

// One creatable class of a component.
struct ComponentClass {
  CLSID clsid;
  // Creates an object and returns its interface riid.
  HRESULT (*create)(ComponentModule& module, REFIID riid, void** ppv);
  const char* progId;          // may be null
  const char* description;     // may be null
  const char* threadingModel;  // may be null: "Apartment", "Both", "Free"

  template <class T>
  static constexpr ComponentClass Of(REFCLSID clsid, const char* progId = nullptr, const char* description = nullptr,
                                     const char* threadingModel = nullptr);
};

// The state of one component library: its classes and its lock count.
class ComponentModule {
 public:
  constexpr explicit ComponentModule(std::span<const ComponentClass> classes) : classes_(classes) {}
  ComponentModule(const ComponentModule&) = delete;
  ComponentModule& operator=(const ComponentModule&) = delete;

  void Lock() { ++locks_; }
  void Unlock() { --locks_; }
  LONG LockCount() const { return locks_.load(); }

  // The exports.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
  HRESULT CanUnloadNow() const { return locks_.load() == 0 ? S_OK : S_FALSE; }
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;

  // The path registered for this library (see above); empty when the
  // library cannot be found.
  std::string LibraryPath() const;
  std::span<const ComponentClass> Classes() const { return classes_; }

 private:
  std::span<const ComponentClass> classes_;
  std::atomic<LONG> locks_{0};
};

// A live object of class T; it keeps its module locked.
template <class T>
class ComponentObject final : public T {
 public:
  static HRESULT Create(ComponentModule& module, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* object = new (std::nothrow) ComponentObject(module);
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    if constexpr (requires(T& t) { t.FinalConstruct(); }) hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    object->Release();  // the creation reference
    return hr;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return QueryInterfaceFromTable(static_cast<T*>(this), T::InterfaceTable(), riid, ppv);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  explicit ComponentObject(ComponentModule& module) : module_(module) { module_.Lock(); }
  ~ComponentObject() { module_.Unlock(); }

  ComponentModule& module_;
  std::atomic<ULONG> refs_{1};
};

template <class T>
constexpr ComponentClass ComponentClass::Of(REFCLSID clsid, const char* progId, const char* description,
                                            const char* threadingModel) {
  return {clsid, &ComponentObject<T>::Create, progId, description, threadingModel};
}

// Registration of one in-process server class (what DllRegisterServer does
// for each class). Failures to write answer SELFREG_E_CLASS.
HRESULT RegisterInprocServer(REFCLSID clsid, std::string_view libraryPath, const char* progId,
                             const char* description, const char* threadingModel);
HRESULT UnregisterInprocServer(REFCLSID clsid, const char* progId);

// The path to register for the library holding address: its Windows form
// inside the prefix (".so" files named as ".dll"), else its host path.
std::string LibraryPathOf(const void* address);

}  // namespace qv::com

#define QV_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

// The module and the class-object exports only: a library whose
// registration writes more than its classes' keys defines DllRegisterServer
// and DllUnregisterServer itself, around qv_component_module's.
#define QV_COMPONENT_MODULE(...)                                                                 \
  namespace {                                                                                    \
  const qv::com::ComponentClass qv_component_classes[] = {__VA_ARGS__};                          \
  qv::com::ComponentModule qv_component_module(qv_component_classes);                            \
  }                                                                                              \
  QV_COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {     \
    return qv_component_module.GetClassObject(rclsid, riid, ppv);                                \
  }                                                                                              \
  QV_COMPONENT_EXPORT HRESULT DllCanUnloadNow() { return qv_component_module.CanUnloadNow(); }

#define QV_COMPONENT(...)                                                                          \
  QV_COMPONENT_MODULE(__VA_ARGS__)                                                                 \
  QV_COMPONENT_EXPORT HRESULT DllRegisterServer() { return qv_component_module.RegisterServer(); } \
  QV_COMPONENT_EXPORT HRESULT DllUnregisterServer() { return qv_component_module.UnregisterServer(); }
