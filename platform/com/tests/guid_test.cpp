#include <gtest/gtest.h>

#include "com/objbase.h"

namespace {

QV_DEFINE_GUID(kSample, 0x3D6D5D2F, 0xB9F2, 0x101C, 0xAE, 0xD5, 0x00, 0x60, 0x8C, 0xF5, 0x25, 0xA5);

TEST(Guid, FormatsUpperCaseBraced) {
  OLECHAR buf[39];
  ASSERT_EQ(StringFromGUID2(kSample, buf, 39), 39);
  EXPECT_EQ(std::u16string(buf), u"{3D6D5D2F-B9F2-101C-AED5-00608CF525A5}");
  EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);
  EXPECT_EQ(qv::com::GuidToString(kSample), "{3D6D5D2F-B9F2-101C-AED5-00608CF525A5}");
}

TEST(Guid, RoundTripsThroughTaskMemory) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_TRUE(IsEqualCLSID(back, kSample));
  IID iid{};
  EXPECT_EQ(IIDFromString(text, &iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, kSample));
  CoTaskMemFree(text);
}

TEST(Guid, ParsesEitherCase) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(u"{3d6d5d2f-b9f2-101c-aed5-00608cf525a5}", &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kSample));
  GUID g{};
  EXPECT_TRUE(qv::com::GuidFromString("{3D6D5D2F-b9f2-101C-AED5-00608cf525A5}", &g));
  EXPECT_TRUE(IsEqualGUID(g, kSample));
}

TEST(Guid, NullTextIsTheNullId) {
  CLSID clsid = kSample;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
  IID iid = kSample;
  EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, IID_NULL));
}

TEST(Guid, RefusesMalformedText) {
  const char16_t* bad[] = {
      u"",
      u"{}",
      u"3D6D5D2F-B9F2-101C-AED5-00608CF525A5",      // no braces
      u"{3D6D5D2F-B9F2-101C-AED5-00608CF525A5",     // no closing brace
      u"{3D6D5D2F-B9F2-101C-AED5-00608CF525A5} ",   // trailing text
      u" {3D6D5D2F-B9F2-101C-AED5-00608CF525A5}",   // leading blank
      u"{3D6D5D2F-B9F2-101C-AED500608CF525A5-}",    // dash misplaced
      u"{3D6D5D2G-B9F2-101C-AED5-00608CF525A5}",    // not hex
      u"{3D6D5D2F-B9F2-101C-AED5-00608CF525A}",     // too short
      u"{3D6D5D2F-B9F2-101C-AED5-00608CF525A5A}",   // too long
      u"{+D6D5D2F-B9F2-101C-AED5-00608CF525A5}",    // sign
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    IID iid = kSample;
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
    EXPECT_TRUE(IsEqualIID(iid, IID_NULL));
    std::u16string t(text);
    if (!t.empty() && t[0] == u'{') {
      CLSID clsid = kSample;
      EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
      EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    }
    GUID g{};
    EXPECT_FALSE(qv::com::GuidFromString(std::string(t.begin(), t.end()), &g));
  }
}

}  // namespace
