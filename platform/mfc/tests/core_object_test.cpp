#include <gtest/gtest.h>

#include "core_test_classes.h"

namespace {

TEST(CObject, RuntimeClassesAndKinds) {
  CTestPoint3 p3;
  EXPECT_EQ(p3.GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
  EXPECT_TRUE(p3.IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_TRUE(p3.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(p3.IsKindOf(RUNTIME_CLASS(CTestNode)));
  EXPECT_STREQ(RUNTIME_CLASS(CTestPoint3)->m_lpszClassName, "CTestPoint3");
  EXPECT_EQ(RUNTIME_CLASS(CTestPoint3)->m_pBaseClass, RUNTIME_CLASS(CTestPoint));
  EXPECT_TRUE(p3.IsSerializable());
  CTestDynamic d;
  EXPECT_FALSE(d.IsSerializable());
  EXPECT_EQ(RUNTIME_CLASS(CTestNode)->m_wSchema, VERSIONABLE_SCHEMA | 2);
}

TEST(CObject, CreateObjectAndRegistry) {
  CObject* pOb = RUNTIME_CLASS(CTestPoint)->CreateObject();
  ASSERT_NE(pOb, nullptr);
  EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CTestPoint)));
  delete pOb;
  EXPECT_EQ(RUNTIME_CLASS(CTestDynamic)->CreateObject(), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CTestNode"), RUNTIME_CLASS(CTestNode));
  EXPECT_EQ(CRuntimeClass::FromName("CObArray"), RUNTIME_CLASS(CObArray));
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  EXPECT_EQ(CRuntimeClass::FromName("ctestnode"), nullptr);  // names are exact
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

TEST(CObject, LibraryClassesCarryTheirRuntimeClasses) {
  CFileException fe;
  EXPECT_TRUE(fe.IsKindOf(RUNTIME_CLASS(CException)));
  CMemFile mf;
  EXPECT_TRUE(mf.IsKindOf(RUNTIME_CLASS(CFile)));
  CStringArray sa;
  EXPECT_TRUE(sa.IsSerializable());
  CPtrArray pa;
  EXPECT_FALSE(pa.IsSerializable());
  EXPECT_STREQ(sa.GetRuntimeClass()->m_lpszClassName, "CStringArray");
}

// Invariants are checked in this (debug) build: a false ASSERT or VERIFY
// stops the process naming the condition; VERIFY evaluates its argument once.
class CCheckedObject : public CObject {
 public:
  int m_nValid = 1;
  void AssertValid() const override { ASSERT(m_nValid == 1); }
};

TEST(Diagnostics, AssertAndVerifyCheckInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int calls = 0;
  VERIFY(++calls == 1);
  EXPECT_EQ(calls, 1);
  ASSERT(calls == 1);
  CCheckedObject ok;
  ASSERT_VALID(&ok);
  ASSERT_KINDOF(CObject, &ok);
  EXPECT_DEATH(ASSERT(calls == 2), "assertion failed: calls == 2");
  EXPECT_DEATH(VERIFY(calls == 3), "assertion failed: calls == 3");
  CCheckedObject broken;
  broken.m_nValid = 0;
  EXPECT_DEATH(ASSERT_VALID(&broken), "m_nValid == 1");
  CObject* none = nullptr;
  EXPECT_DEATH(ASSERT_VALID(none), "assertion failed");
}

}  // namespace
