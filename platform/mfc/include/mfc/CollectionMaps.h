#pragma once
// The non-template maps of MFC, as CMaps of their key and value types.

#include "mfc/CMap.h"

class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  explicit CMapStringToString(int nBlockSize = 10) : CMap(nBlockSize) {}
};

// Holds object pointers; it never deletes the objects.
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  explicit CMapStringToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
