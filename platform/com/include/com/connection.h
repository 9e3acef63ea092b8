#pragma once
// Events through connection points.
//
// Source side: an object embeds one ConnectionPoint per outgoing interface and
// a ConnectionPointContainer that lists them; both count their references on
// the owning object. It answers QueryInterface(IID_IConnectionPointContainer)
// with the container and fires events with ConnectionPoint::FireEvent.
//
// Sink side: EventSink is an IDispatch for one event interface that hands each
// event to a function; Advise/Unadvise connect a sink to a source.

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "com/dispatch.h"
#include "com/ocidl.h"

namespace qv::com {

class ConnectionPoint final : public IConnectionPoint {
 public:
  // owner: the object's IUnknown, which holds the references; container: the
  // object's container, returned by GetConnectionPointContainer.
  ConnectionPoint(IUnknown* owner, IConnectionPointContainer* container, REFIID iid);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  // The sink must answer QueryInterface for the outgoing interface; else
  // CONNECT_E_CANNOTCONNECT.
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  REFIID Iid() const { return iid_; }
  size_t SinkCount() const;
  // Calls IDispatch::Invoke (method) on every sink with the arguments in call
  // order; the sinks borrow them. Sinks may unadvise while being called.
  // Answers S_OK, or the last failure a sink returned.
  HRESULT FireEvent(DISPID id, std::span<const VARIANT> args);
  // Releases every sink.
  void UnadviseAll();

 private:
  struct Connection {
    DWORD cookie;
    IUnknown* sink;  // the outgoing interface, one reference held
  };
  IUnknown* owner_;
  IConnectionPointContainer* container_;
  IID iid_;
  mutable std::mutex mutex_;
  std::vector<Connection> connections_;
  DWORD nextCookie_ = 1;
};

class ConnectionPointContainer final : public IConnectionPointContainer {
 public:
  explicit ConnectionPointContainer(IUnknown* owner) : owner_(owner) {}
  ConnectionPointContainer(const ConnectionPointContainer&) = delete;
  ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

  // The points must live as long as the container.
  void Add(ConnectionPoint* point) { points_.push_back(point); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  // CONNECT_E_NOCONNECTION when no point serves riid.
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

 private:
  IUnknown* owner_;
  std::vector<ConnectionPoint*> points_;
};

// An IDispatch sink for one event interface; every Invoke goes to handler.
class EventSink final : public IDispatch {
 public:
  using Handler = std::function<HRESULT(DISPID id, DispatchCall& call)>;
  // The sink answers QueryInterface for IUnknown, IDispatch and eventIid.
  static HRESULT Create(REFIID eventIid, Handler handler, IDispatch** sink);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 private:
  EventSink(REFIID iid, Handler handler) : iid_(iid), handler_(std::move(handler)) {}
  ~EventSink() = default;
  IID iid_;
  Handler handler_;
  std::atomic<ULONG> refs_{1};
};

// Connects sink to the source's connection point for iid (through its
// IConnectionPointContainer); *cookie identifies the connection.
HRESULT Advise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie);
HRESULT Unadvise(IUnknown* source, REFIID iid, DWORD cookie);

}  // namespace qv::com
