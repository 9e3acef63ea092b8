#pragma once
// COM run time: apartments, task memory, class ids as text, and object
// creation. Servers are in-process only: a class is served either by a class
// object registered in this process (CoRegisterClassObject) or by the library
// that HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names.

#include <string>
#include <string_view>

#include "com/unknwn.h"

typedef GUID* LPGUID;
typedef CLSID* LPCLSID;
typedef IID* LPIID;

#define OLESTR(str) u##str

// Execution contexts.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
// Without distributed COM: CLSCTX_SERVER is 5 and CLSCTX_ALL is 7.
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
typedef DWORD CLSCTX;

// Apartment models.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

// Class object registration.
#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2
#define REGCLS_SUSPENDED 4

// Apartments, counted per thread. The first call on a thread answers S_OK,
// later ones S_FALSE; a different model than the thread's answers
// RPC_E_CHANGED_MODE.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// Class ids as text: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);  // CoTaskMemFree the text
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Braced text, or else a ProgID looked up under HKEY_CLASSES_ROOT.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
// HKEY_CLASSES_ROOT\<ProgID>\CLSID, default value.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);

// Object creation.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                         LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv);
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);
HRESULT CoResumeClassObjects();
// Asks every library loaded for a class whether it can unload now
// (DllCanUnloadNow) and frees those that answer S_OK. A library is freed
// only once it has answered S_OK for dwUnloadDelay milliseconds (0: at once;
// INFINITE, 0xFFFFFFFF: the default, ten minutes), with no class object handed out
// meanwhile: a thread of another apartment may still be returning from the
// library's code after releasing its last object.
void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);
// From a single-threaded apartment at once, from elsewhere with the default
// delay. Leaving the last apartment of the process frees at once too.
void CoFreeUnusedLibraries();

// What an in-process server library exports.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)();
typedef HRESULT (*LPFNDLLREGISTERSERVER)();

// The message filter of a single-threaded apartment. Calls never cross
// apartments here (every server is in-process), so a registered filter is kept
// but has nothing to filter.
typedef DWORD HTASK;
typedef struct tagINTERFACEINFO {
  IUnknown* pUnk;
  IID iid;
  WORD wMethod;
} INTERFACEINFO, *LPINTERFACEINFO;
#define SERVERCALL_ISHANDLED 0
#define SERVERCALL_REJECTED 1
#define SERVERCALL_RETRYLATER 2
#define PENDINGMSG_CANCELCALL 0
#define PENDINGMSG_WAITNOPROCESS 1
#define PENDINGMSG_WAITDEFPROCESS 2
QV_DEFINE_GUID(IID_IMessageFilter, 0x00000016, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
struct IMessageFilter : public IUnknown {
  virtual DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                                   LPINTERFACEINFO lpInterfaceInfo) = 0;
  virtual DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType) = 0;
  virtual DWORD MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType) = 0;

 protected:
  ~IMessageFilter() = default;
};
typedef IMessageFilter* LPMESSAGEFILTER;
// Only in a single-threaded apartment; the previous filter is handed back
// with its reference (or released when lplpMessageFilter is null).
HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter, LPMESSAGEFILTER* lplpMessageFilter);

namespace qv::com {

// Narrow forms of the class id text, for ids kept as settings.
// Accepts exactly the braced form (hex digits in either case).
bool GuidFromString(std::string_view text, GUID* guid);
// Upper-case braced form.
std::string GuidToString(REFGUID guid);

}  // namespace qv::com
