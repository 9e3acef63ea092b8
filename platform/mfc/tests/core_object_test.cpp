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

}  // namespace
