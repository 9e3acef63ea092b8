#pragma once
// Events of hosted controls. A window that contains controls and wants
// their events derives from COleEventSinkTarget besides CWnd and lists its
// handlers in an event sink map, keyed by control id and dispatch id:
//
//   class CQVFlashContainer : public CWnd, public COleEventSinkTarget {
//     void OnFSCommand(LPCSTR command, LPCSTR args);
//     DECLARE_EVENTSINK_MAP()
//   };
//
//   BEGIN_EVENTSINK_MAP(CQVFlashContainer, CWnd)
//     ON_EVENT(CQVFlashContainer, 1036, 150, OnFSCommand, VTS_BSTR VTS_BSTR)
//   END_EVENTSINK_MAP()
//
// A control's event reaches the window that was its parent when it was
// created. The handler's parameter types give the conversions (the VTS_
// list of ON_EVENT is documentation only): LPCSTR (text, cp1252), LONG (also
// BOOL, which is the same type), SHORT, BYTE, bool, float, double,
// IDispatch*, IUnknown*, const VARIANT& (the value), VARIANT* (a by-reference
// VARIANT argument the handler may change). A handler returns void, or BOOL
// (ignored: every listed event counts as handled). An event whose arguments
// do not convert is not handled and the control is told why
// (DISP_E_TYPEMISMATCH, DISP_E_BADPARAMCOUNT). The map of the base class
// (when it derives from COleEventSinkTarget) is consulted after the class's
// own.

#include <span>
#include <tuple>
#include <type_traits>

#include "com/dispatch.h"
#include "mfc/CString.h"

class COleEventSinkTarget {
 public:
  virtual ~COleEventSinkTarget() = default;
  // An event of control nID: S_OK when a handler took it, S_FALSE when none
  // is listed, a failure when the arguments did not suit the handler.
  virtual HRESULT OnControlEvent(UINT nID, DISPID dispid, qv::com::DispatchCall& call);
};

namespace qv::mfc {

struct EventSinkEntry {
  UINT ctrlId;
  DISPID dispid;
  HRESULT (*handler)(void* target, qv::com::DispatchCall& call);  // null ends the map
};

// Runs the first entry of the map for (nID, dispid); S_FALSE when none.
HRESULT RouteEvent(void* target, std::span<const EventSinkEntry> map, UINT nID, DISPID dispid,
                   qv::com::DispatchCall& call);

namespace detail {

template <class A>
struct EventArg {
  static_assert(sizeof(A) == 0, "this parameter type cannot receive a control event argument");
};

// Scalars, texts and interfaces: the argument converted to vt.
template <class T, VARTYPE Vt>
class CoercedArg {
 public:
  CoercedArg() { VariantInit(&v_); }
  ~CoercedArg() { VariantClear(&v_); }
  CoercedArg(const CoercedArg&) = delete;
  CoercedArg& operator=(const CoercedArg&) = delete;
  HRESULT Load(qv::com::DispatchCall& call, UINT i) { return call.Coerce(i, Vt, &v_); }

 protected:
  VARIANT v_;
};

template <>
struct EventArg<LONG> : CoercedArg<LONG, VT_I4> {
  LONG Get() { return v_.lVal; }
};
template <>
struct EventArg<SHORT> : CoercedArg<SHORT, VT_I2> {
  SHORT Get() { return v_.iVal; }
};
template <>
struct EventArg<BYTE> : CoercedArg<BYTE, VT_UI1> {
  BYTE Get() { return v_.bVal; }
};
template <>
struct EventArg<bool> : CoercedArg<bool, VT_BOOL> {
  bool Get() { return v_.boolVal != VARIANT_FALSE; }
};
template <>
struct EventArg<float> : CoercedArg<float, VT_R4> {
  float Get() { return v_.fltVal; }
};
template <>
struct EventArg<double> : CoercedArg<double, VT_R8> {
  double Get() { return v_.dblVal; }
};
template <>
struct EventArg<IDispatch*> : CoercedArg<IDispatch*, VT_DISPATCH> {
  IDispatch* Get() { return v_.pdispVal; }
};
template <>
struct EventArg<IUnknown*> : CoercedArg<IUnknown*, VT_UNKNOWN> {
  IUnknown* Get() { return v_.punkVal; }
};
template <>
class EventArg<LPCSTR> : CoercedArg<LPCSTR, VT_BSTR> {
 public:
  HRESULT Load(qv::com::DispatchCall& call, UINT i) {
    HRESULT hr = CoercedArg::Load(call, i);
    if (SUCCEEDED(hr) && v_.bstrVal) text_ = CString(v_.bstrVal, static_cast<int>(SysStringLen(v_.bstrVal)));
    return hr;
  }
  LPCSTR Get() { return text_; }

 private:
  CString text_;
};
template <>
class EventArg<const VARIANT&> {
 public:
  EventArg() { VariantInit(&v_); }
  ~EventArg() { VariantClear(&v_); }
  EventArg(const EventArg&) = delete;
  EventArg& operator=(const EventArg&) = delete;
  HRESULT Load(qv::com::DispatchCall& call, UINT i) {
    return FAILED(VariantCopyInd(&v_, &call.Arg(i))) ? call.Fail(i, DISP_E_TYPEMISMATCH) : S_OK;
  }
  const VARIANT& Get() { return v_; }

 private:
  VARIANT v_;
};
template <>
class EventArg<VARIANT*> {
 public:
  HRESULT Load(qv::com::DispatchCall& call, UINT i) {
    VARIANT& a = call.Arg(i);
    if (a.vt != (VT_BYREF | VT_VARIANT) || !a.pvarVal) return call.Fail(i, DISP_E_TYPEMISMATCH);
    p_ = a.pvarVal;
    return S_OK;
  }
  VARIANT* Get() { return p_; }

 private:
  VARIANT* p_ = nullptr;
};

template <class M>
struct HandlerTraits;
template <class C, class R, class... A>
struct HandlerTraits<R (C::*)(A...)> {
  using Args = std::tuple<A...>;
  static constexpr size_t count = sizeof...(A);
};

template <class T, auto Member, size_t... I>
HRESULT CallHandler(void* target, qv::com::DispatchCall& call, std::index_sequence<I...>) {
  using Args = typename HandlerTraits<decltype(Member)>::Args;
  if (call.Count() != sizeof...(I)) return DISP_E_BADPARAMCOUNT;
  std::tuple<EventArg<std::tuple_element_t<I, Args>>...> args;
  HRESULT hr = S_OK;
  [[maybe_unused]] auto load = [&](auto& arg, UINT i) {
    if (SUCCEEDED(hr)) hr = arg.Load(call, i);
  };
  (load(std::get<I>(args), static_cast<UINT>(I)), ...);
  if (FAILED(hr)) return hr;
  (static_cast<T*>(target)->*Member)(std::get<I>(args).Get()...);
  return S_OK;
}

template <class T, auto Member>
HRESULT InvokeHandler(void* target, qv::com::DispatchCall& call) {
  return CallHandler<T, Member>(target, call,
                                std::make_index_sequence<HandlerTraits<decltype(Member)>::count>());
}

// The base class's handlers, when it has any.
template <class Base>
HRESULT BaseEvent(Base* self, UINT nID, DISPID dispid, qv::com::DispatchCall& call) {
  if constexpr (std::is_base_of_v<COleEventSinkTarget, Base>) {
    return self->Base::OnControlEvent(nID, dispid, call);
  } else {
    return S_FALSE;
  }
}

}  // namespace detail

// The entry calling T::*Member for event dispid of control ctrlId.
template <class T, auto Member>
constexpr EventSinkEntry EventEntry(UINT ctrlId, DISPID dispid) {
  return {ctrlId, dispid, &detail::InvokeHandler<T, Member>};
}

}  // namespace qv::mfc

#define DECLARE_EVENTSINK_MAP()                                                          \
 public:                                                                                 \
  HRESULT OnControlEvent(UINT nID, DISPID dispid, qv::com::DispatchCall& call) override; \
                                                                                         \
 protected:                                                                              \
  static std::span<const qv::mfc::EventSinkEntry> GetEventSinkMap();

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                            \
  HRESULT theClass::OnControlEvent(UINT nID, DISPID dispid, qv::com::DispatchCall& call) {                 \
    HRESULT hr = qv::mfc::RouteEvent(this, GetEventSinkMap(), nID, dispid, call);                          \
    if (hr == S_FALSE) hr = qv::mfc::detail::BaseEvent<baseClass>(this, nID, dispid, call);                \
    return hr;                                                                                              \
  }                                                                                                         \
  std::span<const qv::mfc::EventSinkEntry> theClass::GetEventSinkMap() {                                   \
    static const qv::mfc::EventSinkEntry entries[] = {
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams) \
  qv::mfc::EventEntry<theClass, &theClass::pfnHandler>(id, dispid),
#define END_EVENTSINK_MAP()         \
  qv::mfc::EventSinkEntry{0, 0, nullptr} \
  }                                 \
  ;                                 \
  return entries;                   \
  }
