// CComVariant: a VARIANT that owns its value.

#include <cstring>
#include <string>

#include "atl/atlbase.h"
#include "base/codepage.h"

namespace {

void set_text(VARIANT* v, BSTR text, bool fromNonNull) {
  // A text that could not be allocated leaves an error value, as ATL does.
  if (!text && fromNonNull) {
    v->vt = VT_ERROR;
    v->scode = E_OUTOFMEMORY;
    return;
  }
  v->vt = VT_BSTR;
  v->bstrVal = text;
}

BSTR narrow_to_bstr(LPCSTR text) {
  std::u16string wide = qv::cp1252_to_utf16(text ? text : "");
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace

CComVariant::CComVariant(const VARIANT& varSrc) {
  VariantInit(this);
  if (FAILED(VariantCopy(this, &varSrc))) {
    vt = VT_ERROR;
    scode = E_OUTOFMEMORY;
  }
}

CComVariant::CComVariant(const CComVariant& varSrc) : CComVariant(static_cast<const VARIANT&>(varSrc)) {}

CComVariant::CComVariant(LPCOLESTR lpszSrc) {
  VariantInit(this);
  set_text(this, SysAllocString(lpszSrc ? lpszSrc : u""), true);
}

CComVariant::CComVariant(BSTR bstrSrc) {
  VariantInit(this);
  set_text(this, bstrSrc ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(bstrSrc), SysStringByteLen(bstrSrc)) : nullptr,
           bstrSrc != nullptr);
}

CComVariant::CComVariant(LPCSTR lpszSrc) {
  VariantInit(this);
  set_text(this, narrow_to_bstr(lpszSrc), true);
}

CComVariant::CComVariant(bool bSrc) {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(int nSrc) {
  VariantInit(this);
  vt = VT_I4;
  lVal = nSrc;
}

CComVariant::CComVariant(long nSrc) {
  VariantInit(this);
  vt = VT_I4;
  lVal = static_cast<LONG>(nSrc);
}

CComVariant::CComVariant(BYTE nSrc) {
  VariantInit(this);
  vt = VT_UI1;
  bVal = nSrc;
}

CComVariant::CComVariant(short nSrc) {
  VariantInit(this);
  vt = VT_I2;
  iVal = nSrc;
}

CComVariant::CComVariant(float fltSrc) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = fltSrc;
}

CComVariant::CComVariant(double dblSrc) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = dblSrc;
}

CComVariant::CComVariant(IDispatch* pSrc) {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = pSrc;
  if (pSrc) pSrc->AddRef();
}

CComVariant::CComVariant(IUnknown* pSrc) {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = pSrc;
  if (pSrc) pSrc->AddRef();
}

CComVariant& CComVariant::operator=(const CComVariant& varSrc) { return *this = static_cast<const VARIANT&>(varSrc); }

CComVariant& CComVariant::operator=(const VARIANT& varSrc) {
  if (this != &varSrc && FAILED(VariantCopy(this, &varSrc))) {
    Clear();
    vt = VT_ERROR;
    scode = E_OUTOFMEMORY;
  }
  return *this;
}

CComVariant& CComVariant::operator=(LPCOLESTR lpszSrc) {
  BSTR text = SysAllocString(lpszSrc ? lpszSrc : u"");
  Clear();
  set_text(this, text, true);
  return *this;
}

CComVariant& CComVariant::operator=(LPCSTR lpszSrc) {
  BSTR text = narrow_to_bstr(lpszSrc);
  Clear();
  set_text(this, text, true);
  return *this;
}

CComVariant& CComVariant::operator=(bool bSrc) {
  Clear();
  vt = VT_BOOL;
  boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
  return *this;
}

CComVariant& CComVariant::operator=(int nSrc) {
  Clear();
  vt = VT_I4;
  lVal = nSrc;
  return *this;
}

CComVariant& CComVariant::operator=(long nSrc) { return *this = static_cast<int>(nSrc); }

CComVariant& CComVariant::operator=(short nSrc) {
  Clear();
  vt = VT_I2;
  iVal = nSrc;
  return *this;
}

CComVariant& CComVariant::operator=(double dblSrc) {
  Clear();
  vt = VT_R8;
  dblVal = dblSrc;
  return *this;
}

CComVariant& CComVariant::operator=(IDispatch* pSrc) {
  if (pSrc) pSrc->AddRef();
  Clear();
  vt = VT_DISPATCH;
  pdispVal = pSrc;
  return *this;
}

CComVariant& CComVariant::operator=(IUnknown* pSrc) {
  if (pSrc) pSrc->AddRef();
  Clear();
  vt = VT_UNKNOWN;
  punkVal = pSrc;
  return *this;
}

bool CComVariant::operator==(const VARIANT& varSrc) const { return qv::com::VariantSameValue(*this, varSrc); }

HRESULT CComVariant::Attach(VARIANT* pSrc) {
  if (!pSrc) return E_INVALIDARG;
  HRESULT hr = Clear();
  if (FAILED(hr)) return hr;
  std::memcpy(static_cast<VARIANT*>(this), pSrc, sizeof(VARIANT));
  pSrc->vt = VT_EMPTY;
  return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* pDest) {
  if (!pDest) return E_POINTER;
  HRESULT hr = VariantClear(pDest);
  if (FAILED(hr)) return hr;
  std::memcpy(pDest, static_cast<VARIANT*>(this), sizeof(VARIANT));
  vt = VT_EMPTY;
  return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE vtNew, const VARIANT* pSrc) {
  return VariantChangeType(this, pSrc ? pSrc : this, 0, vtNew);
}
