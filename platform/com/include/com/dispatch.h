#pragma once
// Implementing IDispatch without type libraries: an object lists its members
// in a table of dispatch ids, and Invoke checks and converts the arguments.
//
//   class CPlayer : public qv::com::DispatchImpl<CPlayer, IPlayer> {
//    public:
//     HRESULT Play();                              // method
//     HRESULT GotoFrame(LONG frame);               // method with an argument
//     HRESULT get_Movie(BSTR* path);               // property get: *path is the result
//     HRESULT put_Movie(BSTR path);                // property put: the value argument
//     HRESULT Find(BSTR text, VARIANT* start, LONG* pos);  // byref argument and result
//     static std::span<const qv::com::DispatchEntry> DispatchTable() {
//       static constexpr qv::com::DispatchEntry table[] = {
//           qv::com::Method<CPlayer, &CPlayer::Play>(112, u"Play"),
//           qv::com::Method<CPlayer, &CPlayer::GotoFrame>(127, u"GotoFrame"),
//           qv::com::PropGet<CPlayer, &CPlayer::get_Movie>(102, u"Movie"),
//           qv::com::PropPut<CPlayer, &CPlayer::put_Movie>(102, u"Movie"),
//           qv::com::Method<CPlayer, &CPlayer::Find>(130, u"Find")};
//       return table;
//     }
//   };
//
// Parameter types of members called through the table:
//   in:  LONG, ULONG, SHORT, USHORT, BYTE, float, double, bool, BSTR,
//        LPCOLESTR, IDispatch*, IUnknown*, VARIANT, const VARIANT&
//        (converted with VariantChangeType; by-reference arguments are read
//        through; texts and interfaces are borrowed for the call)
//   out: LONG*, ULONG*, SHORT*, BYTE*, float*, double*, bool*, BSTR*,
//        IDispatch**, IUnknown**, VARIANT*
//        (the argument must be VT_BYREF of that type or VT_BYREF|VT_VARIANT)
// When the caller passes one argument fewer than the member has parameters
// and the last parameter is an out type, that parameter is the return value
// (pVarResult). Use bool, not VARIANT_BOOL (a SHORT), for Boolean values.
// Argument count mismatches answer DISP_E_BADPARAMCOUNT, conversions that
// fail DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW) with puArgErr set, unknown
// ids or kinds DISP_E_MEMBERNOTFOUND; named arguments other than the value of
// a property put answer DISP_E_NONAMEDARGS.

#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com/oleauto.h"

namespace qv::com {

// One Invoke call as a member sees it. Positional arguments are numbered in
// call order from 0; the value of a property put is the last one.
class DispatchCall {
 public:
  DispatchCall(WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
      : flags_(flags), params_(params), result_(result), excepInfo_(excepInfo), argErr_(argErr) {}

  WORD Flags() const { return flags_; }
  UINT Count() const { return params_ ? params_->cArgs : 0; }
  // Argument i as passed (it may be VT_BYREF).
  VARIANT& Arg(UINT i) const { return params_->rgvarg[params_->cArgs - 1 - i]; }
  // Argument i converted to vt into *out, which must be empty and which the
  // caller clears. On failure the argument is recorded in puArgErr.
  HRESULT Coerce(UINT i, VARTYPE vt, VARIANT* out);
  // Records argument i as the faulty one and answers hr.
  HRESULT Fail(UINT i, HRESULT hr);
  // Where the result goes; null when the caller wants none. Invoke leaves it
  // VT_EMPTY unless a member stores a value.
  VARIANT* Result() const { return result_; }
  EXCEPINFO* ExcepInfo() const { return excepInfo_; }

 private:
  WORD flags_;
  DISPPARAMS* params_;
  VARIANT* result_;
  EXCEPINFO* excepInfo_;
  UINT* argErr_;
};

// One member: a dispatch id, a name for GetIDsOfNames (may be null), the kind
// it answers (DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT)
// and the handler, called with the object the table belongs to.
struct DispatchEntry {
  DISPID id;
  const OLECHAR* name;
  WORD kind;
  HRESULT (*handler)(void* object, DispatchCall& call);
};

// Invoke and GetIDsOfNames over a table; object is passed to the handlers.
HRESULT InvokeFromTable(void* object, std::span<const DispatchEntry> table, DISPID dispIdMember, REFIID riid,
                        WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                        UINT* puArgErr);
// Names compare without regard to ASCII case; only the member name (the
// first) is looked up, parameter names are unknown.
HRESULT GetIDsOfNamesFromTable(std::span<const DispatchEntry> table, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                               DISPID* rgDispId);

// A copying enumerator over the given values.
HRESULT CreateEnumVARIANT(std::span<const VARIANT> items, IEnumVARIANT** ppEnum);

namespace detail {

template <class T>
struct InParam;  // a type members may take as an input argument

template <class T, VARTYPE Vt>
struct InValue {
  static constexpr VARTYPE vt = Vt;
};
template <>
struct InParam<LONG> : InValue<LONG, VT_I4> {
  static LONG Get(const VARIANT& v) { return v.lVal; }
};
template <>
struct InParam<ULONG> : InValue<ULONG, VT_UI4> {
  static ULONG Get(const VARIANT& v) { return v.ulVal; }
};
template <>
struct InParam<SHORT> : InValue<SHORT, VT_I2> {
  static SHORT Get(const VARIANT& v) { return v.iVal; }
};
template <>
struct InParam<USHORT> : InValue<USHORT, VT_UI2> {
  static USHORT Get(const VARIANT& v) { return v.uiVal; }
};
template <>
struct InParam<BYTE> : InValue<BYTE, VT_UI1> {
  static BYTE Get(const VARIANT& v) { return v.bVal; }
};
template <>
struct InParam<float> : InValue<float, VT_R4> {
  static float Get(const VARIANT& v) { return v.fltVal; }
};
template <>
struct InParam<double> : InValue<double, VT_R8> {
  static double Get(const VARIANT& v) { return v.dblVal; }
};
template <>
struct InParam<bool> : InValue<bool, VT_BOOL> {
  static bool Get(const VARIANT& v) { return v.boolVal != VARIANT_FALSE; }
};
template <>
struct InParam<BSTR> : InValue<BSTR, VT_BSTR> {
  static BSTR Get(const VARIANT& v) { return v.bstrVal; }
};
template <>
struct InParam<LPCOLESTR> : InValue<LPCOLESTR, VT_BSTR> {
  static LPCOLESTR Get(const VARIANT& v) { return v.bstrVal ? v.bstrVal : u""; }
};
template <>
struct InParam<IDispatch*> : InValue<IDispatch*, VT_DISPATCH> {
  static IDispatch* Get(const VARIANT& v) { return v.pdispVal; }
};
template <>
struct InParam<IUnknown*> : InValue<IUnknown*, VT_UNKNOWN> {
  static IUnknown* Get(const VARIANT& v) { return v.punkVal; }
};

template <class T>
struct OutParam;  // a type members may fill as an out argument or result

// Out values are held in a local while the member runs and moved to their
// destination afterwards.
template <class T, VARTYPE Vt, VARTYPE Alt = Vt>
struct OutValue {
  using Value = T;
  static constexpr VARTYPE vt = Vt;
  static constexpr VARTYPE alt = Alt;  // another by-reference type with the same storage
  static void Release(T&) {}
};
template <>
struct OutParam<LONG*> : OutValue<LONG, VT_I4, VT_INT> {
  static void Put(LONG& v, VARIANT* out) { out->lVal = v; }
  static LONG From(const VARIANT& v) { return v.lVal; }
};
template <>
struct OutParam<ULONG*> : OutValue<ULONG, VT_UI4, VT_UINT> {
  static void Put(ULONG& v, VARIANT* out) { out->ulVal = v; }
  static ULONG From(const VARIANT& v) { return v.ulVal; }
};
template <>
struct OutParam<SHORT*> : OutValue<SHORT, VT_I2, VT_BOOL> {
  static void Put(SHORT& v, VARIANT* out) { out->iVal = v; }
  static SHORT From(const VARIANT& v) { return v.iVal; }
};
template <>
struct OutParam<BYTE*> : OutValue<BYTE, VT_UI1> {
  static void Put(BYTE& v, VARIANT* out) { out->bVal = v; }
  static BYTE From(const VARIANT& v) { return v.bVal; }
};
template <>
struct OutParam<float*> : OutValue<float, VT_R4> {
  static void Put(float& v, VARIANT* out) { out->fltVal = v; }
  static float From(const VARIANT& v) { return v.fltVal; }
};
template <>
struct OutParam<double*> : OutValue<double, VT_R8> {
  static void Put(double& v, VARIANT* out) { out->dblVal = v; }
  static double From(const VARIANT& v) { return v.dblVal; }
};
template <>
struct OutParam<BSTR*> : OutValue<BSTR, VT_BSTR> {
  static void Put(BSTR& v, VARIANT* out) { out->bstrVal = std::exchange(v, nullptr); }
  static BSTR From(const VARIANT& v) {
    return v.bstrVal ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(v.bstrVal), SysStringByteLen(v.bstrVal))
                     : nullptr;
  }
  static void Release(BSTR& v) { SysFreeString(std::exchange(v, nullptr)); }
};
template <class I, VARTYPE Vt>
struct OutInterface : OutValue<I*, Vt> {
  static void Put(I*& v, VARIANT* out) { out->punkVal = std::exchange(v, nullptr); }
  static I* From(const VARIANT& v) {
    if (v.punkVal) v.punkVal->AddRef();
    return static_cast<I*>(v.punkVal);
  }
  static void Release(I*& v) {
    if (I* p = std::exchange(v, nullptr)) p->Release();
  }
};
template <>
struct OutParam<IDispatch**> : OutInterface<IDispatch, VT_DISPATCH> {};
template <>
struct OutParam<IUnknown**> : OutInterface<IUnknown, VT_UNKNOWN> {};

template <class T>
concept IsInParam = requires { InParam<std::remove_cvref_t<T>>::vt; } || std::is_same_v<std::remove_cvref_t<T>, VARIANT>;
template <class T>
concept IsOutParam = requires { OutParam<T>::vt; } || std::is_same_v<T, bool*> || std::is_same_v<T, VARIANT*>;

template <class>
inline constexpr bool kUnsupported = false;

// Holds one argument while the member runs.
template <class A>
class Arg {
  static_assert(kUnsupported<A>, "this parameter type cannot be called through a dispatch table");
};

// Input of a converted scalar, text or interface.
template <class A>
  requires(IsInParam<A> && !std::is_same_v<std::remove_cvref_t<A>, VARIANT>)
class Arg<A> {
  using P = InParam<std::remove_cvref_t<A>>;

 public:
  Arg() { VariantInit(&v_); }
  ~Arg() { VariantClear(&v_); }
  HRESULT Load(DispatchCall& call, UINT i, bool) {
    // A value of the very type is read where it is: a converted copy would
    // hold the same, and texts and interfaces are borrowed for the call.
    const VARIANT& a = call.Arg(i);
    if (a.vt == P::vt) {
      lent_ = &a;
      return S_OK;
    }
    return call.Coerce(i, P::vt, &v_);
  }
  auto Get() { return P::Get(lent_ ? *lent_ : v_); }
  void Store(DispatchCall&, UINT, bool, bool) {}

 private:
  VARIANT v_;
  const VARIANT* lent_ = nullptr;
};

// Input of any value, read only: the caller's VARIANT (or the one a
// VT_BYREF|VT_VARIANT argument points to) is lent for the call, so a large
// array is not copied; other by-reference values are read through a copy.
template <class A>
  requires std::is_same_v<A, const VARIANT&>
class Arg<A> {
 public:
  Arg() { VariantInit(&v_); }
  ~Arg() { VariantClear(&v_); }
  HRESULT Load(DispatchCall& call, UINT i, bool) {
    const VARIANT& a = call.Arg(i);
    if (a.vt == (VT_BYREF | VT_VARIANT) && a.pvarVal && !(a.pvarVal->vt & VT_BYREF)) {
      lent_ = a.pvarVal;
      return S_OK;
    }
    if (!(a.vt & VT_BYREF)) {
      lent_ = &a;
      return S_OK;
    }
    HRESULT hr = VariantCopyInd(&v_, &a);
    return FAILED(hr) ? call.Fail(i, DISP_E_TYPEMISMATCH) : S_OK;
  }
  const VARIANT& Get() { return lent_ ? *lent_ : v_; }
  void Store(DispatchCall&, UINT, bool, bool) {}

 private:
  VARIANT v_;
  const VARIANT* lent_ = nullptr;
};

// Input of any value, the member's own copy.
template <class A>
  requires(std::is_same_v<std::remove_cvref_t<A>, VARIANT> && !std::is_same_v<A, const VARIANT&>)
class Arg<A> {
 public:
  Arg() { VariantInit(&v_); }
  ~Arg() { VariantClear(&v_); }
  HRESULT Load(DispatchCall& call, UINT i, bool) {
    HRESULT hr = VariantCopyInd(&v_, &call.Arg(i));
    return FAILED(hr) ? call.Fail(i, DISP_E_TYPEMISMATCH) : S_OK;
  }
  VARIANT& Get() { return v_; }
  void Store(DispatchCall&, UINT, bool, bool) {}

 private:
  VARIANT v_;
};

// The shared work of out arguments: the destination is the result, the
// caller's VT_BYREF|type storage, or a VT_BYREF|VT_VARIANT.
class OutBase {
 protected:
  enum Mode { Retval, Direct, InVariant };
  Mode mode_ = Retval;
  void* ref_ = nullptr;  // Direct: the caller's storage; InVariant: the caller's VARIANT

  // Chooses the destination; initialises *fromVariant with the in value of a
  // VT_BYREF|VT_VARIANT argument (converted to vt).
  HRESULT Choose(DispatchCall& call, UINT i, bool retval, VARTYPE vt, VARTYPE alt, VARIANT* fromVariant);
  // Where the value goes once the member ran: the cleared VARIANT to fill, or
  // null when it goes nowhere.
  VARIANT* Destination(DispatchCall& call);
};

template <class A>
  requires requires { OutParam<A>::vt; }
class Arg<A> : OutBase {
  using P = OutParam<A>;
  using V = typename P::Value;

 public:
  ~Arg() { P::Release(value_); }
  HRESULT Load(DispatchCall& call, UINT i, bool retval) {
    VARIANT in;
    VariantInit(&in);
    HRESULT hr = Choose(call, i, retval, P::vt, P::alt, &in);
    if (SUCCEEDED(hr) && mode_ == InVariant && in.vt == P::vt) value_ = P::From(in);
    VariantClear(&in);
    return hr;
  }
  A Get() { return mode_ == Direct ? static_cast<A>(ref_) : &value_; }
  void Store(DispatchCall& call, UINT, bool, bool succeeded) {
    if (!succeeded) return;
    if (VARIANT* out = Destination(call)) {
      out->vt = P::vt;
      P::Put(value_, out);
    }
  }

 private:
  V value_{};
};

template <>
class Arg<bool*> : OutBase {
 public:
  HRESULT Load(DispatchCall& call, UINT i, bool retval) {
    VARIANT in;
    VariantInit(&in);
    HRESULT hr = Choose(call, i, retval, VT_BOOL, VT_BOOL, &in);
    if (SUCCEEDED(hr) && mode_ == InVariant && in.vt == VT_BOOL) value_ = in.boolVal != VARIANT_FALSE;
    if (SUCCEEDED(hr) && mode_ == Direct) value_ = *static_cast<VARIANT_BOOL*>(ref_) != VARIANT_FALSE;
    VariantClear(&in);
    return hr;
  }
  bool* Get() { return &value_; }
  void Store(DispatchCall& call, UINT, bool, bool succeeded) {
    if (!succeeded) return;
    if (mode_ == Direct) {
      *static_cast<VARIANT_BOOL*>(ref_) = value_ ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (VARIANT* out = Destination(call)) {
      out->vt = VT_BOOL;
      out->boolVal = value_ ? VARIANT_TRUE : VARIANT_FALSE;
    }
  }

 private:
  bool value_ = false;
};

template <>
class Arg<VARIANT*> : OutBase {
 public:
  Arg() { VariantInit(&value_); }
  ~Arg() { VariantClear(&value_); }
  HRESULT Load(DispatchCall& call, UINT i, bool retval) {
    if (retval) return S_OK;
    VARIANT& a = call.Arg(i);
    if (a.vt != (VT_BYREF | VT_VARIANT) || !a.pvarVal) return call.Fail(i, DISP_E_TYPEMISMATCH);
    target_ = a.pvarVal;
    return S_OK;
  }
  VARIANT* Get() { return target_ ? target_ : &value_; }
  void Store(DispatchCall& call, UINT, bool retval, bool succeeded) {
    if (!retval || !succeeded) return;
    if (VARIANT* out = call.Result()) {
      *out = value_;
      VariantInit(&value_);
    }
  }

 private:
  VARIANT value_;
  VARIANT* target_ = nullptr;
};

template <class M>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<HRESULT (C::*)(A...)> {
  using Args = std::tuple<A...>;
  static constexpr size_t count = sizeof...(A);
};

template <class T, auto Member, size_t... I>
HRESULT InvokeMember(void* object, DispatchCall& call, std::index_sequence<I...>) {
  using Traits = MemberTraits<decltype(Member)>;
  using Args = typename Traits::Args;
  constexpr size_t n = Traits::count;
  bool retval = false;
  if constexpr (n > 0) {
    using Last = std::tuple_element_t<n - 1, Args>;
    if constexpr (IsOutParam<Last>) retval = call.Count() + 1 == n;
  }
  if (call.Count() + (retval ? 1 : 0) != n) return DISP_E_BADPARAMCOUNT;
  std::tuple<Arg<std::tuple_element_t<I, Args>>...> args;
  HRESULT hr = S_OK;
  [[maybe_unused]] auto load = [&](auto& arg, size_t i) {
    if (SUCCEEDED(hr)) hr = arg.Load(call, static_cast<UINT>(i), retval && i + 1 == n);
  };
  (load(std::get<I>(args), I), ...);
  if (FAILED(hr)) return hr;
  hr = (static_cast<T*>(object)->*Member)(std::get<I>(args).Get()...);
  (std::get<I>(args).Store(call, static_cast<UINT>(I), retval && I + 1 == n, SUCCEEDED(hr)), ...);
  return hr;
}

template <class T, auto Member>
HRESULT InvokeTyped(void* object, DispatchCall& call) {
  using Traits = MemberTraits<decltype(Member)>;
  return InvokeMember<T, Member>(object, call, std::make_index_sequence<Traits::count>());
}

template <class T, auto Member>
HRESULT InvokeRaw(void* object, DispatchCall& call) {
  return (static_cast<T*>(object)->*Member)(call);
}

}  // namespace detail

template <class T, auto Member>
constexpr DispatchEntry Method(DISPID id, const OLECHAR* name) {
  return {id, name, DISPATCH_METHOD, &detail::InvokeTyped<T, Member>};
}
template <class T, auto Member>
constexpr DispatchEntry PropGet(DISPID id, const OLECHAR* name) {
  return {id, name, DISPATCH_PROPERTYGET, &detail::InvokeTyped<T, Member>};
}
template <class T, auto Member>
constexpr DispatchEntry PropPut(DISPID id, const OLECHAR* name) {
  return {id, name, DISPATCH_PROPERTYPUT, &detail::InvokeTyped<T, Member>};
}
// A member that reads the call itself: HRESULT (T::*)(DispatchCall&).
template <class T, auto Member>
constexpr DispatchEntry Handler(DISPID id, const OLECHAR* name, WORD kind) {
  return {id, name, kind, &detail::InvokeRaw<T, Member>};
}

// IDispatch (or a dual interface derived from it) answered from
// Derived::DispatchTable(), a static function returning
// std::span<const DispatchEntry>. There is no type information.
template <class Derived, class Interface = IDispatch>
class DispatchImpl : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    return GetIDsOfNamesFromTable(Derived::DispatchTable(), riid, rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return InvokeFromTable(static_cast<Derived*>(this), Derived::DispatchTable(), dispIdMember, riid, wFlags,
                           pDispParams, pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  ~DispatchImpl() = default;
};

}  // namespace qv::com
