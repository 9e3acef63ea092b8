#pragma once
// The class library's automation and control container: OLE variants and
// exceptions, hosted controls and their events.

#include "com/oleauto.h"
#include "mfc/COleControlSite.h"
#include "mfc/COleControlWnd.h"
#include "mfc/COleEventSinkTarget.h"
#include "mfc/COleException.h"
#include "mfc/COleMessageFilter.h"
#include "mfc/COleVariant.h"

class COccManager;

// Enables hosting controls in this process; CreateControl fails before it.
// Only the default manager (null) exists.
void AFXAPI AfxEnableControlContainer(COccManager* pOccManager = nullptr);
BOOL AFXAPI AfxControlContainerEnabled();

// Parameter codes of InvokeHelper: one byte per argument, in call order,
// written as a BYTE array initialised from these strings
// (static BYTE parms[] = VTS_BSTR VTS_I4;). The variadic arguments have the
// types given; by-reference codes take pointers that receive the values.
#define VT_MFCBYREF 0x40
#define VT_BSTRA 14

#define VTS_I2 "\x02"       // SHORT (passed as int)
#define VTS_I4 "\x03"       // LONG
#define VTS_R4 "\x04"       // float (passed as double)
#define VTS_R8 "\x05"       // double
#define VTS_WBSTR "\x08"    // LPCOLESTR
#define VTS_DISPATCH "\x09" // IDispatch*
#define VTS_SCODE "\x0A"    // SCODE
#define VTS_BOOL "\x0B"     // BOOL
#define VTS_VARIANT "\x0C"  // const VARIANT*
#define VTS_UNKNOWN "\x0D"  // IUnknown*
#define VTS_BSTRA "\x0E"    // LPCSTR (cp1252)
#define VTS_BSTR VTS_BSTRA
#define VTS_UI1 "\x11"      // BYTE (passed as int)
#define VTS_PI2 "\x42"      // SHORT*
#define VTS_PI4 "\x43"      // LONG*
#define VTS_PR4 "\x44"      // float*
#define VTS_PR8 "\x45"      // double*
#define VTS_PBSTR "\x48"    // BSTR*
#define VTS_PDISPATCH "\x49"  // IDispatch**
#define VTS_PSCODE "\x4A"   // SCODE*
#define VTS_PBOOL "\x4B"    // VARIANT_BOOL*
#define VTS_PVARIANT "\x4C" // VARIANT*
#define VTS_PUNKNOWN "\x4D" // IUnknown**
#define VTS_PUI1 "\x51"     // BYTE*
#define VTS_NONE ""

// ---- The application's OLE objects ----
// A served module counts its live objects and its class objects' locks on
// the application: AfxOleLockApp adds one to the current module state's
// object count, AfxOleUnlockApp removes one. When the count falls back to
// 0 and the user does not control the application (it was started to serve
// objects), AfxOleOnReleaseAllObjects ends it: the main window is destroyed
// when it is enabled, or WM_QUIT is posted when there is none. A count that
// would go below 0 stays at 0.
void AFXAPI AfxOleLockApp();
void AFXAPI AfxOleUnlockApp();
// TRUE when no object or lock is left.
BOOL AFXAPI AfxOleCanExitApp();
void AFXAPI AfxOleOnReleaseAllObjects();
// Whether the user controls the application (TRUE unless set otherwise).
void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl);
BOOL AFXAPI AfxOleGetUserCtrl();
