/*
 * Holds the module pointer shared by the library's objects, and the factory functions for the
 * server and for result sets.
 */
#include "CQVContentServer.h"
#include "CQVResultSet.h"
#include "QVObject.h"
#include "contentserver/QVContentServerObjects.h"

namespace qv::contentserver {

std::atomic<qv::com::ComponentModule*>& LibraryModule() {
  static std::atomic<qv::com::ComponentModule*> module{nullptr};
  return module;
}

HRESULT CreateContentServer(REFIID riid, void** ppv) { return CQVContentServer::GetInstance(riid, ppv); }

HRESULT CreateResultSet(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CQVResultSet* set = CQVResultSet::Create();
  if (!set) return E_OUTOFMEMORY;
  const HRESULT hr = set->QueryInterface(riid, ppv);
  // Drops the creation reference: the caller keeps the one QueryInterface took, or the set goes
  // away if that failed.
  set->Release();
  return hr;
}

}  // namespace qv::contentserver
