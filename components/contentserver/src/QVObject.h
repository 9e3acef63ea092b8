#pragma once
// The COM objects of the library (server, result sets, data elements) are
// made by the library itself as well as by its class objects: QVObject<T>
// gives them a reference count and keeps the library's module locked while
// they live, so that the library is not unloaded under them.

#include <atomic>
#include <new>
#include <utility>

#include "com/component.h"

namespace qv::contentserver {

// The library's module, set by module.cpp when the component library is
// loaded; null in programs that link the objects directly.
std::atomic<qv::com::ComponentModule*>& LibraryModule();

template <class T>
class QVObject final : public T {
 public:
  // A new object holding one reference, or null without memory.
  template <class... Args>
  static QVObject* New(Args&&... args) {
    return new (std::nothrow) QVObject(std::forward<Args>(args)...);
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return qv::com::QueryInterfaceFromTable(static_cast<T*>(this), T::InterfaceTable(), riid, ppv);
  }
  ULONG AddRef() override { return ++m_refs; }
  // AddRef unless the object is already on its way out (count 0): for a
  // registry of live objects that does not own them.
  bool TryAddRef() {
    ULONG n = m_refs.load();
    while (n != 0)
      if (m_refs.compare_exchange_weak(n, n + 1)) return true;
    return false;
  }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

 private:
  template <class... Args>
  explicit QVObject(Args&&... args) : T(std::forward<Args>(args)...), m_module(LibraryModule().load()) {
    if (m_module) m_module->Lock();
  }
  ~QVObject() {
    if (m_module) m_module->Unlock();
  }

  qv::com::ComponentModule* m_module;
  std::atomic<ULONG> m_refs{1};
};

}  // namespace qv::contentserver
