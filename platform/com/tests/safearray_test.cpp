#include <gtest/gtest.h>

#include <cstring>

#include "com/oleauto.h"
#include "test_util.h"

namespace {

using qv::com::test::Bstr;
using qv::com::test::Counted;
using qv::com::test::Text;

TEST(SafeArray, VectorBoundsAndData) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 1, 4);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 1u);
  LONG lb = 0, ub = 0;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(ub, 4);
  EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lb), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 0, &ub), DISP_E_BADINDEX);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  std::memcpy(data, "wxyz", 4);
  // A locked array cannot be destroyed.
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);

  LONG index = 3;
  BYTE b = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &b), S_OK);
  EXPECT_EQ(b, 'y');
  index = 5;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &b), DISP_E_BADINDEX);
  index = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, EmptyVector) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 0);
  ASSERT_NE(psa, nullptr);
  LONG ub = 0;
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
  EXPECT_EQ(ub, -1);
  LONG index = 0;
  BYTE b;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, RefusesImpossibleArrays) {
  SAFEARRAYBOUND huge[3] = {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 3, huge), nullptr);
  SAFEARRAYBOUND wraps{10, 0x7FFFFFFF};  // upper bound beyond LONG
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, &wraps), nullptr);
  SAFEARRAYBOUND one{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, TwoDimensionsLeftmostIndexFastest) {
  // Declared as [0..2][10..11]: three rows by two columns.
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 10}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(psa, nullptr);
  LONG lb = 0, ub = 0;
  SafeArrayGetLBound(psa, 2, &lb);
  SafeArrayGetUBound(psa, 2, &ub);
  EXPECT_EQ(lb, 10);
  EXPECT_EQ(ub, 11);
  SafeArrayGetUBound(psa, 1, &ub);
  EXPECT_EQ(ub, 2);
  for (LONG r = 0; r < 3; ++r)
    for (LONG c = 10; c < 12; ++c) {
      LONG idx[2] = {r, c};
      LONG value = r * 100 + c;
      ASSERT_EQ(SafeArrayPutElement(psa, idx, &value), S_OK);
    }
  const auto* data = static_cast<const LONG*>(psa->pvData);
  EXPECT_EQ(data[0], 10);   // [0][10]
  EXPECT_EQ(data[1], 110);  // [1][10]
  EXPECT_EQ(data[3], 11);   // [0][11]
  LONG idx[2] = {2, 12};
  LONG value;
  EXPECT_EQ(SafeArrayGetElement(psa, idx, &value), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, TextElementsAreCopiedInAndOut) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(psa, nullptr);
  LONG i = 0;
  BSTR text = Bstr(u"one");
  ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
  SysFreeString(text);
  // Replacing frees the previous text (LeakSanitizer).
  text = Bstr(u"uno");
  ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
  SysFreeString(text);
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &got), S_OK);
  EXPECT_EQ(Text(got), u"uno");
  SysFreeString(got);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  ASSERT_EQ(SafeArrayGetElement(copy, &i, &got), S_OK);
  EXPECT_EQ(Text(got), u"uno");
  SysFreeString(got);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, InterfacesAndVariantsAreReleased) {
  int alive = 0;
  auto* object = new Counted(&alive);
  SAFEARRAY* units = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(units, &i, object), S_OK);
  object->Release();
  EXPECT_EQ(alive, 1);

  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UNKNOWN;
  v.parray = units;
  ASSERT_EQ(SafeArrayPutElement(variants, &i, &v), S_OK);  // copies the nested array
  EXPECT_EQ(SafeArrayDestroy(units), S_OK);
  EXPECT_EQ(alive, 1);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(variants, &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(alive, 0);
}

}  // namespace
