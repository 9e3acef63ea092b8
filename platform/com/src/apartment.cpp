// Apartments (counted per thread), OLE initialisation, task memory and the
// message filter.

#include <atomic>
#include <cstdlib>

#include "com/ole2.h"
#include "runtime.h"

namespace {

struct ThreadState {
  int comCount = 0;
  DWORD model = 0;  // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED while comCount > 0
  int oleCount = 0;
  IMessageFilter* filter = nullptr;
};

thread_local ThreadState t_state;
std::atomic<int> g_threadsInApartments{0};
std::atomic<int> g_threadsInMta{0};

}  // namespace

namespace qv::com::detail {

bool ApartmentReady() { return t_state.comCount > 0 || g_threadsInMta.load() > 0; }

bool InSingleThreadedApartment() { return t_state.comCount > 0 && t_state.model == COINIT_APARTMENTTHREADED; }

}  // namespace qv::com::detail

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  const DWORD known = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
  if (dwCoInit & ~known) return E_INVALIDARG;
  DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  ThreadState& t = t_state;
  if (t.comCount > 0) {
    if (t.model != model) return RPC_E_CHANGED_MODE;
    ++t.comCount;
    return S_FALSE;
  }
  t.comCount = 1;
  t.model = model;
  ++g_threadsInApartments;
  if (model == COINIT_MULTITHREADED) ++g_threadsInMta;
  return S_OK;
}

void CoUninitialize() {
  ThreadState& t = t_state;
  if (t.comCount == 0) return;
  if (--t.comCount > 0) return;
  if (t.filter) {
    t.filter->Release();
    t.filter = nullptr;
  }
  bool mta = t.model == COINIT_MULTITHREADED;
  bool lastMta = mta && --g_threadsInMta == 0;
  qv::com::detail::OnThreadUninitialized(mta, lastMta);
  if (--g_threadsInApartments == 0) qv::com::detail::OnProcessUninitialized();
}

HRESULT OleInitialize(LPVOID) {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  return ++t_state.oleCount == 1 ? S_OK : S_FALSE;
}

HRESULT OleRun(LPUNKNOWN unknown) { return unknown ? S_OK : E_INVALIDARG; }

void OleUninitialize() {
  ThreadState& t = t_state;
  if (t.oleCount == 0) return;
  --t.oleCount;
  CoUninitialize();
}

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (cb == 0) {
    std::free(pv);
    return nullptr;
  }
  return std::realloc(pv, cb);
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter, LPMESSAGEFILTER* lplpMessageFilter) {
  ThreadState& t = t_state;
  if (lplpMessageFilter) *lplpMessageFilter = nullptr;
  if (t.comCount == 0 || t.model != COINIT_APARTMENTTHREADED) return CO_E_NOT_SUPPORTED;
  if (lpMessageFilter) lpMessageFilter->AddRef();
  IMessageFilter* previous = t.filter;
  t.filter = lpMessageFilter;
  if (lplpMessageFilter)
    *lplpMessageFilter = previous;
  else if (previous)
    previous->Release();
  return S_OK;
}
