#include <gtest/gtest.h>

#include <cstring>

#include "com/oleauto.h"
#include "test_util.h"

namespace {

using qv::com::test::Bstr;
using qv::com::test::Counted;
using qv::com::test::Text;
using qv::com::test::Var;

TEST(Variant, InitMakesEmpty) {
  VARIANT v;
  std::memset(&v, 0xAB, sizeof v);
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, ClearFreesTextAndReleasesInterfaces) {
  int alive = 0;
  auto* object = new Counted(&alive);
  Var v;
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(v.vt, VT_EMPTY);

  v.vt = VT_BSTR;
  v.bstrVal = Bstr(u"text");  // freed by VariantClear (ASan checks)
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, ClearLeavesReferencedValues) {
  BSTR owned = Bstr(u"mine");
  Var v;
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = &owned;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(Text(owned), u"mine");
  SysFreeString(owned);
}

TEST(Variant, ClearRefusesUnknownTypes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = 0x7F;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyDuplicatesText) {
  Var src, dest;
  src.vt = VT_BSTR;
  // A text with an embedded NUL keeps its whole length.
  src.bstrVal = SysAllocStringLen(u"a\0b", 3);
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  ASSERT_EQ(dest.vt, VT_BSTR);
  EXPECT_NE(dest.bstrVal, src.bstrVal);
  EXPECT_EQ(Text(dest.bstrVal), std::u16string(u"a\0b", 3));
  VariantClear(&src);
  EXPECT_EQ(Text(dest.bstrVal), std::u16string(u"a\0b", 3));
}

TEST(Variant, CopyClearsTheDestinationFirst) {
  Var src, dest;
  dest.vt = VT_BSTR;
  dest.bstrVal = Bstr(u"old");  // must be freed, not leaked (LeakSanitizer)
  src.vt = VT_I4;
  src.lVal = 7;
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_EQ(dest.vt, VT_I4);
  EXPECT_EQ(dest.lVal, 7);
}

TEST(Variant, CopyAddRefsInterfaces) {
  int alive = 0;
  auto* object = new Counted(&alive);
  Var src, dest;
  src.vt = VT_UNKNOWN;
  src.punkVal = object;
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_EQ(object->refs(), 2u);
  VariantClear(&src);
  EXPECT_EQ(alive, 1);
  VariantClear(&dest);
  EXPECT_EQ(alive, 0);
}

TEST(Variant, CopyDuplicatesArrays) {
  Var src, dest;
  src.vt = VT_ARRAY | VT_BSTR;
  src.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG i = 1;
  BSTR item = Bstr(u"second");
  ASSERT_EQ(SafeArrayPutElement(src.parray, &i, item), S_OK);
  SysFreeString(item);
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  ASSERT_EQ(dest.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(dest.parray, src.parray);
  VariantClear(&src);
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(dest.parray, &i, &got), S_OK);
  EXPECT_EQ(Text(got), u"second");
  SysFreeString(got);
}

TEST(Variant, SameValueComparesByTypeAndContent) {
  auto text = [](Var& v, const char16_t* s) {
    v.vt = VT_BSTR;
    v.bstrVal = Bstr(s);
  };
  auto bytes = [](Var& v, const char* s, ULONG n) {
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, n);
    std::memcpy(v.parray->pvData, s, n);
  };
  Var a, b;
  EXPECT_TRUE(qv::com::VariantSameValue(a, b));  // both empty
  text(a, u"rein");
  text(b, u"rein");
  EXPECT_TRUE(qv::com::VariantSameValue(a, b));  // equal texts in separate strings
  VariantClear(&b);
  text(b, u"reins");
  EXPECT_FALSE(qv::com::VariantSameValue(a, b));
  VariantClear(&a);
  VariantClear(&b);
  bytes(a, "abc", 3);
  bytes(b, "abc", 3);
  EXPECT_TRUE(qv::com::VariantSameValue(a, b));
  VariantClear(&b);
  bytes(b, "abd", 3);
  EXPECT_FALSE(qv::com::VariantSameValue(a, b));
  VariantClear(&a);
  VariantClear(&b);
  a.vt = VT_I4;
  a.lVal = 7;
  b.vt = VT_I2;
  b.iVal = 7;
  EXPECT_FALSE(qv::com::VariantSameValue(a, b));  // same number, other type
  b.vt = VT_I4;
  b.lVal = 7;
  EXPECT_TRUE(qv::com::VariantSameValue(a, b));
}

TEST(Variant, CopyKeepsReferencesAsReferences) {
  LONG value = 5;
  Var src, dest;
  src.vt = VT_BYREF | VT_I4;
  src.plVal = &value;
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_EQ(dest.plVal, &value);
}

TEST(Variant, CopyIndReadsThroughReferences) {
  BSTR text = Bstr(u"through");
  Var src, dest;
  src.vt = VT_BYREF | VT_BSTR;
  src.pbstrVal = &text;
  ASSERT_EQ(VariantCopyInd(&dest, &src), S_OK);
  ASSERT_EQ(dest.vt, VT_BSTR);
  EXPECT_NE(dest.bstrVal, text);
  EXPECT_EQ(Text(dest.bstrVal), u"through");
  SysFreeString(text);

  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_I2;
  inner.iVal = -3;
  Var outer;
  outer.vt = VT_BYREF | VT_VARIANT;
  outer.pvarVal = &inner;
  ASSERT_EQ(VariantCopyInd(&dest, &outer), S_OK);
  EXPECT_EQ(dest.vt, VT_I2);
  EXPECT_EQ(dest.iVal, -3);
}

// One row of the conversion table.
struct Conversion {
  const char* name;
  VARTYPE fromVt;
  double fromNumber;        // for numeric sources
  const char16_t* fromText;  // for VT_BSTR sources
  VARTYPE toVt;
  USHORT flags;
  HRESULT expect;
  double toNumber;          // numeric (or VT_BOOL) results
  const char16_t* toText;   // VT_BSTR results
};

void set_number(VARIANT* v, VARTYPE vt, double n) {
  v->vt = vt;
  switch (vt) {
    case VT_I2: v->iVal = static_cast<SHORT>(n); break;
    case VT_I4: v->lVal = static_cast<LONG>(n); break;
    case VT_UI1: v->bVal = static_cast<BYTE>(n); break;
    case VT_R4: v->fltVal = static_cast<float>(n); break;
    case VT_R8: v->dblVal = n; break;
    case VT_BOOL: v->boolVal = n ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I8: v->llVal = static_cast<LONGLONG>(n); break;
    default: break;
  }
}

double get_number(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal;
    case VT_I8: return static_cast<double>(v.llVal);
    default: return -999999;
  }
}

TEST(Variant, ChangeTypeTable) {
  const Conversion table[] = {
      {"I4 to text", VT_I4, 42, nullptr, VT_BSTR, 0, S_OK, 0, u"42"},
      {"negative I2 to text", VT_I2, -17, nullptr, VT_BSTR, 0, S_OK, 0, u"-17"},
      {"R8 to text", VT_R8, 1.5, nullptr, VT_BSTR, 0, S_OK, 0, u"1.5"},
      {"R8 tenth to text", VT_R8, 0.1, nullptr, VT_BSTR, 0, S_OK, 0, u"0.1"},
      {"R8 large to text", VT_R8, 1e20, nullptr, VT_BSTR, 0, S_OK, 0, u"1E+20"},
      {"bool to text", VT_BOOL, 1, nullptr, VT_BSTR, 0, S_OK, 0, u"-1"},
      {"false to text", VT_BOOL, 0, nullptr, VT_BSTR, 0, S_OK, 0, u"0"},
      {"bool to alpha text", VT_BOOL, 1, nullptr, VT_BSTR, VARIANT_ALPHABOOL, S_OK, 0, u"True"},
      {"empty to text", VT_EMPTY, 0, nullptr, VT_BSTR, 0, S_OK, 0, u""},
      {"text to I4", VT_BSTR, 0, u" -17 ", VT_I4, 0, S_OK, -17, nullptr},
      {"text with sign to I4", VT_BSTR, 0, u"+8", VT_I4, 0, S_OK, 8, nullptr},
      {"half rounds to even (down)", VT_BSTR, 0, u"2.5", VT_I4, 0, S_OK, 2, nullptr},
      {"half rounds to even (up)", VT_BSTR, 0, u"3.5", VT_I4, 0, S_OK, 4, nullptr},
      {"exponent text", VT_BSTR, 0, u"1.5e3", VT_I4, 0, S_OK, 1500, nullptr},
      {"text to R8", VT_BSTR, 0, u"0.25", VT_R8, 0, S_OK, 0.25, nullptr},
      {"R8 to I2 rounds", VT_R8, -2.5, nullptr, VT_I2, 0, S_OK, -2, nullptr},
      {"R8 to I4 rounds", VT_R8, 7.6, nullptr, VT_I4, 0, S_OK, 8, nullptr},
      {"letters", VT_BSTR, 0, u"abc", VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"empty text", VT_BSTR, 0, u"", VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"trailing letters", VT_BSTR, 0, u"12ab", VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"comma", VT_BSTR, 0, u"1,5", VT_R8, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"text too large for I2", VT_BSTR, 0, u"70000", VT_I2, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"text too large for I4", VT_BSTR, 0, u"99999999999999999999999", VT_I4, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"huge exponent", VT_BSTR, 0, u"1e999", VT_R8, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"huge integer part", VT_BSTR, 0, u"-4e308", VT_R8, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"tiny exponent", VT_BSTR, 0, u"1e-999", VT_R8, 0, S_OK, 0, nullptr},
      {"tiny fraction", VT_BSTR, 0, u"0.0000001e-320", VT_R8, 0, S_OK, 0, nullptr},
      // Exponents at the ends of a long, with digits that add to them.
      {"largest exponent", VT_BSTR, 0, u"12e9223372036854775807", VT_R8, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"smallest exponent", VT_BSTR, 0, u"0.001e-9223372036854775808", VT_R8, 0, S_OK, 0, nullptr},
      {"negative to UI1", VT_I4, -1, nullptr, VT_UI1, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"I4 to UI1", VT_I4, 255, nullptr, VT_UI1, 0, S_OK, 255, nullptr},
      {"UI1 to I2", VT_UI1, 200, nullptr, VT_I2, 0, S_OK, 200, nullptr},
      {"I4 too large for I2", VT_I4, 40000, nullptr, VT_I2, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"R8 too large for I4", VT_R8, 3e9, nullptr, VT_I4, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"I2 to R8", VT_I2, -4, nullptr, VT_R8, 0, S_OK, -4, nullptr},
      {"R8 too large for R4", VT_R8, 1e300, nullptr, VT_R4, 0, DISP_E_OVERFLOW, 0, nullptr},
      {"true to I4", VT_BOOL, 1, nullptr, VT_I4, 0, S_OK, -1, nullptr},
      {"I4 to bool", VT_I4, 5, nullptr, VT_BOOL, 0, S_OK, VARIANT_TRUE, nullptr},
      {"zero to bool", VT_I4, 0, nullptr, VT_BOOL, 0, S_OK, VARIANT_FALSE, nullptr},
      {"R8 to bool", VT_R8, 0.5, nullptr, VT_BOOL, 0, S_OK, VARIANT_TRUE, nullptr},
      {"True to bool", VT_BSTR, 0, u"True", VT_BOOL, 0, S_OK, VARIANT_TRUE, nullptr},
      {"false to bool", VT_BSTR, 0, u" false ", VT_BOOL, 0, S_OK, VARIANT_FALSE, nullptr},
      {"number text to bool", VT_BSTR, 0, u"-1", VT_BOOL, 0, S_OK, VARIANT_TRUE, nullptr},
      {"word to bool", VT_BSTR, 0, u"yes", VT_BOOL, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"empty to I4", VT_EMPTY, 0, nullptr, VT_I4, 0, S_OK, 0, nullptr},
      {"empty to bool", VT_EMPTY, 0, nullptr, VT_BOOL, 0, S_OK, VARIANT_FALSE, nullptr},
      {"null to I4", VT_NULL, 0, nullptr, VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"null to text", VT_NULL, 0, nullptr, VT_BSTR, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"I8 to I4", VT_I8, 123456, nullptr, VT_I4, 0, S_OK, 123456, nullptr},
      {"to date", VT_I4, 1, nullptr, VT_DATE, 0, E_NOTIMPL, 0, nullptr},
  };
  for (const Conversion& c : table) {
    SCOPED_TRACE(c.name);
    Var src, dest;
    if (c.fromVt == VT_BSTR) {
      src.vt = VT_BSTR;
      src.bstrVal = Bstr(c.fromText);
    } else {
      set_number(&src, c.fromVt, c.fromNumber);
    }
    // A failed conversion leaves the destination as it was.
    dest.vt = VT_I2;
    dest.iVal = 1234;
    HRESULT hr = VariantChangeType(&dest, &src, c.flags, c.toVt);
    EXPECT_EQ(hr, c.expect);
    if (FAILED(c.expect)) {
      EXPECT_EQ(dest.vt, VT_I2);
      EXPECT_EQ(dest.iVal, 1234);
      continue;
    }
    ASSERT_EQ(dest.vt, c.toVt);
    if (c.toVt == VT_BSTR)
      EXPECT_EQ(Text(dest.bstrVal), std::u16string(c.toText));
    else
      EXPECT_DOUBLE_EQ(get_number(dest), c.toNumber);
  }
}

TEST(Variant, ChangeTypeInPlace) {
  Var v;
  v.vt = VT_BSTR;
  v.bstrVal = Bstr(u"123");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the text is freed (LeakSanitizer)
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 123);
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(v.bstrVal), u"123");
}

TEST(Variant, ChangeTypeReadsThroughReferences) {
  LONG value = 99;
  Var src, dest;
  src.vt = VT_BYREF | VT_I4;
  src.plVal = &value;
  ASSERT_EQ(VariantChangeType(&dest, &src, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(dest.bstrVal), u"99");
}

TEST(Variant, ChangeTypeBetweenTextAndByteArray) {
  Var src, bytes, back;
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocStringByteLen("abc", 3);
  ASSERT_EQ(VariantChangeType(&bytes, &src, 0, VT_ARRAY | VT_UI1), S_OK);
  ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
  LONG ub = -1;
  SafeArrayGetUBound(bytes.parray, 1, &ub);
  EXPECT_EQ(ub, 2);
  EXPECT_EQ(std::memcmp(bytes.parray->pvData, "abc", 3), 0);
  ASSERT_EQ(VariantChangeType(&back, &bytes, 0, VT_BSTR), S_OK);
  EXPECT_EQ(SysStringByteLen(back.bstrVal), 3u);
  EXPECT_EQ(std::memcmp(back.bstrVal, "abc", 3), 0);
}

TEST(Variant, ChangeTypeBetweenInterfaces) {
  int alive = 0;
  auto* object = new Counted(&alive);
  Var src, dest;
  src.vt = VT_UNKNOWN;
  src.punkVal = object;
  // The object has no IDispatch.
  EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_I4), DISP_E_TYPEMISMATCH);
  VariantClear(&src);
  EXPECT_EQ(alive, 0);
}

// An automation object whose value property is 41.
class ValueObject final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0 || !result)
      return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 41;
    return S_OK;
  }
  ULONG refs = 1;
};

TEST(Variant, ChangeTypeReadsTheValueProperty) {
  ValueObject object;
  Var src, dest;
  src.vt = VT_DISPATCH;
  src.pdispVal = &object;
  object.AddRef();
  ASSERT_EQ(VariantChangeType(&dest, &src, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(dest.bstrVal), u"41");
  EXPECT_EQ(VariantChangeType(&dest, &src, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  Var unk;
  ASSERT_EQ(VariantChangeType(&unk, &src, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(unk.punkVal, static_cast<IUnknown*>(&object));
  VariantClear(&unk);
  VariantClear(&src);
  EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, ChangeTypeRefusesBadTypes) {
  Var src, dest;
  src.vt = VT_I4;
  EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_BYREF | VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&dest, &src, 0, 0x7F), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&dest, &src, 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
}

}  // namespace
