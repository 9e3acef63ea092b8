#include <gtest/gtest.h>

#include "base/bstr.h"

namespace {

TEST(Bstr, LengthPrefixAndTerminator) {
  const OLECHAR text[] = u"abc";
  BSTR b = SysAllocString(text);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 6u);
  EXPECT_EQ(b[3], 0);
  EXPECT_TRUE(SysReAllocStringLen(&b, u"xy\0z", 4));
  EXPECT_EQ(SysStringLen(b), 4u);  // embedded NUL counts
  EXPECT_EQ(b[3], u'z');
  SysFreeString(b);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

TEST(Bstr, ByteLengthCanBeOdd) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(reinterpret_cast<const char*>(b)[2], 'c');
  SysFreeString(b);
  BSTR empty = SysAllocStringLen(nullptr, 5);
  EXPECT_EQ(SysStringLen(empty), 5u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);
}

}  // namespace
