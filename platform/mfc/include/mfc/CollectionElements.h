#pragma once
// The element helpers of the template collections, which a caller may
// specialise for its own types as in MFC: SerializeElements (how elements
// go to an archive), CompareElements (equality for Find and map keys) and
// HashKey (the bucket of a map key).

#include <cstring>
#include <type_traits>

#include "mfc/CArchive.h"

// Trivially copyable values go bit for bit (MFC's default); pointers to
// CObject-derived classes go as objects; CString as archive strings. Other
// types must specialise SerializeElements: the default throws
// CNotSupportedException for them rather than write memory addresses.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, int nCount) {
  if (nCount <= 0) return;
  if constexpr (std::is_pointer_v<TYPE>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
    if constexpr (std::is_base_of_v<CObject, Pointee>) {
      for (int i = 0; i < nCount; ++i) {
        if (ar.IsStoring()) {
          ar.WriteObject(pElements[i]);
        } else {
          // The nearest class the pointee declares is checked by the
          // archive, which frees an object of another class it created.
          const CRuntimeClass* pClass = Pointee::GetThisClass();
          CObject* pOb = ar.ReadObject(pClass->m_wSchema == 0xFFFF ? nullptr : pClass);
          TYPE p = dynamic_cast<TYPE>(pOb);
          if (pOb != nullptr && p == nullptr) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
          pElements[i] = p;
        }
      }
    } else {
      AfxThrowNotSupportedException();
    }
  } else if constexpr (std::is_trivially_copyable_v<TYPE>) {
    UINT nBytes = static_cast<UINT>(nCount) * static_cast<UINT>(sizeof(TYPE));
    if (ar.IsStoring()) {
      ar.Write(static_cast<const void*>(pElements), nBytes);
    } else if (ar.Read(static_cast<void*>(pElements), nBytes) != nBytes) {
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
  } else {
    AfxThrowNotSupportedException();
  }
}

template <>
inline void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    if (ar.IsStoring())
      ar << pElements[i];
    else
      ar >> pElements[i];
  }
}

// ARG_TYPE may be a reference type (const CString&): the second pointer is
// to the referred type.
template <class TYPE, class ARG_TYPE>
BOOL AFXAPI CompareElements(const TYPE* pElement1, const std::remove_reference_t<ARG_TYPE>* pElement2) {
  return *pElement1 == *pElement2;
}

// MFC's hash of integer and pointer keys: the value shifted right by 4.
template <class ARG_KEY>
UINT AFXAPI HashKey(ARG_KEY key) {
  using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
  if constexpr (std::is_pointer_v<K>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else {
    static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "HashKey needs a specialisation for this key type");
    return static_cast<UINT>(static_cast<DWORD>(key)) >> 4;
  }
}

// Strings: nHash * 33 + character, characters taken as signed bytes as
// MFC's ANSI build does, so that iteration orders match.
template <>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key) {
  UINT nHash = 0;
  if (key)
    while (*key) nHash = (nHash << 5) + nHash + static_cast<UINT>(static_cast<int>(static_cast<signed char>(*key++)));
  return nHash;
}
template <>
inline UINT AFXAPI HashKey<const CString&>(const CString& key) {
  return HashKey<LPCSTR>(static_cast<LPCSTR>(key));
}
template <>
inline UINT AFXAPI HashKey<CString>(CString key) {
  return HashKey<LPCSTR>(static_cast<LPCSTR>(key));
}

namespace qv::mfc {

// The fewest bytes one element takes in an archive, to bound counts read
// from damaged data before anything is allocated for them.
template <class TYPE>
constexpr UINT min_archived_size() {
  if constexpr (std::is_pointer_v<TYPE>)
    return 2;  // an object tag
  else if constexpr (std::is_trivially_copyable_v<TYPE>)
    return sizeof(TYPE) ? static_cast<UINT>(sizeof(TYPE)) : 1;
  else
    return 1;
}

}  // namespace qv::mfc
