#include "core_test_classes.h"

IMPLEMENT_SERIAL(CTestPoint, CObject, 1)
IMPLEMENT_SERIAL(CTestNode, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_DYNAMIC(CTestDynamic, CObject)
IMPLEMENT_SERIAL(CTestPoint3, CTestPoint, 1)

void CTestPoint::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring())
    ar << x << y;
  else
    ar >> x >> y;
}

void CTestNode::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_name << m_pLink;
  } else {
    m_nLoadedSchema = ar.GetObjectSchema();
    ar >> m_name >> m_pLink;
  }
}

void CTestPoint3::Serialize(CArchive& ar) {
  CTestPoint::Serialize(ar);
  if (ar.IsStoring())
    ar << z;
  else
    ar >> z;
}
