// VARIANT life cycle: init, clear, copy.

#include "com/oleauto.h"

#include <cstring>

#include "vartypes.h"

namespace qv::com::detail {

bool IsScalarType(VARTYPE base) {
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

ULONG ElementSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

bool IsValidVariantType(VARTYPE vt) {
  if (vt & (VT_VECTOR | VT_RESERVED)) return false;
  VARTYPE base = vt & VT_TYPEMASK;
  if (vt & VT_ARRAY) return ElementSize(base) != 0;
  if (vt & VT_BYREF) return base == VT_VARIANT || (IsScalarType(base) && base != VT_EMPTY && base != VT_NULL);
  return IsScalarType(base);
}

}  // namespace qv::com::detail

using qv::com::detail::IsValidVariantType;

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  VARTYPE vt = pvarg->vt;
  if (!IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      if (pvarg->parray) {
        HRESULT hr = SafeArrayDestroy(pvarg->parray);
        if (FAILED(hr)) return hr;
      }
    } else if (vt == VT_BSTR) {
      SysFreeString(pvarg->bstrVal);
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      if (pvarg->punkVal) pvarg->punkVal->Release();
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

namespace {

// Copies the value of a by-value variant into an empty destination.
HRESULT copy_value(VARIANT* dest, const VARIANT* src) {
  VARIANT tmp = *src;
  VARTYPE vt = src->vt;
  if (vt & VT_BYREF) {
    // A reference is copied as a reference.
  } else if (vt & VT_ARRAY) {
    tmp.parray = nullptr;
    if (src->parray) {
      HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
      if (FAILED(hr)) return hr;
    }
  } else if (vt == VT_BSTR) {
    if (src->bstrVal) {
      tmp.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
      if (!tmp.bstrVal) return E_OUTOFMEMORY;
    }
  } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (tmp.punkVal) tmp.punkVal->AddRef();
  }
  *dest = tmp;
  return S_OK;
}

}  // namespace

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  VARIANT tmp;
  HRESULT hr = copy_value(&tmp, pvargSrc);
  if (FAILED(hr)) return hr;
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) {
    VariantClear(&tmp);
    return hr;
  }
  *pvargDest = tmp;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  if (!pvarDest || !pvargSrc) return E_INVALIDARG;
  VARTYPE vt = pvargSrc->vt;
  if (!IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  if (!pvargSrc->byref) return E_INVALIDARG;

  VARIANT value;
  VariantInit(&value);
  VARTYPE base = vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    const VARIANT* inner = pvargSrc->pvarVal;
    // A reference to a reference is not a value.
    if (inner->vt & VT_BYREF) return E_INVALIDARG;
    if (!IsValidVariantType(inner->vt)) return DISP_E_BADVARTYPE;
    value = *inner;
  } else {
    value.vt = base;
    if (base & VT_ARRAY)
      value.parray = *pvargSrc->pparray;
    else
      switch (base) {
        case VT_I1:
        case VT_UI1:
          value.bVal = *pvargSrc->pbVal;
          break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
          value.iVal = *pvargSrc->piVal;
          break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
          value.lVal = *pvargSrc->plVal;
          break;
        case VT_R4:
          value.fltVal = *pvargSrc->pfltVal;
          break;
        case VT_R8:
        case VT_DATE:
          value.dblVal = *pvargSrc->pdblVal;
          break;
        case VT_I8:
        case VT_UI8:
          value.llVal = *pvargSrc->pllVal;
          break;
        case VT_BSTR:
          value.bstrVal = *pvargSrc->pbstrVal;
          break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
          value.punkVal = *pvargSrc->ppunkVal;
          break;
        default:
          return DISP_E_BADVARTYPE;
      }
  }
  // value borrows from the source; copy it for real.
  VARIANT tmp;
  HRESULT hr = copy_value(&tmp, &value);
  if (FAILED(hr)) return hr;
  if (pvarDest != pvargSrc) {
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
      VariantClear(&tmp);
      return hr;
    }
  }
  *pvarDest = tmp;
  return S_OK;
}

bool qv::com::VariantSameValue(const VARIANT& a, const VARIANT& b) {
  if (&a == &b) return true;
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR: {
      UINT n = SysStringByteLen(a.bstrVal);
      return n == SysStringByteLen(b.bstrVal) && (n == 0 || std::memcmp(a.bstrVal, b.bstrVal, n) == 0);
    }
    case VT_I1:
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return a.iVal == b.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
      return a.lVal == b.lVal;
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
      return a.dblVal == b.dblVal;
    case VT_ARRAY | VT_UI1: {
      const SAFEARRAY* x = a.parray;
      const SAFEARRAY* y = b.parray;
      if (!x || !y || x->cDims != 1 || y->cDims != 1) return x == y;
      ULONG n = x->rgsabound[0].cElements;
      return n == y->rgsabound[0].cElements && (n == 0 || std::memcmp(x->pvData, y->pvData, n) == 0);
    }
    default:
      return a.llVal == b.llVal;
  }
}
