#include "mfc/COleEventSinkTarget.h"

HRESULT COleEventSinkTarget::OnControlEvent(UINT, DISPID, qv::com::DispatchCall&) { return S_FALSE; }

namespace qv::mfc {

HRESULT RouteEvent(void* target, std::span<const EventSinkEntry> map, UINT nID, DISPID dispid,
                   qv::com::DispatchCall& call) {
  for (const EventSinkEntry& entry : map)
    if (entry.handler && entry.ctrlId == nID && entry.dispid == dispid) return entry.handler(target, call);
  return S_FALSE;
}

}  // namespace qv::mfc
