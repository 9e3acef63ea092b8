#pragma once
// The non-template lists of MFC, as CLists of their element types.

#include "mfc/CList.h"

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

// Holds object pointers; it never deletes the objects.
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
};

class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
};
