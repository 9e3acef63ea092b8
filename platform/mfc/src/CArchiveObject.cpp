// CArchive: objects and classes. The tags are those of MFC:
//   0x0000          null object
//   0x0001..0x7FFE  reference to an object already in the archive (its index)
//   0x7FFF          a DWORD follows: an object index, or 0x80000000 | class index
//   0x8000 | index  a new object of a class already in the archive
//   0xFFFF          a new object of a new class: schema WORD, name length
//                   WORD, name, then the object's data
// Classes and objects share one index sequence that starts at 1.

#include <cstring>

#include "mfc/CArchive.h"

namespace {
constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000u;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
}  // namespace

void CArchive::CheckMapCount() {
  if (m_nMapCount >= nMaxMapCount) Throw(CArchiveException::badIndex);
}

void CArchive::EnsureLoadMap() {
  if (m_bMapReady) return;
  m_loadMap.clear();
  m_loadMap.push_back({Slot::Null, nullptr});
  m_nMapCount = 1;
  m_bMapReady = true;
}

void CArchive::EnsureStoreMap() {
  if (m_bMapReady) return;
  m_storeMap.clear();
  m_storeMap.emplace(nullptr, wNullTag);
  m_nMapCount = 1;
  m_bMapReady = true;
}

void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    EnsureStoreMap();
    if (pOb != nullptr && m_storeMap.find(pOb) == m_storeMap.end()) {
      CheckMapCount();
      m_storeMap.emplace(pOb, m_nMapCount++);
    }
  } else {
    EnsureLoadMap();
    CheckMapCount();
    m_loadMap.push_back({pOb ? Slot::Object : Slot::Null, const_cast<CObject*>(pOb)});
    ++m_nMapCount;
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (!IsStoring()) Throw(CArchiveException::readOnly);
  if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();  // not serializable
  EnsureStoreMap();
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    DWORD nClassIndex = it->second;
    if (nClassIndex < wBigObjectTag) {
      *this << static_cast<WORD>(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag;
      *this << (dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckMapCount();
  m_storeMap.emplace(pClassRef, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* pOb) {
  if (!IsStoring()) Throw(CArchiveException::readOnly);
  EnsureStoreMap();
  if (pOb == nullptr) {
    *this << wNullTag;
    return;
  }
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag) {
      *this << static_cast<WORD>(nObIndex);
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  CheckMapCount();
  m_storeMap.emplace(pOb, m_nMapCount++);
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  if (pClassRefRequested != nullptr && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  EnsureLoadMap();

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {
    // An object reference, not a class.
    if (pObTag == nullptr) Throw(CArchiveException::badIndex);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    // Only serializable classes may be named by the data.
    if (pClassRef == nullptr || pClassRef->m_wSchema == 0xFFFF) Throw(CArchiveException::badClass);
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
      if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA)) Throw(CArchiveException::badSchema);
      m_schemaMap[pClassRef] = nSchema;
    }
    CheckMapCount();
    m_loadMap.push_back({Slot::Class, pClassRef});
    ++m_nMapCount;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    if (nClassIndex == 0 || nClassIndex >= m_loadMap.size() || m_loadMap[nClassIndex].kind != Slot::Class)
      Throw(CArchiveException::badIndex);
    pClassRef = static_cast<CRuntimeClass*>(m_loadMap[nClassIndex].p);
    auto it = m_schemaMap.find(pClassRef);
    nSchema = it != m_schemaMap.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
  }

  if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested))
    Throw(CArchiveException::badClass);

  if (pSchema != nullptr)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag != nullptr) *pObTag = obTag;
  return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

  if (pClassRef == nullptr) {
    if (obTag >= m_loadMap.size()) Throw(CArchiveException::badIndex);
    const LoadEntry& entry = m_loadMap[obTag];
    if (entry.kind == Slot::Null) return nullptr;
    if (entry.kind != Slot::Object) Throw(CArchiveException::badIndex);
    auto* pOb = static_cast<CObject*>(entry.p);
    if (pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested)) Throw(CArchiveException::badClass);
    return pOb;
  }

  if (pClassRef->m_pfnCreateObject == nullptr) Throw(CArchiveException::badClass);
  CObject* pOb = pClassRef->CreateObject();
  if (pOb == nullptr) AfxThrowMemoryException();

  // Mapped before its data is read, so that the data can refer back to it.
  CheckMapCount();
  size_t nSlot = m_loadMap.size();
  m_loadMap.push_back({Slot::Object, pOb});
  ++m_nMapCount;

  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    if (m_nObjectDepth >= qv::mfc::kMaxObjectDepth) Throw(CArchiveException::generic);
    ++m_nObjectDepth;
    try {
      pOb->Serialize(*this);
    } catch (...) {
      --m_nObjectDepth;
      throw;
    }
    --m_nObjectDepth;
  } catch (...) {
    // Nobody has received the object yet: free it, and let no later
    // reference reach it.
    m_nObjectSchema = nSchemaSave;
    m_loadMap[nSlot] = {Slot::Dead, nullptr};
    delete pOb;
    throw;
  }
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}
