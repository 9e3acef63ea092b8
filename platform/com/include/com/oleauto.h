#pragma once
// Automation functions: VARIANT handling and conversion, safe arrays.
// BSTR allocation lives in base/bstr.h.

#include "base/bstr.h"
#include "com/oaidl.h"

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (text, array, interface reference) and leaves it
// VT_EMPTY. A by-reference variant owns nothing.
HRESULT VariantClear(VARIANTARG* pvarg);
// Deep copy: texts and arrays are duplicated, interfaces AddRef'd. The
// destination is cleared first.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// As VariantCopy, but a by-reference source is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
// Conversions between the numeric types, VT_BOOL, VT_BSTR (numbers as text
// with "." as decimal point), VT_EMPTY, VT_NULL, the interface types and
// VT_ARRAY|VT_UI1 <-> VT_BSTR (raw bytes). Source and destination may be the
// same variant. Out-of-range values give DISP_E_OVERFLOW, impossible ones
// DISP_E_TYPEMISMATCH; dates, currency and decimals are not converted
// (E_NOTIMPL).
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt);

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// rgIndices lists one index per dimension, leftmost dimension first.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

namespace qv::com {
// Whether two variants hold the same type and value: texts and one-dimension
// byte arrays by content, numbers by value, interfaces, other arrays and
// references by identity. The class libraries' variant wrappers compare with it.
bool VariantSameValue(const VARIANT& a, const VARIANT& b);
}  // namespace qv::com
