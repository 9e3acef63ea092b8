// AfxOleInit and the OLE message filter.

#include "mfc/COleMessageFilter.h"

#include <atomic>

#include "com/ole2.h"
#include "mfc/AfxModuleState.h"

namespace {
thread_local bool t_oleInitialised = false;

void ole_term() { AfxOleTerm(FALSE); }
}  // namespace

BOOL AFXAPI AfxOleInit() {
  if (t_oleInitialised) return TRUE;
  if (FAILED(OleInitialize(nullptr))) return FALSE;
  t_oleInitialised = true;
  AfxGetModuleState()->m_pfnOleTerm = ole_term;
  return TRUE;
}

void AFXAPI AfxOleTerm(BOOL bJustRevoke) {
  if (!t_oleInitialised) return;
  t_oleInitialised = false;
  if (!bJustRevoke) OleUninitialize();
}

COleMessageFilter::~COleMessageFilter() { Revoke(); }

BOOL COleMessageFilter::Register() {
  if (m_bRegistered) return FALSE;
  IMessageFilter* previous = nullptr;
  if (FAILED(CoRegisterMessageFilter(this, &previous))) return FALSE;
  m_pPrevious = previous;
  m_bRegistered = TRUE;
  return TRUE;
}

void COleMessageFilter::Revoke() {
  if (!m_bRegistered) return;
  m_bRegistered = FALSE;
  IMessageFilter* previous = m_pPrevious;
  m_pPrevious = nullptr;
  // The apartment may be gone already (OLE ended before the filter's owner).
  IMessageFilter* current = nullptr;
  if (SUCCEEDED(CoRegisterMessageFilter(previous, &current)) && current) current->Release();
  if (previous) previous->Release();
}

HRESULT COleMessageFilter::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IMessageFilter)) {
    *ppv = static_cast<IMessageFilter*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

DWORD COleMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) { return SERVERCALL_ISHANDLED; }

// A rejected call is not retried: nothing here can become free later.
DWORD COleMessageFilter::RetryRejectedCall(HTASK, DWORD, DWORD) { return static_cast<DWORD>(-1); }

DWORD COleMessageFilter::MessagePending(HTASK, DWORD, DWORD) { return PENDINGMSG_WAITDEFPROCESS; }
