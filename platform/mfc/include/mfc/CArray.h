#pragma once
// CArray<TYPE, ARG_TYPE>: a growable array of values with MFC's semantics:
// new elements are zero-filled then default-constructed, growth follows
// the grow-by value (or size / 8 between 4 and 1024 when it is 0), and
// indexes outside the array are a precondition violation.

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "mfc/CollectionElements.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
  static_assert(alignof(TYPE) <= alignof(std::max_align_t), "elements live in malloc'ed storage");

 public:
  CArray() = default;
  ~CArray() override {
    if (m_pData) SetSize(0, -1);
  }

  int GetSize() const { return m_nSize; }
  int GetUpperBound() const { return m_nSize - 1; }
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0, -1); }

  TYPE GetAt(int nIndex) const { return m_pData[Checked(nIndex)]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_pData[Checked(nIndex)]; }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, ARG_TYPE newElement);
  int Add(ARG_TYPE newElement) {
    // Appending within the reserve constructs the one element in place: the
    // per-line result arrays of a long layout grow by many thousands.
    if (m_nSize < m_nMaxSize) {
      ::new (static_cast<void*>(m_pData + m_nSize)) TYPE(newElement);
      return m_nSize++;
    }
    int nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  // Returns the index of the first appended element.
  int Append(const CArray& src);
  void Copy(const CArray& src);

  TYPE operator[](int nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](int nIndex) { return ElementAt(nIndex); }

  // Inserting past the end grows the array up to the insertion point.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CArray* pNewArray);

  void Serialize(CArchive& ar) override;

 protected:
  TYPE* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;

  int Checked(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nSize) qv::mfc::precondition_failed("array index out of range");
    return nIndex;
  }

 private:
  static void Construct(TYPE* p, int n) {
    std::memset(static_cast<void*>(p), 0, static_cast<size_t>(n) * sizeof(TYPE));
    if constexpr (!std::is_trivially_default_constructible_v<TYPE>)
      for (int i = 0; i < n; ++i) ::new (static_cast<void*>(p + i)) TYPE;
  }
  static void Destroy(TYPE* p, int n) {
    if constexpr (!std::is_trivially_destructible_v<TYPE>)
      for (int i = 0; i < n; ++i) p[i].~TYPE();
  }
  static TYPE* Allocate(int n) {
    if (n <= 0) return nullptr;
    if (static_cast<size_t>(n) > SIZE_MAX / sizeof(TYPE)) AfxThrowMemoryException();
    void* p = std::malloc(static_cast<size_t>(n) * sizeof(TYPE));
    if (!p) AfxThrowMemoryException();
    return static_cast<TYPE*>(p);
  }
  // Moves n elements to fresh storage and ends them in the old.
  static void Relocate(TYPE* dst, TYPE* src, int n) {
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
      if (n) std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), static_cast<size_t>(n) * sizeof(TYPE));
    } else {
      for (int i = 0; i < n; ++i) {
        ::new (static_cast<void*>(dst + i)) TYPE(std::move(src[i]));
        src[i].~TYPE();
      }
    }
  }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
  if (nNewSize < 0) qv::mfc::precondition_failed("CArray::SetSize with a negative size");
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;

  if (nNewSize == 0) {
    Destroy(m_pData, m_nSize);
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
  } else if (m_pData == nullptr) {
    m_pData = Allocate(nNewSize);
    Construct(m_pData, nNewSize);
    m_nSize = m_nMaxSize = nNewSize;
  } else if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize)
      Construct(m_pData + m_nSize, nNewSize - m_nSize);
    else if (nNewSize < m_nSize)
      Destroy(m_pData + nNewSize, m_nSize - nNewSize);
    m_nSize = nNewSize;
  } else {
    int nGrow = m_nGrowBy;
    if (nGrow == 0) {
      nGrow = m_nSize / 8;
      nGrow = nGrow < 4 ? 4 : (nGrow > 1024 ? 1024 : nGrow);
    }
    long long nWanted = static_cast<long long>(m_nMaxSize) + nGrow;
    int nNewMax = nNewSize > nWanted ? nNewSize : static_cast<int>(nWanted > INT_MAX ? INT_MAX : nWanted);
    TYPE* pNewData = Allocate(nNewMax);
    Relocate(pNewData, m_pData, m_nSize);
    Construct(pNewData + m_nSize, nNewSize - m_nSize);
    std::free(m_pData);
    m_pData = pNewData;
    m_nSize = nNewSize;
    m_nMaxSize = nNewMax;
  }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  TYPE* pNewData = Allocate(m_nSize);
  Relocate(pNewData, m_pData, m_nSize);
  std::free(m_pData);
  m_pData = pNewData;
  m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement) {
  if (nIndex < 0) qv::mfc::precondition_failed("CArray::SetAtGrow with a negative index");
  if (nIndex >= m_nSize) {
    if (nIndex == INT_MAX) AfxThrowMemoryException();
    // The element may live in this array: copy it before the array moves.
    TYPE value(newElement);
    SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(value);
  } else {
    m_pData[nIndex] = newElement;
  }
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  if (this == &src) qv::mfc::precondition_failed("CArray::Append of itself");
  int nOldSize = m_nSize;
  if (static_cast<long long>(m_nSize) + src.m_nSize > INT_MAX) AfxThrowMemoryException();
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount) {
  if (nIndex < 0 || nCount <= 0) {
    if (nIndex < 0 || nCount < 0) qv::mfc::precondition_failed("CArray::InsertAt arguments");
    return;
  }
  if (static_cast<long long>(nIndex > m_nSize ? nIndex : m_nSize) + nCount > INT_MAX) AfxThrowMemoryException();
  TYPE value(newElement);
  if (nIndex >= m_nSize) {
    SetSize(nIndex + nCount, -1);
  } else {
    int nOldSize = m_nSize;
    SetSize(m_nSize + nCount, -1);
    for (int i = nOldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
  }
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = value;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex)
    qv::mfc::precondition_failed("CArray::RemoveAt range");
  if (nCount == 0) return;
  for (int i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
  Destroy(m_pData + m_nSize - nCount, nCount);
  m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, CArray* pNewArray) {
  if (pNewArray == nullptr || pNewArray == this) qv::mfc::precondition_failed("CArray::InsertAt of an array");
  if (nStartIndex < 0) qv::mfc::precondition_failed("CArray::InsertAt with a negative index");
  if (pNewArray->GetSize() > 0) {
    InsertAt(nStartIndex, pNewArray->m_pData[0], pNewArray->GetSize());
    for (int i = 0; i < pNewArray->GetSize(); ++i) m_pData[nStartIndex + i] = pNewArray->m_pData[i];
  }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(m_nSize));
  } else {
    DWORD nOldSize = ar.ReadCount();
    if (nOldSize > static_cast<DWORD>(INT_MAX)) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    ar.CheckReadCount(nOldSize, qv::mfc::min_archived_size<TYPE>());
    SetSize(static_cast<int>(nOldSize), -1);
  }
  SerializeElements<TYPE>(ar, m_pData, m_nSize);
}
