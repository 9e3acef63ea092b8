/*
 * Turns text into BSTRs for callers, converting UTF-8 to UTF-16 first so that both overloads end
 * in the same allocation and return codes.
 */
#include "QVText.h"

#include "base/codepage.h"

namespace qv::contentserver {

HRESULT OutText(std::u16string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT OutText(std::string_view utf8, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (utf8.empty()) return S_FALSE;
  return OutText(std::u16string_view(qv::utf8_to_utf16(utf8)), out);
}

bool ReplaceText(BSTR* inout, std::u16string_view text) {
  // The copy is allocated before the old string is freed, so a failure leaves the caller's value
  // as it was.
  BSTR fresh = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  if (!fresh) return false;
  SysFreeString(*inout);
  *inout = fresh;
  return true;
}

}  // namespace qv::contentserver
