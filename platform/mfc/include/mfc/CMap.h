#pragma once
// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: a hash map with MFC's layout, so
// that iteration visits the same order as MFC: buckets in index order,
// each bucket from its most recently added key. The bucket of a key is
// HashKey<ARG_KEY>(key) % the table size (17 unless InitHashTable says
// otherwise); the table is allocated on the first insertion.

#include <climits>

#include "mfc/CollectionElements.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the bucket
    KEY key;
    VALUE value;
  };

 public:
  // The block size is accepted for compatibility; associations are
  // allocated one by one.
  explicit CMap(int /*nBlockSize*/ = 10) {}
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
  // The value of key, added (value-initialised) when missing.
  VALUE& operator[](ARG_KEY key);
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key);
  void RemoveAll();

  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (MFC expects this before the first insertion;
  // keys already present are redistributed).
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

  void Serialize(CArchive& ar) override;

 protected:
  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  int m_nCount = 0;

  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
    nHash = HashKey<ARG_KEY>(key) % m_nHashTableSize;
    if (m_pHashTable == nullptr) return nullptr;
    for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != nullptr; pAssoc = pAssoc->pNext)
      if (CompareElements<KEY, ARG_KEY>(&pAssoc->key, &key)) return pAssoc;
    return nullptr;
  }
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT hashSize, BOOL bAllocNow) {
  if (hashSize == 0) qv::mfc::precondition_failed("CMap::InitHashTable with size 0");
  // Collect the current associations, then rebuild the table.
  CAssoc* pAll = nullptr;
  if (m_pHashTable != nullptr) {
    for (UINT n = 0; n < m_nHashTableSize; ++n) {
      for (CAssoc* p = m_pHashTable[n]; p != nullptr;) {
        CAssoc* pNext = p->pNext;
        p->pNext = pAll;
        pAll = p;
        p = pNext;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
  }
  m_nHashTableSize = hashSize;
  if (bAllocNow || pAll != nullptr) m_pHashTable = new CAssoc*[hashSize]();
  while (pAll != nullptr) {
    CAssoc* p = pAll;
    pAll = pAll->pNext;
    UINT nHash = HashKey<ARG_KEY>(p->key) % m_nHashTableSize;
    p->nHashValue = nHash;
    p->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = p;
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == nullptr) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == nullptr) {
    if (m_nCount == INT_MAX) AfxThrowMemoryException();
    if (m_pHashTable == nullptr) InitHashTable(m_nHashTableSize);
    pAssoc = new CAssoc{m_pHashTable[nHash], nHash, KEY(key), VALUE()};
    m_pHashTable[nHash] = pAssoc;
    ++m_nCount;
  }
  return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  if (m_pHashTable == nullptr) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
    if (CompareElements<KEY, ARG_KEY>(&pAssoc->key, &key)) {
      *ppAssocPrev = pAssoc->pNext;
      delete pAssoc;
      --m_nCount;
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
  if (m_pHashTable != nullptr) {
    for (UINT n = 0; n < m_nHashTableSize; ++n) {
      for (CAssoc* p = m_pHashTable[n]; p != nullptr;) {
        CAssoc* pNext = p->pNext;
        delete p;
        p = pNext;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
  }
  m_nCount = 0;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
  if (rNextPosition == nullptr || m_pHashTable == nullptr) qv::mfc::precondition_failed("CMap::GetNextAssoc past the end");
  CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
  if (rNextPosition == BEFORE_START_POSITION) {
    pAssocRet = nullptr;
    for (UINT n = 0; n < m_nHashTableSize && pAssocRet == nullptr; ++n) pAssocRet = m_pHashTable[n];
    if (pAssocRet == nullptr) qv::mfc::precondition_failed("CMap::GetNextAssoc on an empty map");
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == nullptr)
    for (UINT n = pAssocRet->nHashValue + 1; n < m_nHashTableSize && pAssocNext == nullptr; ++n)
      pAssocNext = m_pHashTable[n];
  rNextPosition = reinterpret_cast<POSITION>(pAssocNext);
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(m_nCount));
    if (m_nCount == 0 || m_pHashTable == nullptr) return;
    for (UINT n = 0; n < m_nHashTableSize; ++n) {
      for (CAssoc* p = m_pHashTable[n]; p != nullptr; p = p->pNext) {
        SerializeElements<KEY>(ar, &p->key, 1);
        SerializeElements<VALUE>(ar, &p->value, 1);
      }
    }
  } else {
    DWORD nNewCount = ar.ReadCount();
    ar.CheckReadCount(nNewCount, qv::mfc::min_archived_size<KEY>() + qv::mfc::min_archived_size<VALUE>());
    while (nNewCount--) {
      KEY newKey{};
      VALUE newValue{};
      SerializeElements<KEY>(ar, &newKey, 1);
      SerializeElements<VALUE>(ar, &newValue, 1);
      SetAt(newKey, newValue);
    }
  }
}
