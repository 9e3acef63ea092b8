#pragma once
// The non-template arrays of MFC. Each is a CArray of its element type;
// the serializable ones write what MFC writes (a count, then the elements:
// raw little-endian values, archive strings or objects), the others do
// nothing in Serialize, as in MFC.

#include "mfc/CArray.h"

class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
 public:
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

// Holds object pointers; it never deletes the objects.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
};
