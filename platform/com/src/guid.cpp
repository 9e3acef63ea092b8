// Class ids as text.

#include <cstdio>
#include <cstring>
#include <string>

#include "com/objbase.h"

namespace {

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" from any character type;
// nothing else is accepted (no missing braces, no spaces, no trailing text).
template <class Char>
bool parse_guid(const Char* text, size_t length, GUID* out) {
  constexpr size_t kLength = 38;
  if (length != kLength || text[0] != '{' || text[37] != '}') return false;
  for (size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != '-') return false;
  // Positions of the 16 bytes' high digits, in the text's byte order.
  auto read = [&](size_t pos, int digits, uint64_t* value) {
    *value = 0;
    for (int i = 0; i < digits; ++i) {
      int v = hex_value(static_cast<char32_t>(text[pos + i]));
      if (v < 0) return false;
      *value = (*value << 4) | static_cast<uint64_t>(v);
    }
    return true;
  };
  uint64_t v = 0;
  GUID g{};
  if (!read(1, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!read(10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!read(15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!read(kBytePos[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *out = g;
  return true;
}

std::string format_guid(REFGUID g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

size_t wide_length(LPCOLESTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

HRESULT string_from_guid(REFGUID g, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!text) return E_OUTOFMEMORY;
  StringFromGUID2(g, text, 39);
  *out = text;
  return S_OK;
}

}  // namespace

namespace qv::com {

bool GuidFromString(std::string_view text, GUID* guid) {
  return guid && parse_guid(text.data(), text.size(), guid);
}

std::string GuidToString(REFGUID guid) { return format_guid(guid); }

}  // namespace qv::com

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (!lpsz || cchMax < 39) return 0;
  std::string text = format_guid(rguid);
  for (size_t i = 0; i < text.size(); ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
  lpsz[text.size()] = 0;
  return static_cast<int>(text.size() + 1);
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return string_from_guid(rclsid, lplpsz); }

HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz) { return string_from_guid(riid, lplpsz); }

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  if (!lpsz) {
    *lpiid = IID_NULL;
    return S_OK;
  }
  if (parse_guid(lpsz, wide_length(lpsz), lpiid)) return S_OK;
  *lpiid = IID_NULL;
  return E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  size_t length = wide_length(lpsz);
  if (parse_guid(lpsz, length, pclsid)) return S_OK;
  // Not the braced form: a ProgID.
  if (length > 0 && lpsz[0] != '{' && SUCCEEDED(CLSIDFromProgID(lpsz, pclsid))) return S_OK;
  *pclsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}
