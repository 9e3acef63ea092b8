#pragma once
// BSTRs in and out of the server: every out text starts null and is filled
// on success; an empty text is "nothing to give" (S_FALSE, null).

#include <string>
#include <string_view>

#include "base/winerror.h"
#include "com/oleauto.h"

namespace qv::contentserver {

// The characters of a BSTR (null is empty).
inline std::u16string_view InText(BSTR text) {
  return text ? std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
              : std::u16string_view();
}

// E_POINTER without out; S_FALSE and null for an empty text; else the text.
HRESULT OutText(std::string_view utf8, BSTR* out);
HRESULT OutText(std::u16string_view text, BSTR* out);
// Replaces an in-out BSTR (the old one is freed); false without memory.
bool ReplaceText(BSTR* inout, std::u16string_view text);

}  // namespace qv::contentserver
