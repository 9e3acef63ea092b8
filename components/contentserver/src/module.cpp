// The library QVContentServer.dll: the class objects of the content server
// (one server per process) and of empty result sets, and the four exports.

#include "QVObject.h"
#include "contentserver/QVContentServerObjects.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVResultSet.h"

namespace {

HRESULT CreateServer(qv::com::ComponentModule&, REFIID riid, void** ppv) {
  return qv::contentserver::CreateContentServer(riid, ppv);
}

HRESULT CreateSet(qv::com::ComponentModule&, REFIID riid, void** ppv) {
  return qv::contentserver::CreateResultSet(riid, ppv);
}

}  // namespace

QV_COMPONENT(qv::com::ComponentClass{CLSID_QVContentServer, &CreateServer, "QVContentServer.QVContentServer.1",
                                     "QVContentServer Class", "Both"},
             qv::com::ComponentClass{CLSID_QVResultSet, &CreateSet, "QVContentServer.QVResultSet.1",
                                     "QVResultSet Class", "Both"})

namespace {

// Objects made by the library keep it loaded while they live.
const bool g_moduleSet = (qv::contentserver::LibraryModule().store(&qv_component_module), true);

}  // namespace
