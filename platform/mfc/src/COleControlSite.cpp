#include "mfc/COleControlSite.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/codepage.h"
#include "com/objbase.h"
#include "mfc/COleEventSinkTarget.h"
#include "mfc/COleException.h"
#include "mfc/CWnd.h"
#include "mfc/afxdisp.h"

namespace {

std::atomic<bool> g_containerEnabled{false};

// The sites of live control windows; each entry holds one reference.
std::mutex g_sitesMutex;
std::map<HWND, COleControlSite*>& Sites() {
  static std::map<HWND, COleControlSite*> sites;
  return sites;
}

// The arguments of one call, owned: cleared when the call is over. Calls
// rarely pass more than a few, held without an allocation.
class ArgList {
 public:
  ArgList() = default;
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;
  ~ArgList() {
    for (UINT k = 0; k < count_; ++k) VariantClear(&data()[k]);
  }
  VARIANT& Add() {
    if (count_ == kInline) more_.assign(inline_, inline_ + kInline);
    if (count_ >= kInline) more_.emplace_back();
    VARIANT& v = (count_ >= kInline ? more_.data() : inline_)[count_];
    ++count_;
    VariantInit(&v);
    return v;
  }
  // DISPPARAMS lists the arguments last first.
  void Reverse() { std::reverse(data(), data() + count_); }
  VARIANT* data() { return count_ == 0 ? nullptr : count_ > kInline ? more_.data() : inline_; }
  UINT size() const { return count_; }

 private:
  static constexpr UINT kInline = 8;
  VARIANT inline_[kInline];
  std::vector<VARIANT> more_;
  UINT count_ = 0;
};

// A narrow text as a BSTR, each cp1252 byte its character, without a copy
// of the text first.
BSTR NarrowToBstr(LPCSTR text) {
  if (!text) return SysAllocString(u"");
  const size_t length = std::strlen(text);
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (!b) return nullptr;
  for (size_t k = 0; k < length; ++k) b[k] = qv::cp1252_to_unicode(static_cast<unsigned char>(text[k]));
  return b;
}

// Reads one argument of code vt from the list into v.
void LoadArg(BYTE code, va_list& argList, VARIANT& v) {
  if (code & VT_MFCBYREF) {
    VARTYPE vt = static_cast<VARTYPE>(code & ~VT_MFCBYREF);
    switch (vt) {
      case VT_I2:
      case VT_I4:
      case VT_R4:
      case VT_R8:
      case VT_BSTR:
      case VT_DISPATCH:
      case VT_ERROR:
      case VT_BOOL:
      case VT_VARIANT:
      case VT_UNKNOWN:
      case VT_UI1:
        v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        v.byref = va_arg(argList, void*);  // the union's pointers share their storage
        if (!v.byref) AfxThrowOleException(E_POINTER);
        return;
      default:
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
  }
  switch (code) {
    case VT_I2:
      v.vt = VT_I2;
      v.iVal = static_cast<SHORT>(va_arg(argList, int));
      return;
    case VT_I4:
      v.vt = VT_I4;
      v.lVal = va_arg(argList, LONG);
      return;
    case VT_R4:
      v.vt = VT_R4;
      v.fltVal = static_cast<float>(va_arg(argList, double));
      return;
    case VT_R8:
      v.vt = VT_R8;
      v.dblVal = va_arg(argList, double);
      return;
    case VT_BSTR: {
      LPCOLESTR text = va_arg(argList, LPCOLESTR);
      v.bstrVal = SysAllocString(text ? text : u"");
      if (!v.bstrVal) AfxThrowOleException(E_OUTOFMEMORY);
      v.vt = VT_BSTR;
      return;
    }
    case VT_BSTRA:
      v.bstrVal = NarrowToBstr(va_arg(argList, LPCSTR));
      if (!v.bstrVal) AfxThrowOleException(E_OUTOFMEMORY);
      v.vt = VT_BSTR;
      return;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* p = va_arg(argList, IUnknown*);
      if (p) p->AddRef();
      v.vt = code;
      v.punkVal = p;
      return;
    }
    case VT_ERROR:
      v.vt = VT_ERROR;
      v.scode = va_arg(argList, SCODE);
      return;
    case VT_BOOL:
      v.vt = VT_BOOL;
      v.boolVal = va_arg(argList, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case VT_VARIANT: {
      const VARIANT* p = va_arg(argList, const VARIANT*);
      if (!p) AfxThrowOleException(E_POINTER);
      HRESULT hr = VariantCopy(&v, p);
      if (FAILED(hr)) AfxThrowOleException(hr);
      return;
    }
    case VT_UI1:
      v.vt = VT_UI1;
      v.bVal = static_cast<BYTE>(va_arg(argList, int));
      return;
    default:
      AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

// Stores the result, converted to vtRet, where pvRet points.
void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet) {
  if (vtRet == VT_EMPTY || !pvRet) return;
  if (vtRet == VT_VARIANT) {
    *static_cast<VARIANT*>(pvRet) = result;  // the caller owns it now
    VariantInit(&result);
    return;
  }
  VARTYPE vt = vtRet == VT_BSTRA ? static_cast<VARTYPE>(VT_BSTR) : vtRet;
  if (result.vt != vt) {
    HRESULT hr = VariantChangeType(&result, &result, 0, vt);
    if (FAILED(hr)) AfxThrowOleException(hr);
  }
  switch (vtRet) {
    case VT_I2:
      *static_cast<SHORT*>(pvRet) = result.iVal;
      break;
    case VT_I4:
      *static_cast<LONG*>(pvRet) = result.lVal;
      break;
    case VT_R4:
      *static_cast<float*>(pvRet) = result.fltVal;
      break;
    case VT_R8:
      *static_cast<double*>(pvRet) = result.dblVal;
      break;
    case VT_BOOL:
      *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE;
      break;
    case VT_ERROR:
      *static_cast<SCODE*>(pvRet) = result.scode;
      break;
    case VT_UI1:
      *static_cast<BYTE*>(pvRet) = result.bVal;
      break;
    case VT_BSTR:
    case VT_BSTRA:
      *static_cast<CString*>(pvRet) =
          result.bstrVal ? CString(result.bstrVal, static_cast<int>(SysStringLen(result.bstrVal))) : CString();
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      *static_cast<IUnknown**>(pvRet) = result.punkVal;  // the caller owns the reference
      result.vt = VT_EMPTY;
      result.punkVal = nullptr;
      break;
    default:
      AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

COleControlSite* SiteOf(const CWnd& wnd) {
  COleControlSite* site = COleControlSite::FromHandle(wnd.m_hWnd);
  if (!site) AfxThrowOleException(E_UNEXPECTED);
  return site;
}

}  // namespace

void AFXAPI AfxEnableControlContainer(COccManager* pOccManager) {
  // Only the default manager exists; any other cannot be honoured.
  if (pOccManager) AfxThrowOleException(E_NOTIMPL);
  g_containerEnabled = true;
}

BOOL AFXAPI AfxControlContainerEnabled() { return g_containerEnabled.load(); }

COleControlSite::COleControlSite(HWND hWndContainer, UINT nID)
    : m_hWndContainer(hWndContainer), m_nID(nID), m_pSinkTarget(std::make_shared<COleControlSite*>(this)) {}

COleControlSite::~COleControlSite() { Disconnect(); }

COleControlSite* PASCAL COleControlSite::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard lock(g_sitesMutex);
  auto it = Sites().find(hWnd);
  return it == Sites().end() ? nullptr : it->second;
}

HRESULT COleControlSite::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQVControlSite)) {
    *ppv = static_cast<IQVControlSite*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG COleControlSite::AddRef() { return ++m_nRefs; }

ULONG COleControlSite::Release() {
  ULONG n = --m_nRefs;
  if (n == 0) delete this;
  return n;
}

// Creates the object, finds its interfaces and connects its events.
HRESULT COleControlSite::Connect(REFCLSID clsid) {
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, m_pObject.put_void());
  if (FAILED(hr)) return hr;
  hr = m_pObject->QueryInterface(IID_IDispatch, m_pDispatch.put_void());
  if (FAILED(hr)) return hr;
  qv::com::ComPtr<IQVControl> control;
  hr = m_pObject->QueryInterface(IID_IQVControl, control.put_void());
  if (FAILED(hr)) return hr;
  // A control without events names no interface.
  if (FAILED(control->GetEventInterface(&m_iidEvents))) return S_OK;
  std::shared_ptr<COleControlSite*> target = m_pSinkTarget;
  hr = qv::com::EventSink::Create(
      m_iidEvents,
      [target](DISPID id, qv::com::DispatchCall& call) -> HRESULT {
        COleControlSite* site = *target;
        return site ? site->OnEvent(id, call) : S_OK;
      },
      m_pSink.put());
  if (FAILED(hr)) return hr;
  hr = qv::com::Advise(m_pObject.get(), m_pSink.get(), m_iidEvents, &m_dwEventCookie);
  if (FAILED(hr)) m_dwEventCookie = 0;
  return hr;
}

void COleControlSite::Disconnect() {
  *m_pSinkTarget = nullptr;
  if (m_dwEventCookie && m_pObject) qv::com::Unadvise(m_pObject.get(), m_iidEvents, m_dwEventCookie);
  m_dwEventCookie = 0;
  m_pSink.reset();
  m_pDispatch.reset();
  m_pObject.reset();
}

HRESULT COleControlSite::OnControlWindowDestroyed() {
  COleControlSite* registered = nullptr;
  {
    std::lock_guard lock(g_sitesMutex);
    auto it = Sites().find(m_hWnd);
    if (it != Sites().end() && it->second == this) {
      registered = this;
      Sites().erase(it);
    }
  }
  AddRef();  // the registry's reference may be the last
  Disconnect();
  m_hWnd = nullptr;
  if (registered) Release();
  Release();
  return S_OK;
}

HRESULT COleControlSite::OnEvent(DISPID dispid, qv::com::DispatchCall& call) {
  CWnd* container = CWnd::FromHandlePermanent(m_hWndContainer);
  auto* target = dynamic_cast<COleEventSinkTarget*>(container);
  if (!target) return S_OK;  // nobody listens: the event is dropped, as for any container without a map
  AddRef();  // a handler may destroy the control
  HRESULT hr = target->OnControlEvent(m_nID, dispid, call);
  Release();
  return hr == S_FALSE ? S_OK : hr;
}

BOOL PASCAL COleControlSite::CreateControl(CWnd* pWnd, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                           const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!g_containerEnabled || !pWnd || pWnd->m_hWnd || !pParentWnd || !::IsWindow(pParentWnd->m_hWnd)) return FALSE;
  auto* site = new COleControlSite(pParentWnd->m_hWnd, nID);
  if (FAILED(site->Connect(clsid))) {
    site->Release();
    return FALSE;
  }
  qv::com::ComPtr<IQVControl> control;
  HWND hWnd = nullptr;
  if (FAILED(site->m_pObject->QueryInterface(IID_IQVControl, control.put_void())) ||
      FAILED(control->CreateControlWindow(site, pParentWnd->m_hWnd, lpszWindowName ? lpszWindowName : "", dwStyle,
                                          &rect, nID, &hWnd)) ||
      !::IsWindow(hWnd)) {
    control.reset();
    site->Disconnect();
    site->Release();
    return FALSE;
  }
  control.reset();
  site->m_hWnd = hWnd;
  {
    std::lock_guard lock(g_sitesMutex);
    Sites()[hWnd] = site;  // takes the creation reference
  }
  if (!pWnd->SubclassWindow(hWnd)) {
    ::DestroyWindow(hWnd);  // the site goes with the window
    return FALSE;
  }
  return TRUE;
}

void COleControlSite::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                    const BYTE* pbParamInfo, va_list argList) {
  if (!m_pDispatch) AfxThrowOleException(E_UNEXPECTED);
  qv::com::ComPtr<IDispatch> dispatch = m_pDispatch;  // the call may destroy the control
  ArgList args;
  va_list list;
  va_copy(list, argList);
  try {
    for (const BYTE* p = pbParamInfo; p && *p; ++p) LoadArg(*p, list, args.Add());
  } catch (...) {
    va_end(list);
    throw;
  }
  va_end(list);
  args.Reverse();

  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{args.data(), nullptr, args.size(), 0};
  if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep{};
  UINT argErr = 0;
  HRESULT hr = dispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params, vtRet == VT_EMPTY ? nullptr : &result,
                                &excep, &argErr);
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  if (hr == DISP_E_EXCEPTION && FAILED(excep.scode)) hr = excep.scode;
  if (FAILED(hr)) {
    VariantClear(&result);
    AfxThrowOleException(hr);
  }
  try {
    StoreResult(result, vtRet, pvRet);
  } catch (...) {
    VariantClear(&result);
    throw;
  }
  VariantClear(&result);
}

namespace {
void CallV(COleControlSite* site, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* info, ...) {
  va_list list;
  va_start(list, info);
  try {
    site->InvokeHelperV(id, flags, vtRet, pvRet, info, list);
  } catch (...) {
    va_end(list);
    throw;
  }
  va_end(list);
}
}  // namespace

void COleControlSite::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) {
  CallV(this, dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr);
}

void COleControlSite::SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList) {
  // The class library's property types: a text is narrow, a by-reference
  // type takes its pointer.
  if (vtProp & VT_BYREF) vtProp = static_cast<VARTYPE>((vtProp & ~VT_BYREF) | VT_MFCBYREF);
  if (vtProp == VT_BSTR) vtProp = VT_BSTRA;
  if (vtProp > 0xFF) AfxThrowOleException(DISP_E_BADVARTYPE);
  const BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
  InvokeHelperV(dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, argList);
}

namespace qv::mfc {

BOOL CreateControl(CWnd& wnd, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID) {
  return COleControlSite::CreateControl(&wnd, clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void InvokeHelperV(const CWnd& wnd, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                   const BYTE* pbParamInfo, va_list argList) {
  SiteOf(wnd)->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
}

void GetProperty(const CWnd& wnd, DISPID dwDispID, VARTYPE vtProp, void* pvProp) {
  SiteOf(wnd)->GetProperty(dwDispID, vtProp, pvProp);
}

void SetPropertyV(const CWnd& wnd, DISPID dwDispID, VARTYPE vtProp, va_list argList) {
  SiteOf(wnd)->SetPropertyV(dwDispID, vtProp, argList);
}

IUnknown* GetControlUnknown(const CWnd& wnd) {
  COleControlSite* site = COleControlSite::FromHandle(wnd.m_hWnd);
  return site ? site->GetControlUnknown() : nullptr;
}

}  // namespace qv::mfc
