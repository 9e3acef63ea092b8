#pragma once
// The class library's OLE start and its message filter. Every COM call of
// this layer is made in process, so the filter never sees a call from
// another apartment: it is registered and answers as the class library's
// would, and its busy and not-responding dialogs can never be due.

#include "com/objbase.h"
#include "mfc/afxdefs.h"

// OleInitialize on the calling thread (a single-threaded apartment); the
// class library uninitialises it when AfxWinMain ends (AfxOleTerm). FALSE
// when the apartment cannot be entered.
BOOL AFXAPI AfxOleInit();
// Undoes AfxOleInit once (nothing when it did not succeed).
void AFXAPI AfxOleTerm(BOOL bJustRevoke = FALSE);

class COleMessageFilter : public IMessageFilter {
 public:
  COleMessageFilter() = default;
  virtual ~COleMessageFilter();
  COleMessageFilter(const COleMessageFilter&) = delete;
  COleMessageFilter& operator=(const COleMessageFilter&) = delete;

  // CoRegisterMessageFilter with this filter; FALSE outside a
  // single-threaded apartment or when registered already.
  BOOL Register();
  // Puts back the filter that was registered before (done by the destructor
  // when still registered).
  void Revoke();
  void EnableBusyDialog(BOOL bEnableBusy = TRUE) { m_bEnableBusy = bEnableBusy; }
  void EnableNotRespondingDialog(BOOL bEnableNotResponding = TRUE) { m_bEnableNotResponding = bEnableNotResponding; }
  BOOL IsRegistered() const { return m_bRegistered; }
  BOOL IsBusyDialogEnabled() const { return m_bEnableBusy; }
  BOOL IsNotRespondingDialogEnabled() const { return m_bEnableNotResponding; }

  // IUnknown: the filter is a member of its owner, which keeps it alive.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // IMessageFilter
  DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                           LPINTERFACEINFO lpInterfaceInfo) override;
  DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType) override;
  DWORD MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType) override;

 private:
  BOOL m_bRegistered = FALSE;
  BOOL m_bEnableBusy = TRUE;
  BOOL m_bEnableNotResponding = TRUE;
  IMessageFilter* m_pPrevious = nullptr;
};
