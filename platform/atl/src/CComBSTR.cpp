// CComBSTR: an owned BSTR.

#include <cstring>
#include <memory>
#include <string>

#include "atl/atlbase.h"
#include "base/codepage.h"

namespace {

size_t wide_length(LPCOLESTR s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

BSTR from_narrow(LPCSTR text) {
  if (!text) return nullptr;
  std::u16string wide = qv::cp1252_to_utf16(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

BSTR duplicate(BSTR s) {
  return s ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s)) : nullptr;
}

}  // namespace

CComBSTR::CComBSTR(int nSize, LPCOLESTR sz) : m_str(nSize < 0 ? nullptr : SysAllocStringLen(sz, static_cast<UINT>(nSize))) {}

CComBSTR::CComBSTR(LPCOLESTR pSrc) : m_str(SysAllocString(pSrc)) {}

CComBSTR::CComBSTR(LPCSTR pSrc) : m_str(from_narrow(pSrc)) {}

CComBSTR::CComBSTR(const CComBSTR& src) : m_str(duplicate(src.m_str)) {}

CComBSTR& CComBSTR::operator=(const CComBSTR& src) {
  if (this != std::addressof(src)) {
    BSTR copy = duplicate(src.m_str);
    SysFreeString(m_str);
    m_str = copy;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& src) noexcept {
  if (this != std::addressof(src)) {
    SysFreeString(m_str);
    m_str = std::exchange(src.m_str, nullptr);
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(LPCOLESTR pSrc) {
  if (pSrc != m_str) {
    BSTR copy = SysAllocString(pSrc);
    SysFreeString(m_str);
    m_str = copy;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(LPCSTR pSrc) {
  BSTR copy = from_narrow(pSrc);
  SysFreeString(m_str);
  m_str = copy;
  return *this;
}

bool CComBSTR::operator==(const CComBSTR& other) const {
  UINT n = Length();
  return n == other.Length() && (n == 0 || std::memcmp(m_str, other.m_str, n * sizeof(OLECHAR)) == 0);
}

bool CComBSTR::operator==(LPCOLESTR other) const {
  size_t n = wide_length(other);
  return n == Length() && (n == 0 || std::memcmp(m_str, other, n * sizeof(OLECHAR)) == 0);
}

BSTR CComBSTR::Copy() const { return duplicate(m_str); }

HRESULT CComBSTR::CopyTo(BSTR* pbstr) const {
  if (!pbstr) return E_POINTER;
  *pbstr = duplicate(m_str);
  return (*pbstr || !m_str) ? S_OK : E_OUTOFMEMORY;
}

void CComBSTR::Attach(BSTR src) {
  if (src == m_str) return;
  SysFreeString(m_str);
  m_str = src;
}

HRESULT CComBSTR::Append(LPCOLESTR lpsz) { return Append(lpsz, static_cast<int>(wide_length(lpsz))); }

HRESULT CComBSTR::Append(LPCSTR lpsz) {
  if (!lpsz) return S_OK;
  std::u16string wide = qv::cp1252_to_utf16(lpsz);
  return Append(wide.data(), static_cast<int>(wide.size()));
}

HRESULT CComBSTR::Append(LPCOLESTR lpsz, int nLen) {
  if (nLen < 0) return E_INVALIDARG;
  if (nLen == 0 && m_str) return S_OK;
  UINT old = Length();
  if (static_cast<uint64_t>(old) + static_cast<uint64_t>(nLen) > 0x3FFFFFFF) return E_OUTOFMEMORY;
  BSTR grown = SysAllocStringLen(nullptr, old + static_cast<UINT>(nLen));
  if (!grown) return E_OUTOFMEMORY;
  if (old) std::memcpy(grown, m_str, old * sizeof(OLECHAR));
  if (nLen) std::memcpy(grown + old, lpsz, static_cast<size_t>(nLen) * sizeof(OLECHAR));
  SysFreeString(m_str);
  m_str = grown;
  return S_OK;
}
