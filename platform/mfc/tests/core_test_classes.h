#pragma once
// Serializable classes shared by the archive and object tests.

#include "mfc/afx.h"

// A point: schema 1, two LONGs.
class CTestPoint : public CObject {
  DECLARE_SERIAL(CTestPoint)
 public:
  CTestPoint() = default;
  CTestPoint(LONG x0, LONG y0) : x(x0), y(y0) {}
  void Serialize(CArchive& ar) override;
  LONG x = 0;
  LONG y = 0;
};

// A labelled node with a link to another object (not owned); versionable
// schema 2, and it records the schema it was loaded with.
class CTestNode : public CObject {
  DECLARE_SERIAL(CTestNode)
 public:
  void Serialize(CArchive& ar) override;
  CString m_name;
  CObject* m_pLink = nullptr;
  UINT m_nLoadedSchema = 0;
};

// Dynamic only: not serializable.
class CTestDynamic : public CObject {
  DECLARE_DYNAMIC(CTestDynamic)
};

// Derived from CTestPoint without its own serial declaration.
class CTestPoint3 : public CTestPoint {
  DECLARE_SERIAL(CTestPoint3)
 public:
  void Serialize(CArchive& ar) override;
  LONG z = 0;
};
