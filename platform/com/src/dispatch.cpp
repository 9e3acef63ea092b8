// Invoke and GetIDsOfNames from dispatch tables; the VARIANT enumerator.

#include "com/dispatch.h"

#include <vector>

#include "enumerator.h"

namespace qv::com {

HRESULT DispatchCall::Coerce(UINT i, VARTYPE vt, VARIANT* out) {
  HRESULT hr = VariantChangeType(out, &Arg(i), 0, vt);
  if (SUCCEEDED(hr)) return S_OK;
  return Fail(i, hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH);
}

HRESULT DispatchCall::Fail(UINT i, HRESULT hr) {
  if (argErr_ && params_ && i < params_->cArgs) *argErr_ = params_->cArgs - 1 - i;
  return hr;
}

namespace detail {

HRESULT OutBase::Choose(DispatchCall& call, UINT i, bool retval, VARTYPE vt, VARTYPE alt, VARIANT* fromVariant) {
  if (retval) {
    mode_ = Retval;
    return S_OK;
  }
  VARIANT& a = call.Arg(i);
  if ((a.vt == (VT_BYREF | vt) || a.vt == (VT_BYREF | alt)) && a.byref) {
    mode_ = Direct;
    ref_ = a.byref;
    return S_OK;
  }
  if (a.vt == (VT_BYREF | VT_VARIANT) && a.pvarVal) {
    mode_ = InVariant;
    ref_ = a.pvarVal;
    // An in/out value: start from what the caller put in, when anything.
    if (a.pvarVal->vt != VT_EMPTY) {
      HRESULT hr = VariantChangeType(fromVariant, a.pvarVal, 0, vt);
      if (FAILED(hr)) return call.Fail(i, DISP_E_TYPEMISMATCH);
    }
    return S_OK;
  }
  return call.Fail(i, DISP_E_TYPEMISMATCH);
}

VARIANT* OutBase::Destination(DispatchCall& call) {
  switch (mode_) {
    case Retval:
      return call.Result();
    case InVariant: {
      auto* target = static_cast<VARIANT*>(ref_);
      VariantClear(target);
      return target;
    }
    case Direct:
      break;
  }
  return nullptr;
}

}  // namespace detail

namespace {

bool same_name(const OLECHAR* a, const OLECHAR* b) {
  auto fold = [](OLECHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<OLECHAR>(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}

// The entry answering this id and kind. A call that asks for a method or a
// property get (as late-bound callers do) takes whichever exists.
const DispatchEntry* find_entry(std::span<const DispatchEntry> table, DISPID id, WORD flags, bool* idKnown) {
  *idKnown = false;
  for (const DispatchEntry& e : table) {
    if (e.id != id) continue;
    *idKnown = true;
    if (e.kind & flags) return &e;
  }
  return nullptr;
}

}  // namespace

HRESULT InvokeFromTable(void* object, std::span<const DispatchEntry> table, DISPID dispIdMember, REFIID riid,
                        WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                        UINT* puArgErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!pDispParams) pDispParams = &none;
  if (pDispParams->cArgs > 0 && !pDispParams->rgvarg) return E_INVALIDARG;
  if (pDispParams->cNamedArgs > pDispParams->cArgs) return E_INVALIDARG;
  const WORD put = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  if (pDispParams->cNamedArgs > 0) {
    // The only named argument understood is the value of a property put.
    bool putValue = (wFlags & put) && pDispParams->cNamedArgs == 1 && pDispParams->rgdispidNamedArgs &&
                    pDispParams->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    if (!putValue) return DISP_E_NONAMEDARGS;
  }
  // A put by reference goes to the put member.
  WORD kinds = wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  if (wFlags & put) kinds |= DISPATCH_PROPERTYPUT;
  bool idKnown = false;
  const DispatchEntry* entry = find_entry(table, dispIdMember, kinds, &idKnown);
  if (!entry) return DISP_E_MEMBERNOTFOUND;
  if (pVarResult) VariantInit(pVarResult);
  DispatchCall call(wFlags, pDispParams,
                    (entry->kind & DISPATCH_PROPERTYPUT) ? nullptr : pVarResult, pExcepInfo, puArgErr);
  return entry->handler(object, call);
}

HRESULT GetIDsOfNamesFromTable(std::span<const DispatchEntry> table, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                               DISPID* rgDispId) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (cNames == 0) return S_OK;
  if (!rgszNames || !rgDispId) return E_INVALIDARG;
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  if (!rgszNames[0]) return DISP_E_UNKNOWNNAME;
  for (const DispatchEntry& e : table) {
    if (e.name && same_name(e.name, rgszNames[0])) {
      rgDispId[0] = e.id;
      // Parameter names are not known.
      return cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

namespace {

struct VariantTraits {
  static HRESULT Copy(VARIANT* dest, const VARIANT& src) {
    VariantInit(dest);
    return VariantCopy(dest, &src);
  }
  static void Destroy(VARIANT* item) { VariantClear(item); }
};

using VariantEnumerator = detail::Enumerator<IEnumVARIANT, VARIANT, IID_IEnumVARIANT, VariantTraits>;

}  // namespace

HRESULT CreateEnumVARIANT(std::span<const VARIANT> items, IEnumVARIANT** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  std::vector<VARIANT> copies(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    HRESULT hr = VariantTraits::Copy(&copies[i], items[i]);
    if (FAILED(hr)) {
      for (size_t k = 0; k < i; ++k) VariantClear(&copies[k]);
      return hr;
    }
  }
  return VariantEnumerator::Create(std::move(copies), ppEnum);
}

}  // namespace qv::com
