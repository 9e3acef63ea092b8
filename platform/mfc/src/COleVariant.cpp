// COleVariant.

#include "mfc/COleVariant.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/codepage.h"

namespace {

// Allocation failures throw, as MFC's do.
void check(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) AfxThrowMemoryException();
  if (FAILED(hr)) AfxThrowOleException(hr);
}

BSTR text_bstr(LPCSTR text) {
  std::u16string wide = qv::cp1252_to_utf16(text ? text : "");
  BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!b) AfxThrowMemoryException();
  return b;
}

SAFEARRAY* byte_array(const CByteArray& bytes) {
  INT_PTR n = bytes.GetSize();
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(n));
  if (!psa) AfxThrowMemoryException();
  if (n > 0) std::memcpy(psa->pvData, bytes.GetData(), static_cast<size_t>(n));
  return psa;
}

void set_integer(VARIANT* v, LONG value, VARTYPE vt) {
  if (vt == VT_BOOL) {
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vt == VT_ERROR) {
    v->vt = VT_ERROR;
    v->scode = value;
  } else if (vt == VT_I4) {
    v->vt = VT_I4;
    v->lVal = value;
  } else {
    AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

}  // namespace

COleVariant::COleVariant() { VariantInit(this); }

COleVariant::COleVariant(const VARIANT& varSrc) {
  VariantInit(this);
  check(VariantCopy(this, &varSrc));
}

COleVariant::COleVariant(LPCVARIANT pSrc) {
  VariantInit(this);
  if (pSrc) check(VariantCopy(this, pSrc));
}

COleVariant::COleVariant(const COleVariant& varSrc) : COleVariant(static_cast<const VARIANT&>(varSrc)) {}

COleVariant::COleVariant(LPCSTR lpszSrc) {
  VariantInit(this);
  vt = VT_BSTR;
  bstrVal = text_bstr(lpszSrc);
}

COleVariant::COleVariant(LPCSTR lpszSrc, VARTYPE vtSrc) {
  VariantInit(this);
  SetString(lpszSrc, vtSrc);
}

COleVariant::COleVariant(CString& strSrc) : COleVariant(static_cast<LPCSTR>(strSrc)) {}

COleVariant::COleVariant(BYTE nSrc) {
  VariantInit(this);
  vt = VT_UI1;
  bVal = nSrc;
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) {
  VariantInit(this);
  if (vtSrc == VT_BOOL) {
    vt = VT_BOOL;
    boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vtSrc == VT_I2) {
    vt = VT_I2;
    iVal = nSrc;
  } else {
    AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

COleVariant::COleVariant(long lSrc, VARTYPE vtSrc) {
  VariantInit(this);
  set_integer(this, static_cast<LONG>(lSrc), vtSrc);
}

COleVariant::COleVariant(int lSrc, VARTYPE vtSrc) {
  VariantInit(this);
  set_integer(this, lSrc, vtSrc);
}

COleVariant::COleVariant(bool bSrc) {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

COleVariant::COleVariant(float fltSrc) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = fltSrc;
}

COleVariant::COleVariant(double dblSrc) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = dblSrc;
}

COleVariant::COleVariant(const CByteArray& arrSrc) {
  VariantInit(this);
  parray = byte_array(arrSrc);
  vt = VT_ARRAY | VT_UI1;
}

COleVariant::~COleVariant() { VariantClear(this); }

void COleVariant::Clear() { check(VariantClear(this)); }

void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc) {
  if (!pSrc) pSrc = this;
  if (pSrc == this && vt == vartype) return;
  check(VariantChangeType(this, pSrc, 0, vartype));
}

void COleVariant::Attach(VARIANT& varSrc) {
  Clear();
  std::memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
  varSrc.vt = VT_EMPTY;
}

VARIANT COleVariant::Detach() {
  VARIANT out;
  std::memcpy(&out, static_cast<VARIANT*>(this), sizeof(VARIANT));
  vt = VT_EMPTY;
  return out;
}

void COleVariant::SetString(LPCSTR lpszSrc, VARTYPE vtSrc) {
  if (vtSrc != VT_BSTR) AfxThrowOleException(DISP_E_BADVARTYPE);
  BSTR text = text_bstr(lpszSrc);
  Clear();
  vt = VT_BSTR;
  bstrVal = text;
}

BOOL COleVariant::operator==(const VARIANT& varSrc) const { return qv::com::VariantSameValue(*this, varSrc); }

BOOL COleVariant::operator==(LPCVARIANT pSrc) const { return pSrc && *this == *pSrc; }

const COleVariant& COleVariant::operator=(const VARIANT& varSrc) {
  if (this != &varSrc) check(VariantCopy(this, &varSrc));
  return *this;
}

const COleVariant& COleVariant::operator=(LPCVARIANT pSrc) {
  if (!pSrc) {
    Clear();
    return *this;
  }
  return *this = *pSrc;
}

const COleVariant& COleVariant::operator=(const COleVariant& varSrc) {
  return *this = static_cast<const VARIANT&>(varSrc);
}

const COleVariant& COleVariant::operator=(LPCSTR lpszSrc) {
  SetString(lpszSrc, VT_BSTR);
  return *this;
}

const COleVariant& COleVariant::operator=(const CString& strSrc) { return *this = static_cast<LPCSTR>(strSrc); }

const COleVariant& COleVariant::operator=(BYTE nSrc) {
  if (vt != VT_UI1) {
    Clear();
    vt = VT_UI1;
  }
  bVal = nSrc;
  return *this;
}

const COleVariant& COleVariant::operator=(short nSrc) {
  if (vt == VT_BOOL) {
    boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    if (vt != VT_I2) {
      Clear();
      vt = VT_I2;
    }
    iVal = nSrc;
  }
  return *this;
}

const COleVariant& COleVariant::operator=(long lSrc) { return *this = static_cast<int>(lSrc); }

const COleVariant& COleVariant::operator=(int lSrc) {
  if (vt == VT_BOOL) {
    boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vt == VT_ERROR) {
    scode = lSrc;
  } else {
    if (vt != VT_I4) {
      Clear();
      vt = VT_I4;
    }
    lVal = lSrc;
  }
  return *this;
}

const COleVariant& COleVariant::operator=(float fltSrc) {
  if (vt != VT_R4) {
    Clear();
    vt = VT_R4;
  }
  fltVal = fltSrc;
  return *this;
}

const COleVariant& COleVariant::operator=(double dblSrc) {
  if (vt != VT_R8) {
    Clear();
    vt = VT_R8;
  }
  dblVal = dblSrc;
  return *this;
}

const COleVariant& COleVariant::operator=(const CByteArray& arrSrc) {
  SAFEARRAY* psa = byte_array(arrSrc);
  Clear();
  vt = VT_ARRAY | VT_UI1;
  parray = psa;
  return *this;
}
