// Connection points, their container, and the event sink.

#include "com/connection.h"

#include <new>

#include "com/comptr.h"
#include "enumerator.h"

namespace qv::com {

namespace {

struct ConnectDataTraits {
  static HRESULT Copy(CONNECTDATA* dest, const CONNECTDATA& src) {
    *dest = src;
    if (dest->pUnk) dest->pUnk->AddRef();
    return S_OK;
  }
  static void Destroy(CONNECTDATA* item) {
    if (item->pUnk) item->pUnk->Release();
    item->pUnk = nullptr;
  }
};
using ConnectionEnumerator = detail::Enumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections, ConnectDataTraits>;

struct PointTraits {
  static HRESULT Copy(IConnectionPoint** dest, IConnectionPoint* const& src) {
    *dest = src;
    if (src) src->AddRef();
    return S_OK;
  }
  static void Destroy(IConnectionPoint** item) {
    if (*item) (*item)->Release();
    *item = nullptr;
  }
};
using PointEnumerator =
    detail::Enumerator<IEnumConnectionPoints, IConnectionPoint*, IID_IEnumConnectionPoints, PointTraits>;

}  // namespace

ConnectionPoint::ConnectionPoint(IUnknown* owner, IConnectionPointContainer* container, REFIID iid)
    : owner_(owner), container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() { return owner_->AddRef(); }

ULONG ConnectionPoint::Release() { return owner_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = container_;
  container_->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  IUnknown* sink = nullptr;
  if (FAILED(pUnkSink->QueryInterface(iid_, reinterpret_cast<void**>(&sink))) || !sink)
    return CONNECT_E_CANNOTCONNECT;
  std::lock_guard lock(mutex_);
  DWORD cookie = nextCookie_++;
  if (nextCookie_ == 0) nextCookie_ = 1;
  connections_.push_back({cookie, sink});
  *pdwCookie = cookie;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      if (it->cookie == dwCookie) {
        sink = it->sink;
        connections_.erase(it);
        break;
      }
    }
  }
  if (!sink) return CONNECT_E_NOCONNECTION;
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  std::vector<CONNECTDATA> items;
  {
    std::lock_guard lock(mutex_);
    for (const Connection& c : connections_) {
      c.sink->AddRef();
      items.push_back({c.sink, c.cookie});
    }
  }
  return ConnectionEnumerator::Create(std::move(items), ppEnum);
}

size_t ConnectionPoint::SinkCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

HRESULT ConnectionPoint::FireEvent(DISPID id, std::span<const VARIANT> args) {
  std::vector<ComPtr<IUnknown>> sinks;
  {
    std::lock_guard lock(mutex_);
    for (const Connection& c : connections_) sinks.emplace_back(c.sink);
  }
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  HRESULT result = S_OK;
  for (const ComPtr<IUnknown>& sink : sinks) {
    ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(IID_IDispatch, dispatch.put_void())) || !dispatch) continue;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                  nullptr);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

void ConnectionPoint::UnadviseAll() {
  std::vector<Connection> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(connections_);
  }
  for (const Connection& c : gone) c.sink->Release();
}

HRESULT ConnectionPointContainer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
  }
  // Everything else is the owner's.
  return owner_->QueryInterface(riid, ppv);
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  std::vector<IConnectionPoint*> items;
  for (ConnectionPoint* p : points_) {
    p->AddRef();
    items.push_back(p);
  }
  return PointEnumerator::Create(std::move(items), ppEnum);
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  for (ConnectionPoint* p : points_) {
    if (IsEqualIID(p->Iid(), riid)) {
      p->AddRef();
      *ppCP = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT EventSink::Create(REFIID eventIid, Handler handler, IDispatch** sink) {
  if (!sink) return E_POINTER;
  *sink = new (std::nothrow) EventSink(eventIid, std::move(handler));
  return *sink ? S_OK : E_OUTOFMEMORY;
}

HRESULT EventSink::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid_)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG EventSink::AddRef() { return ++refs_; }

ULONG EventSink::Release() {
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT EventSink::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) {
  if (rgDispId)
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT EventSink::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!pDispParams) pDispParams = &none;
  if (pDispParams->cArgs > 0 && !pDispParams->rgvarg) return E_INVALIDARG;
  if (pDispParams->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  if (pVarResult) VariantInit(pVarResult);
  DispatchCall call(wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  return handler_ ? handler_(dispIdMember, call) : DISP_E_MEMBERNOTFOUND;
}

HRESULT Advise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!source || !sink) return E_INVALIDARG;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(iid, point.put());
  if (FAILED(hr)) return hr;
  return point->Advise(sink, cookie);
}

HRESULT Unadvise(IUnknown* source, REFIID iid, DWORD cookie) {
  if (!source) return E_INVALIDARG;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(iid, point.put());
  if (FAILED(hr)) return hr;
  return point->Unadvise(cookie);
}

}  // namespace qv::com
