#pragma once
// IUnknown of an internal object that answers one interface (and IUnknown)
// and deletes itself on its last Release.

#include <atomic>

#include "com/unknwn.h"

namespace qv::com::detail {

template <class Interface, const IID& Iid>
class SingleInterface : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, Iid)) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  SingleInterface() = default;
  virtual ~SingleInterface() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace qv::com::detail
