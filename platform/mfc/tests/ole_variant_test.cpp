#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mfc/COleVariant.h"

namespace {

std::u16string Text(const VARIANT& v) {
  return v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

TEST(COleVariant, Constructors) {
  COleVariant empty;
  EXPECT_EQ(empty.vt, VT_EMPTY);

  COleVariant text("Cl\xE9");  // cp1252
  ASSERT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(Text(text), u"Cl\u00E9");
  CString s("abc");
  COleVariant fromString(s);
  EXPECT_EQ(Text(fromString), u"abc");

  COleVariant i2(static_cast<short>(-3));
  EXPECT_EQ(i2.vt, VT_I2);
  EXPECT_EQ(i2.iVal, -3);
  COleVariant b2(static_cast<short>(1), VT_BOOL);
  EXPECT_EQ(b2.vt, VT_BOOL);
  EXPECT_EQ(b2.boolVal, VARIANT_TRUE);

  COleVariant i4(14000L);
  EXPECT_EQ(i4.vt, VT_I4);
  EXPECT_EQ(i4.lVal, 14000);
  LONG frame = 127;
  COleVariant fromLong(frame);
  EXPECT_EQ(fromLong.vt, VT_I4);
  EXPECT_EQ(fromLong.lVal, 127);
  COleVariant falseValue(0L, VT_BOOL);
  EXPECT_EQ(falseValue.vt, VT_BOOL);
  EXPECT_EQ(falseValue.boolVal, VARIANT_FALSE);
  COleVariant error(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);
  EXPECT_EQ(error.vt, VT_ERROR);
  EXPECT_EQ(error.scode, DISP_E_PARAMNOTFOUND);
  COleVariant yes(true);
  EXPECT_EQ(yes.vt, VT_BOOL);
  EXPECT_EQ(yes.boolVal, VARIANT_TRUE);

  COleVariant byte(static_cast<BYTE>(200));
  EXPECT_EQ(byte.vt, VT_UI1);
  COleVariant real(1.25);
  EXPECT_EQ(real.vt, VT_R8);

  COleVariant copy(text);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_TRUE(copy == text);
  const VARIANT& raw = text;
  COleVariant fromPointer(&raw);
  EXPECT_TRUE(fromPointer == text);
}

TEST(COleVariant, ByteArray) {
  CByteArray bytes;
  bytes.SetSize(4);
  std::memcpy(bytes.GetData(), "<B>", 4);
  COleVariant v(bytes);
  ASSERT_EQ(v.vt, VT_ARRAY | VT_UI1);
  LONG ub = 0;
  SafeArrayGetUBound(v.parray, 1, &ub);
  EXPECT_EQ(ub, 3);
  EXPECT_EQ(std::memcmp(v.parray->pvData, "<B>", 4), 0);
  COleVariant copy(v);
  EXPECT_TRUE(copy == v);
  EXPECT_NE(copy.parray, v.parray);
}

TEST(COleVariant, AssignmentsKeepBooleanAndErrorTypes) {
  COleVariant b(true);
  b = static_cast<short>(5);
  EXPECT_EQ(b.vt, VT_BOOL);
  EXPECT_EQ(b.boolVal, VARIANT_TRUE);
  b = 0L;
  EXPECT_EQ(b.vt, VT_BOOL);
  EXPECT_EQ(b.boolVal, VARIANT_FALSE);

  COleVariant v("text");
  v = 7L;  // the text is freed (LeakSanitizer)
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 7);
  v = static_cast<short>(2);
  EXPECT_EQ(v.vt, VT_I2);
  v = 0.5;
  EXPECT_EQ(v.vt, VT_R8);
  v = "again";
  EXPECT_EQ(Text(v), u"again");
  CString s("string");
  v = s;
  EXPECT_EQ(Text(v), u"string");
  COleVariant other(3L);
  v = other;
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 3);
}

TEST(COleVariant, ChangeTypeAndFailure) {
  COleVariant v("150");
  v.ChangeType(VT_I2);
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 150);
  COleVariant text;
  text.ChangeType(VT_BSTR, v);
  EXPECT_EQ(Text(text), u"150");

  COleVariant word("abc");
  bool thrown = false;
  try {
    word.ChangeType(VT_I4);
  } catch (COleException* e) {
    thrown = true;
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(COleException::Process(e), DISP_E_TYPEMISMATCH);
    char message[64];
    EXPECT_TRUE(e->GetErrorMessage(message, sizeof message));
    EXPECT_STREQ(message, "OLE error 0x80020005");
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(word.vt, VT_BSTR);  // unchanged
}

TEST(COleVariant, AttachDetachAndPointer) {
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = VT_BSTR;
  raw.bstrVal = SysAllocString(u"owned");
  COleVariant v;
  v.Attach(raw);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(Text(v), u"owned");
  LPVARIANT p = v;
  EXPECT_EQ(p, static_cast<VARIANT*>(&v));
  VARIANT out = v.Detach();
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(Text(out), u"owned");
  VariantClear(&out);
}

}  // namespace
