#pragma once
// Small objects the COM tests share.

#include <atomic>
#include <string>

#include "com/oleauto.h"

namespace qv::com::test {

// A counted object that says when it is gone; answers only IUnknown (and
// extraIid when given).
class Counted final : public IUnknown {
 public:
  explicit Counted(int* alive = nullptr, const IID& extraIid = IID_NULL) : alive_(alive), extra_(extraIid) {
    if (alive_) ++*alive_;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || (!IsEqualIID(extra_, IID_NULL) && IsEqualIID(riid, extra_))) {
      *ppv = this;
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
  ULONG refs() const { return refs_; }

 private:
  ~Counted() {
    if (alive_) --*alive_;
  }
  int* alive_;
  IID extra_;
  std::atomic<ULONG> refs_{1};
};

inline BSTR Bstr(const char16_t* text) { return SysAllocString(text); }

inline std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// A VARIANT that clears itself.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

}  // namespace qv::com::test
