// VariantChangeType: the conversions automation callers rely on.

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "com/oleauto.h"
#include "vartypes.h"

namespace {

using qv::com::detail::IsValidVariantType;

// A numeric value on its way between two variant types.
struct Number {
  enum Kind { Signed, Unsigned, Real } kind = Signed;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;

  static Number FromSigned(int64_t v) { return {Signed, v, 0, 0}; }
  static Number FromUnsigned(uint64_t v) { return {Unsigned, 0, v, 0}; }
  static Number FromReal(double v) { return {Real, 0, 0, v}; }

  bool IsZero() const {
    switch (kind) {
      case Signed:
        return i == 0;
      case Unsigned:
        return u == 0;
      case Real:
        return d == 0;
    }
    return true;
  }
  double AsDouble() const {
    switch (kind) {
      case Signed:
        return static_cast<double>(i);
      case Unsigned:
        return static_cast<double>(u);
      case Real:
        return d;
    }
    return 0;
  }
};

bool is_space(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares ASCII case-insensitively.
bool equals_ascii_nocase(const std::u16string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    char e = b[i];
    if (e >= 'A' && e <= 'Z') e = static_cast<char>(e - 'A' + 'a');
    if (c != static_cast<char16_t>(static_cast<unsigned char>(e))) return false;
  }
  return true;
}

std::u16string trimmed(BSTR text) {
  std::u16string s;
  if (text) s.assign(text, SysStringLen(text));
  size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads a decimal number: [+-]digits[.digits][e[+-]digits], "." as decimal
// point. Whole numbers stay exact.
HRESULT parse_number(BSTR text, Number* out) {
  std::u16string s = trimmed(text);
  if (s.empty() || s.size() > 400) return DISP_E_TYPEMISMATCH;
  std::string ascii;
  ascii.reserve(s.size());
  for (char16_t c : s) {
    if (c > 0x7F) return DISP_E_TYPEMISMATCH;
    ascii.push_back(static_cast<char>(c));
  }
  size_t pos = 0;
  bool negative = false;
  if (ascii[pos] == '+' || ascii[pos] == '-') negative = ascii[pos++] == '-';
  size_t digitsStart = pos;
  while (pos < ascii.size() && ascii[pos] >= '0' && ascii[pos] <= '9') ++pos;
  size_t intDigits = pos - digitsStart;
  bool real = false;
  size_t fracDigits = 0;
  if (pos < ascii.size() && ascii[pos] == '.') {
    real = true;
    ++pos;
    size_t f = pos;
    while (pos < ascii.size() && ascii[pos] >= '0' && ascii[pos] <= '9') ++pos;
    fracDigits = pos - f;
  }
  if (intDigits + fracDigits == 0) return DISP_E_TYPEMISMATCH;
  if (pos < ascii.size() && (ascii[pos] == 'e' || ascii[pos] == 'E')) {
    real = true;
    ++pos;
    if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) ++pos;
    size_t e = pos;
    while (pos < ascii.size() && ascii[pos] >= '0' && ascii[pos] <= '9') ++pos;
    if (pos == e) return DISP_E_TYPEMISMATCH;
  }
  if (pos != ascii.size()) return DISP_E_TYPEMISMATCH;

  if (!real) {
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(ascii.data() + digitsStart, ascii.data() + pos, magnitude);
    if (ec == std::errc() && end == ascii.data() + pos) {
      if (!negative) {
        *out = Number::FromUnsigned(magnitude);
        return S_OK;
      }
      if (magnitude <= uint64_t{1} << 63) {
        *out = Number::FromSigned(magnitude == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min()
                                                                 : -static_cast<int64_t>(magnitude));
        return S_OK;
      }
    }
    // Too large for 64 bits: fall through to a real number.
  }
  // from_chars does not take a leading '+'.
  const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(first, ascii.data() + pos, value);
  if (end != ascii.data() + pos) return DISP_E_TYPEMISMATCH;
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero, too large cannot be held: tell them apart by
    // the decimal magnitude of the text.
    long magnitude = 0;
    size_t e = ascii.find_first_of("eE");
    if (e != std::string::npos) {
      const char* first = ascii.data() + e + 1 + (ascii[e + 1] == '+' ? 1 : 0);
      long exponent = 0;
      auto [end2, ec2] = std::from_chars(first, ascii.data() + pos, exponent);
      // Far beyond any double either way; the digits are added to it below,
      // so it must stay far from the ends of a long too.
      if (ec2 == std::errc::result_out_of_range || exponent > 100000 || exponent < -100000)
        exponent = ascii[e + 1] == '-' ? -100000 : 100000;
      magnitude = exponent;
    }
    size_t i = digitsStart;
    while (i < ascii.size() && ascii[i] == '0') ++i;
    size_t significant = 0;
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++significant;
    if (significant > 0) {
      magnitude += static_cast<long>(significant);
    } else if (i < ascii.size() && ascii[i] == '.') {
      ++i;
      while (i < ascii.size() && ascii[i] == '0') ++i, --magnitude;
    }
    if (magnitude > 0) return DISP_E_OVERFLOW;
    value = 0;
  } else if (ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  *out = Number::FromReal(value);
  return S_OK;
}

// Reads the numeric value of a by-value variant.
HRESULT to_number(const VARIANT& in, Number* out) {
  switch (in.vt) {
    case VT_EMPTY:
      *out = Number::FromSigned(0);
      return S_OK;
    case VT_I1:
      *out = Number::FromSigned(static_cast<signed char>(in.cVal));
      return S_OK;
    case VT_UI1:
      *out = Number::FromUnsigned(in.bVal);
      return S_OK;
    case VT_I2:
      *out = Number::FromSigned(in.iVal);
      return S_OK;
    case VT_UI2:
      *out = Number::FromUnsigned(in.uiVal);
      return S_OK;
    case VT_I4:
    case VT_INT:
      *out = Number::FromSigned(in.lVal);
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      *out = Number::FromUnsigned(in.ulVal);
      return S_OK;
    case VT_I8:
      *out = Number::FromSigned(in.llVal);
      return S_OK;
    case VT_UI8:
      *out = Number::FromUnsigned(in.ullVal);
      return S_OK;
    case VT_R4:
      *out = Number::FromReal(in.fltVal);
      return S_OK;
    case VT_R8:
      *out = Number::FromReal(in.dblVal);
      return S_OK;
    case VT_BOOL:
      *out = Number::FromSigned(in.boolVal ? -1 : 0);
      return S_OK;
    case VT_BSTR:
      return parse_number(in.bstrVal, out);
    case VT_DATE:
      return E_NOTIMPL;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// Fits the number into [lo, hi]; reals are rounded half to even.
HRESULT to_integer(const Number& n, int64_t lo, uint64_t hi, int64_t* s, uint64_t* u, bool* isNegative) {
  switch (n.kind) {
    case Number::Signed:
      if (n.i < lo || (n.i >= 0 && static_cast<uint64_t>(n.i) > hi)) return DISP_E_OVERFLOW;
      *isNegative = n.i < 0;
      *s = n.i;
      *u = static_cast<uint64_t>(n.i);
      return S_OK;
    case Number::Unsigned:
      if (n.u > hi) return DISP_E_OVERFLOW;
      *isNegative = false;
      *s = static_cast<int64_t>(n.u);
      *u = n.u;
      return S_OK;
    case Number::Real: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      double r = std::nearbyint(n.d);
      // -2^63 and 2^64 are exact doubles: test against them before casting.
      if (r < 0) {
        if (r < -9223372036854775808.0) return DISP_E_OVERFLOW;
        int64_t v = static_cast<int64_t>(r);
        if (v < lo) return DISP_E_OVERFLOW;
        *isNegative = true;
        *s = v;
        *u = static_cast<uint64_t>(v);
      } else {
        if (r >= 18446744073709551616.0) return DISP_E_OVERFLOW;
        uint64_t v = static_cast<uint64_t>(r);
        if (v > hi) return DISP_E_OVERFLOW;
        *isNegative = false;
        *u = v;
        *s = static_cast<int64_t>(v);
      }
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT number_to(const Number& n, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  int64_t s = 0;
  uint64_t u = 0;
  bool neg = false;
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_BOOL:
      out->boolVal = n.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
      break;
    case VT_I1:
      hr = to_integer(n, INT8_MIN, INT8_MAX, &s, &u, &neg);
      out->cVal = static_cast<CHAR>(s);
      break;
    case VT_UI1:
      hr = to_integer(n, 0, UINT8_MAX, &s, &u, &neg);
      out->bVal = static_cast<BYTE>(u);
      break;
    case VT_I2:
      hr = to_integer(n, INT16_MIN, INT16_MAX, &s, &u, &neg);
      out->iVal = static_cast<SHORT>(s);
      break;
    case VT_UI2:
      hr = to_integer(n, 0, UINT16_MAX, &s, &u, &neg);
      out->uiVal = static_cast<USHORT>(u);
      break;
    case VT_I4:
    case VT_INT:
      hr = to_integer(n, INT32_MIN, INT32_MAX, &s, &u, &neg);
      out->lVal = static_cast<LONG>(s);
      break;
    case VT_UI4:
    case VT_UINT:
      hr = to_integer(n, 0, UINT32_MAX, &s, &u, &neg);
      out->ulVal = static_cast<ULONG>(u);
      break;
    case VT_I8:
      hr = to_integer(n, INT64_MIN, INT64_MAX, &s, &u, &neg);
      out->llVal = s;
      break;
    case VT_UI8:
      hr = to_integer(n, 0, UINT64_MAX, &s, &u, &neg);
      out->ullVal = u;
      break;
    case VT_R4: {
      double d = n.AsDouble();
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      out->fltVal = static_cast<float>(d);
      break;
    }
    case VT_R8:
      out->dblVal = n.AsDouble();
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) {
    VariantInit(out);
    return hr;
  }
  out->vt = vt;
  return S_OK;
}

BSTR ascii_bstr(const char* text) {
  size_t n = std::strlen(text);
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (!b) return nullptr;
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
  return b;
}

HRESULT to_text(const VARIANT& in, USHORT flags, VARIANT* out) {
  char buf[64];
  switch (in.vt) {
    case VT_EMPTY:
      buf[0] = 0;
      break;
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
        std::snprintf(buf, sizeof buf, "%s", in.boolVal ? "True" : "False");
      else
        std::snprintf(buf, sizeof buf, "%d", in.boolVal ? -1 : 0);
      break;
    case VT_R4:
      std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(in.fltVal));
      break;
    case VT_R8:
      std::snprintf(buf, sizeof buf, "%.15G", in.dblVal);
      break;
    case VT_ARRAY | VT_UI1: {
      // The bytes become the text's bytes.
      SAFEARRAY* psa = in.parray;
      if (!psa || psa->cDims != 1) return DISP_E_TYPEMISMATCH;
      ULONG n = psa->rgsabound[0].cElements;
      BSTR b = SysAllocStringByteLen(static_cast<LPCSTR>(psa->pvData), n);
      if (!b) return E_OUTOFMEMORY;
      VariantInit(out);
      out->vt = VT_BSTR;
      out->bstrVal = b;
      return S_OK;
    }
    default: {
      Number n;
      HRESULT hr = to_number(in, &n);
      if (FAILED(hr)) return hr;
      if (n.kind == Number::Signed)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n.i));
      else if (n.kind == Number::Unsigned)
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(n.u));
      else
        return DISP_E_TYPEMISMATCH;
      break;
    }
  }
  BSTR b = ascii_bstr(buf);
  if (!b) return E_OUTOFMEMORY;
  VariantInit(out);
  out->vt = VT_BSTR;
  out->bstrVal = b;
  return S_OK;
}

HRESULT text_to_bytes(const VARIANT& in, VARIANT* out) {
  UINT bytes = SysStringByteLen(in.bstrVal);
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, bytes);
  if (!psa) return E_OUTOFMEMORY;
  if (bytes) std::memcpy(psa->pvData, in.bstrVal, bytes);
  VariantInit(out);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = psa;
  return S_OK;
}

HRESULT to_bool(const VARIANT& in, VARIANT* out) {
  if (in.vt == VT_BSTR) {
    std::u16string s = trimmed(in.bstrVal);
    int value = -1;
    if (equals_ascii_nocase(s, "true") || equals_ascii_nocase(s, "#true#")) value = 1;
    if (equals_ascii_nocase(s, "false") || equals_ascii_nocase(s, "#false#")) value = 0;
    if (value >= 0) {
      VariantInit(out);
      out->vt = VT_BOOL;
      out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  HRESULT hr = to_number(in, &n);
  if (FAILED(hr)) return hr;
  return number_to(n, VT_BOOL, out);
}

HRESULT convert(VARIANT* out, const VARIANT& in, USHORT flags, VARTYPE vt, LCID lcid, int depth);

// The value of an automation object is its DISPID_VALUE property.
HRESULT value_property(const VARIANT& in, USHORT flags, VARTYPE vt, LCID lcid, int depth, VARIANT* out) {
  if (!in.pdispVal || depth > 4) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = in.pdispVal->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                   nullptr);
  if (FAILED(hr)) {
    VariantClear(&value);
    return DISP_E_TYPEMISMATCH;
  }
  VARIANT plain;
  VariantInit(&plain);
  hr = VariantCopyInd(&plain, &value);
  VariantClear(&value);
  if (FAILED(hr)) return hr;
  hr = convert(out, plain, flags, vt, lcid, depth + 1);
  VariantClear(&plain);
  return hr;
}

HRESULT convert(VARIANT* out, const VARIANT& in, USHORT flags, VARTYPE vt, LCID lcid, int depth) {
  VariantInit(out);
  if (in.vt == vt) return VariantCopy(out, &in);
  if (vt == VT_EMPTY) return S_OK;
  if (in.vt == VT_DISPATCH && !(flags & VARIANT_NOVALUEPROP) && vt != VT_UNKNOWN)
    return value_property(in, flags, vt, lcid, depth, out);
  if (in.vt == VT_NULL || vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (in.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (in.vt == VT_DATE || vt == VT_DATE) return E_NOTIMPL;

  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (in.vt != VT_DISPATCH && in.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    IUnknown* p = nullptr;
    if (in.punkVal) {
      HRESULT hr = in.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                              reinterpret_cast<void**>(&p));
      if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    }
    out->vt = vt;
    out->punkVal = p;
    return S_OK;
  }
  if (in.vt == VT_UNKNOWN || in.vt == VT_DISPATCH) return DISP_E_TYPEMISMATCH;

  if (vt == (VT_ARRAY | VT_UI1)) {
    if (in.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    return text_to_bytes(in, out);
  }
  if (vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) return to_text(in, flags, out);
  if (in.vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BOOL) return to_bool(in, out);

  Number n;
  HRESULT hr = to_number(in, &n);
  if (FAILED(hr)) return hr;
  return number_to(n, vt, out);
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  if (!IsValidVariantType(pvarSrc->vt)) return DISP_E_BADVARTYPE;
  if (!IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  // Work on a by-value copy, so the source may be the destination.
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = VariantCopyInd(&value, pvarSrc);
  if (FAILED(hr)) return hr;
  VARIANT result;
  hr = convert(&result, value, wFlags, vt, lcid, 0);
  VariantClear(&value);
  if (FAILED(hr)) return hr;
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *pvargDest = result;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
