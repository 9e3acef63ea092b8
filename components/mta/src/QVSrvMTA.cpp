// The MTA service's class: an object the repair program creates to check
// that the service's components are registered. It has no other work.

#include "com/component.h"
#include "interfaces/QVSrvMTA.h"

namespace {

class CQVSrvMTA : public IUnknown {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<CQVSrvMTA, IUnknown>(IID_IUnknown)};
    return table;
  }
};

}  // namespace

QV_COMPONENT(qv::com::ComponentClass::Of<CQVSrvMTA>(CLSID_QVSrv_MTA, "QVSrv_MTA.QVSrv_MTA.1", "QVSrv_MTA Class",
                                                    "Free"))
