// The texts COM reads from outside: class ids (registry values, settings)
// and numbers and Booleans carried as BSTR automation arguments. The input
// is taken both as bytes and as UTF-16. Parsing must never crash, and what
// parses must survive a round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "com/objbase.h"
#include "com/oleauto.h"

namespace {

void check_guid_text(std::string_view narrow, const std::u16string& wide) {
  GUID g{};
  if (qv::com::GuidFromString(narrow, &g)) {
    GUID back{};
    if (!qv::com::GuidFromString(qv::com::GuidToString(g), &back) || !IsEqualGUID(g, back)) std::abort();
  }
  IID iid{};
  if (SUCCEEDED(IIDFromString(wide.c_str(), &iid))) {
    OLECHAR text[39];
    if (StringFromGUID2(iid, text, 39) != 39) std::abort();
    IID back{};
    if (FAILED(IIDFromString(text, &back)) || !IsEqualIID(iid, back)) std::abort();
  }
  // Only the braced form: other texts are ProgIDs, looked up in the registry.
  if (!wide.empty() && wide[0] == u'{') {
    CLSID clsid{};
    HRESULT hr = CLSIDFromString(wide.c_str(), &clsid);
    if (SUCCEEDED(hr) != SUCCEEDED(IIDFromString(wide.c_str(), &iid))) std::abort();
  }
}

void check_conversions(const std::u16string& wide) {
  VARIANT src;
  VariantInit(&src);
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!src.bstrVal) return;
  const VARTYPE targets[] = {VT_I2, VT_I4, VT_UI1, VT_I8, VT_UI8, VT_R4, VT_R8, VT_BOOL, VT_ARRAY | VT_UI1};
  for (VARTYPE vt : targets) {
    VARIANT dest;
    VariantInit(&dest);
    HRESULT hr = VariantChangeType(&dest, &src, 0, vt);
    if (SUCCEEDED(hr)) {
      if (dest.vt != vt) std::abort();
      // Back to text and again: integers must come back the same.
      VARIANT text, again;
      VariantInit(&text);
      VariantInit(&again);
      if (vt == VT_I4 && SUCCEEDED(VariantChangeType(&text, &dest, 0, VT_BSTR))) {
        if (FAILED(VariantChangeType(&again, &text, 0, VT_I4)) || again.lVal != dest.lVal) std::abort();
      }
      if (vt == (VT_ARRAY | VT_UI1) && SUCCEEDED(VariantChangeType(&text, &dest, 0, VT_BSTR))) {
        if (SysStringByteLen(text.bstrVal) != SysStringByteLen(src.bstrVal) ||
            std::memcmp(text.bstrVal, src.bstrVal, SysStringByteLen(src.bstrVal)) != 0)
          std::abort();
      }
      VariantClear(&text);
      VariantClear(&again);
    } else if (dest.vt != VT_EMPTY) {
      std::abort();
    }
    VariantClear(&dest);
  }
  VariantClear(&src);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view narrow(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  // A NUL ends the wide text, as it would for a C string.
  std::u16string cstr = wide.substr(0, wide.find(u'\0'));
  std::u16string ascii(narrow.begin(), narrow.end());
  check_guid_text(narrow, cstr);
  check_guid_text(narrow, ascii.substr(0, ascii.find(u'\0')));
  check_conversions(wide);
  check_conversions(ascii);
  return 0;
}
