// CString storage, assignment, concatenation, comparison and editing.

#include "mfc/CString.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/codepage.h"
#include "base/crt.h"
#include "mfc/CException.h"

namespace {

// The shared empty string: never freed, never written but for its NUL.
struct NilString {
  CStringData header{-1, 0, 0};
  char text[4] = {0, 0, 0, 0};
};
NilString g_nil;

inline CStringData* nil_data() { return &g_nil.header; }
inline LPSTR nil_chars() { return g_nil.text; }

inline int safe_len(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }

inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

qv::mfc::StringLoader g_loader = nullptr;

}  // namespace

static_assert(sizeof(CString) == sizeof(char*), "CString is one pointer");
static_assert(offsetof(NilString, text) == sizeof(CStringData), "the empty text follows its header");

// ---------------------------------------------------------------------------
// Storage

void CString::Init() { m_pchData = nil_chars(); }

void CString::AllocBuffer(int nLen) {
  if (nLen <= 0) {
    Init();
    return;
  }
  if (nLen > INT_MAX - 64) AfxThrowMemoryException();
  auto* pData = static_cast<CStringData*>(std::malloc(sizeof(CStringData) + static_cast<size_t>(nLen) + 1));
  if (!pData) AfxThrowMemoryException();
  pData->nRefs = 1;
  pData->nDataLength = nLen;
  pData->nAllocLength = nLen;
  pData->data()[nLen] = '\0';
  m_pchData = pData->data();
}

void CString::Release(CStringData* pData) {
  if (pData == nil_data()) return;
  if (pData->nRefs < 0 || __atomic_sub_fetch(&pData->nRefs, 1, __ATOMIC_ACQ_REL) <= 0) std::free(pData);
}

void CString::Release() {
  Release(GetData());
  Init();
}

void CString::CopyBeforeWrite() {
  CStringData* pData = GetData();
  if (pData->nRefs > 1) {
    AllocBuffer(pData->nDataLength);
    std::memcpy(m_pchData, pData->data(), static_cast<size_t>(pData->nDataLength) + 1);
    Release(pData);
  }
}

void CString::AssignCopy(int nSrcLen, LPCSTR lpszSrcData) {
  CStringData* pData = GetData();
  if (nSrcLen == 0) {
    if (pData == nil_data()) return;
    if (pData->nRefs > 1) {
      Release();
      return;
    }
    pData->nDataLength = 0;
    m_pchData[0] = '\0';
    return;
  }
  if (pData->nRefs > 1 || nSrcLen > pData->nAllocLength || pData == nil_data()) {
    // The source may lie inside the old buffer: copy before releasing it.
    AllocBuffer(nSrcLen);
    std::memcpy(m_pchData, lpszSrcData, static_cast<size_t>(nSrcLen));
    Release(pData);
  } else {
    std::memmove(m_pchData, lpszSrcData, static_cast<size_t>(nSrcLen));
    pData->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = '\0';
  }
}

void CString::ConcatInPlace(int nSrcLen, LPCSTR lpszSrcData) {
  if (nSrcLen == 0) return;
  CStringData* pData = GetData();
  int nOldLen = pData->nDataLength;
  if (nSrcLen > INT_MAX - 64 - nOldLen) AfxThrowMemoryException();
  int nNewLen = nOldLen + nSrcLen;
  if (pData->nRefs > 1 || nNewLen > pData->nAllocLength || pData == nil_data()) {
    // Grow geometrically so that repeated appends stay linear.
    int nAlloc = nNewLen;
    if (pData->nRefs <= 1 && pData != nil_data() && nOldLen > 0) {
      long long grown = static_cast<long long>(nOldLen) + nOldLen / 2;
      if (grown > nAlloc && grown < INT_MAX - 64) nAlloc = static_cast<int>(grown);
    }
    AllocBuffer(nAlloc);
    std::memcpy(m_pchData, pData->data(), static_cast<size_t>(nOldLen));
    std::memcpy(m_pchData + nOldLen, lpszSrcData, static_cast<size_t>(nSrcLen));
    GetData()->nDataLength = nNewLen;
    m_pchData[nNewLen] = '\0';
    Release(pData);
  } else {
    std::memmove(m_pchData + nOldLen, lpszSrcData, static_cast<size_t>(nSrcLen));
    pData->nDataLength = nNewLen;
    m_pchData[nNewLen] = '\0';
  }
}

void CString::SetToWide(LPCWSTR lpsz, int nLength) {
  if (!lpsz || nLength <= 0) {
    Empty();
    return;
  }
  // Every UTF-16 unit gives at most one cp1252 byte.
  CString result;
  result.AllocBuffer(nLength);
  // Latin-1 units are their own cp1252 bytes (nearly every title and
  // reference): written in place, without the converter's own string.
  int n = 0;
  while (n < nLength && (lpsz[n] < 0x80 || (lpsz[n] >= 0xA0 && lpsz[n] <= 0xFF))) {
    result.m_pchData[n] = static_cast<char>(lpsz[n]);
    ++n;
  }
  if (n < nLength) {
    n = WideCharToMultiByte(CP_ACP, 0, lpsz, nLength, result.m_pchData, nLength, nullptr, nullptr);
    if (n <= 0) n = 0;
  }
  result.ReleaseBuffer(n);
  *this = std::move(result);
}

// ---------------------------------------------------------------------------
// Construction

CString::CString() { Init(); }

CString::CString(const CString& stringSrc) {
  CStringData* pSrc = stringSrc.GetData();
  if (pSrc->nRefs >= 0) {
    m_pchData = stringSrc.m_pchData;
    __atomic_add_fetch(&pSrc->nRefs, 1, __ATOMIC_RELAXED);
  } else {
    Init();
    AssignCopy(pSrc->nDataLength, stringSrc.m_pchData);
  }
}

CString::CString(CString&& stringSrc) noexcept {
  if (stringSrc.GetData()->nRefs >= 0 || stringSrc.GetData() == nil_data()) {
    m_pchData = stringSrc.m_pchData;
    stringSrc.Init();
  } else {
    // A locked buffer stays with its owner.
    Init();
    AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
  }
}

CString::CString(char ch, int nRepeat) {
  Init();
  if (nRepeat >= 1) {
    AllocBuffer(nRepeat);
    std::memset(m_pchData, static_cast<unsigned char>(ch), static_cast<size_t>(nRepeat));
  }
}

CString::CString(LPCSTR lpsz) {
  Init();
  if (lpsz != nullptr && reinterpret_cast<uintptr_t>(lpsz) < 0x10000) {
    LoadStringA(static_cast<UINT>(reinterpret_cast<uintptr_t>(lpsz)));
    return;
  }
  int nLen = safe_len(lpsz);
  if (nLen != 0) {
    AllocBuffer(nLen);
    std::memcpy(m_pchData, lpsz, static_cast<size_t>(nLen));
  }
}

CString::CString(LPCSTR lpch, int nLength) {
  Init();
  if (lpch && nLength > 0) {
    AllocBuffer(nLength);
    std::memcpy(m_pchData, lpch, static_cast<size_t>(nLength));
  }
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::CString(LPCWSTR lpsz) {
  Init();
  if (lpsz) {
    int n = 0;
    while (lpsz[n]) ++n;
    SetToWide(lpsz, n);
  }
}

CString::CString(LPCWSTR lpch, int nLength) {
  Init();
  SetToWide(lpch, nLength);
}

CString::~CString() { Release(GetData()); }

void CString::Empty() {
  CStringData* pData = GetData();
  if (pData == nil_data()) return;
  if (pData->nRefs >= 0) {
    Release();
  } else {
    AssignCopy(0, "");  // a locked buffer is kept
  }
}

// ---------------------------------------------------------------------------
// Element access and assignment

char CString::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex > GetLength()) qv::mfc::precondition_failed("CString::GetAt index");
  return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex < 0 || nIndex >= GetLength()) qv::mfc::precondition_failed("CString::SetAt index");
  CopyBeforeWrite();
  m_pchData[nIndex] = ch;
}

const CString& CString::operator=(const CString& stringSrc) {
  if (m_pchData != stringSrc.m_pchData) {
    CStringData* pMine = GetData();
    CStringData* pSrc = stringSrc.GetData();
    if ((pMine->nRefs < 0 && pMine != nil_data()) || pSrc->nRefs < 0) {
      AssignCopy(pSrc->nDataLength, stringSrc.m_pchData);
    } else {
      __atomic_add_fetch(&pSrc->nRefs, 1, __ATOMIC_RELAXED);
      Release(pMine);
      m_pchData = stringSrc.m_pchData;
    }
  }
  return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept {
  if (this != &stringSrc) {
    CStringData* pMine = GetData();
    CStringData* pSrc = stringSrc.GetData();
    if ((pMine->nRefs < 0 && pMine != nil_data()) || (pSrc->nRefs < 0 && pSrc != nil_data())) {
      *this = static_cast<const CString&>(stringSrc);
    } else {
      Release(pMine);
      m_pchData = stringSrc.m_pchData;
      stringSrc.Init();
    }
  }
  return *this;
}

const CString& CString::operator=(char ch) {
  AssignCopy(1, &ch);
  return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
  AssignCopy(safe_len(lpsz), lpsz);
  return *this;
}

const CString& CString::operator=(const unsigned char* psz) {
  return *this = reinterpret_cast<LPCSTR>(psz);
}

const CString& CString::operator=(LPCWSTR lpsz) {
  int n = 0;
  if (lpsz)
    while (lpsz[n]) ++n;
  SetToWide(lpsz, n);
  return *this;
}

// ---------------------------------------------------------------------------
// Concatenation

CString CString::Concat(LPCSTR a, int na, LPCSTR b, int nb) {
  CString s;
  if (na + static_cast<long long>(nb) > INT_MAX - 64) AfxThrowMemoryException();
  int n = na + nb;
  if (n != 0) {
    s.AllocBuffer(n);
    if (na) std::memcpy(s.m_pchData, a, static_cast<size_t>(na));
    if (nb) std::memcpy(s.m_pchData + na, b, static_cast<size_t>(nb));
  }
  return s;
}

const CString& CString::operator+=(const CString& string) {
  if (GetData() == nil_data()) return *this = string;
  ConcatInPlace(string.GetLength(), string.m_pchData);
  return *this;
}

const CString& CString::operator+=(char ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

const CString& CString::operator+=(LPCSTR lpsz) {
  ConcatInPlace(safe_len(lpsz), lpsz);
  return *this;
}

CString operator+(const CString& string1, const CString& string2) {
  // An empty side shares the other's text.
  if (string1.IsEmpty()) return string2;
  if (string2.IsEmpty()) return string1;
  return CString::Concat(string1.m_pchData, string1.GetLength(), string2.m_pchData, string2.GetLength());
}
CString operator+(const CString& string, char ch) {
  return CString::Concat(string.m_pchData, string.GetLength(), &ch, 1);
}
CString operator+(char ch, const CString& string) {
  return CString::Concat(&ch, 1, string.m_pchData, string.GetLength());
}
CString operator+(const CString& string, LPCSTR lpsz) {
  return CString::Concat(string.m_pchData, string.GetLength(), lpsz, safe_len(lpsz));
}
CString operator+(LPCSTR lpsz, const CString& string) {
  return CString::Concat(lpsz, safe_len(lpsz), string.m_pchData, string.GetLength());
}

// ---------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCSTR lpsz) const { return std::strcmp(m_pchData, lpsz ? lpsz : ""); }
int CString::CompareNoCase(LPCSTR lpsz) const { return _stricmp(m_pchData, lpsz ? lpsz : ""); }
int CString::Collate(LPCSTR lpsz) const { return _strcoll(m_pchData, lpsz ? lpsz : ""); }
int CString::CollateNoCase(LPCSTR lpsz) const { return _stricoll(m_pchData, lpsz ? lpsz : ""); }

bool operator==(const CString& s1, const CString& s2) {
  return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0;
}
bool operator==(const CString& s1, LPCSTR s2) { return s1.Compare(s2) == 0; }
bool operator==(LPCSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
bool operator!=(const CString& s1, const CString& s2) { return !(s1 == s2); }
bool operator!=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) != 0; }
bool operator!=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
bool operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
bool operator<(const CString& s1, LPCSTR s2) { return s1.Compare(s2) < 0; }
bool operator<(LPCSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
bool operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
bool operator>(const CString& s1, LPCSTR s2) { return s1.Compare(s2) > 0; }
bool operator>(LPCSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
bool operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
bool operator<=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) <= 0; }
bool operator<=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
bool operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
bool operator>=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) >= 0; }
bool operator>=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }

// ---------------------------------------------------------------------------
// Extraction

CString CString::Mid(int nFirst) const { return Mid(nFirst, INT_MAX); }

CString CString::Mid(int nFirst, int nCount) const {
  int nLen = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst > nLen) nFirst = nLen;
  if (nCount > nLen - nFirst) nCount = nLen - nFirst;
  if (nFirst == 0 && nCount == nLen) return *this;
  return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount >= GetLength()) return *this;
  return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const {
  int nLen = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount >= nLen) return *this;
  return CString(m_pchData + nLen - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
  return Left(static_cast<int>(std::strspn(m_pchData, lpszCharSet ? lpszCharSet : "")));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
  return Left(static_cast<int>(std::strcspn(m_pchData, lpszCharSet ? lpszCharSet : "")));
}

// ---------------------------------------------------------------------------
// Editing

void CString::MakeUpper() {
  CopyBeforeWrite();
  for (int i = 0, n = GetLength(); i < n; ++i)
    m_pchData[i] = static_cast<char>(qv::cp1252_upper(static_cast<unsigned char>(m_pchData[i])));
}

void CString::MakeLower() {
  CopyBeforeWrite();
  for (int i = 0, n = GetLength(); i < n; ++i)
    m_pchData[i] = static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(m_pchData[i])));
}

void CString::MakeReverse() {
  CopyBeforeWrite();
  std::reverse(m_pchData, m_pchData + GetLength());
}

int CString::Replace(char chOld, char chNew) {
  if (chOld == chNew) return 0;
  int nCount = 0;
  for (int i = 0, n = GetLength(); i < n; ++i) {
    if (m_pchData[i] == chOld) {
      if (nCount == 0) CopyBeforeWrite();
      m_pchData[i] = chNew;
      ++nCount;
    }
  }
  return nCount;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
  int nOldLen = safe_len(lpszOld);
  if (nOldLen == 0) return 0;
  int nNewLen = safe_len(lpszNew);
  int nLen = GetLength();
  // Count first, then build the result in one buffer.
  int nCount = 0;
  for (const char* p = m_pchData; (p = std::strstr(p, lpszOld)) != nullptr; p += nOldLen) ++nCount;
  if (nCount == 0) return 0;
  long long nResult = nLen + static_cast<long long>(nCount) * (nNewLen - nOldLen);
  if (nResult > INT_MAX - 64) AfxThrowMemoryException();
  CString result;
  result.AllocBuffer(static_cast<int>(nResult));
  char* out = result.m_pchData;
  const char* src = m_pchData;
  const char* end = m_pchData + nLen;
  for (const char* p; (p = std::strstr(src, lpszOld)) != nullptr; src = p + nOldLen) {
    std::memcpy(out, src, static_cast<size_t>(p - src));
    out += p - src;
    std::memcpy(out, lpszNew, static_cast<size_t>(nNewLen));
    out += nNewLen;
  }
  std::memcpy(out, src, static_cast<size_t>(end - src));
  result.ReleaseBuffer(static_cast<int>(nResult));
  *this = std::move(result);
  return nCount;
}

int CString::Remove(char chRemove) {
  int nLen = GetLength();
  const char* hit = static_cast<const char*>(std::memchr(m_pchData, chRemove, static_cast<size_t>(nLen)));
  if (!hit) return 0;
  int first = static_cast<int>(hit - m_pchData);
  CopyBeforeWrite();  // may move the text: continue by index
  int out = first;
  for (int i = first; i < nLen; ++i)
    if (m_pchData[i] != chRemove) m_pchData[out++] = m_pchData[i];
  m_pchData[out] = '\0';
  GetData()->nDataLength = out;
  return nLen - out;
}

int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch, 1)); }

int CString::Insert(int nIndex, LPCSTR pstr) {
  int nInsert = safe_len(pstr);
  int nLen = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nIndex > nLen) nIndex = nLen;
  if (nInsert > 0) {
    CString result = Concat(m_pchData, nIndex, pstr, nInsert);
    result.ConcatInPlace(nLen - nIndex, m_pchData + nIndex);
    *this = std::move(result);
  }
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int nLen = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nCount > 0 && nIndex < nLen) {
    if (nCount > nLen - nIndex) nCount = nLen - nIndex;
    CopyBeforeWrite();
    std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount,
                 static_cast<size_t>(nLen - nIndex - nCount) + 1);
    GetData()->nDataLength = nLen - nCount;
  }
  return GetLength();
}

namespace {

template <class Pred>
void trim_right(CString& s, Pred is_target) {
  int n = s.GetLength();
  LPCSTR p = s;
  int keep = n;
  while (keep > 0 && is_target(static_cast<unsigned char>(p[keep - 1]))) --keep;
  if (keep != n) s.GetBufferSetLength(keep);
}

template <class Pred>
void trim_left(CString& s, Pred is_target) {
  int n = s.GetLength();
  LPCSTR p = s;
  int skip = 0;
  while (skip < n && is_target(static_cast<unsigned char>(p[skip]))) ++skip;
  if (skip != 0) s.Delete(0, skip);
}

inline bool in_set(LPCSTR set, unsigned char c) { return c != 0 && set && std::strchr(set, c) != nullptr; }

}  // namespace

void CString::TrimRight() { trim_right(*this, is_space); }
void CString::TrimRight(char chTarget) {
  trim_right(*this, [=](unsigned char c) { return c == static_cast<unsigned char>(chTarget); });
}
void CString::TrimRight(LPCSTR lpszTargets) {
  trim_right(*this, [=](unsigned char c) { return in_set(lpszTargets, c); });
}
void CString::TrimLeft() { trim_left(*this, is_space); }
void CString::TrimLeft(char chTarget) {
  trim_left(*this, [=](unsigned char c) { return c == static_cast<unsigned char>(chTarget); });
}
void CString::TrimLeft(LPCSTR lpszTargets) {
  trim_left(*this, [=](unsigned char c) { return in_set(lpszTargets, c); });
}

// ---------------------------------------------------------------------------
// Searching (C string semantics: the text ends at its first NUL)

int CString::Find(char ch) const { return Find(ch, 0); }

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  if (nStart >= GetLength() && !(ch == '\0' && nStart == GetLength())) return -1;
  const char* p = std::strchr(m_pchData + nStart, ch);
  return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCSTR lpszSub, int nStart) const {
  if (nStart < 0) nStart = 0;
  if (nStart > GetLength()) return -1;
  const char* p = std::strstr(m_pchData + nStart, lpszSub ? lpszSub : "");
  return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
  const char* p = std::strrchr(m_pchData, ch);
  return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
  const char* p = std::strpbrk(m_pchData, lpszCharSet ? lpszCharSet : "");
  return p ? static_cast<int>(p - m_pchData) : -1;
}

// ---------------------------------------------------------------------------
// Buffers

LPSTR CString::GetBuffer(int nMinBufLength) {
  CStringData* pData = GetData();
  if (nMinBufLength < 0) nMinBufLength = 0;
  if (pData->nRefs > 1 || nMinBufLength > pData->nAllocLength) {
    int nOldLen = pData->nDataLength;
    if (nMinBufLength < nOldLen) nMinBufLength = nOldLen;
    AllocBuffer(nMinBufLength);
    std::memcpy(m_pchData, pData->data(), static_cast<size_t>(nOldLen) + 1);
    GetData()->nDataLength = nOldLen;
    Release(pData);
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  CopyBeforeWrite();
  CStringData* pData = GetData();
  if (pData == nil_data()) return;  // GetBuffer(0) of an empty string
  if (nNewLength < 0) nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(pData->nAllocLength)));
  if (nNewLength > pData->nAllocLength) nNewLength = pData->nAllocLength;
  pData->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  GetBuffer(nNewLength);
  if (GetData() != nil_data()) {
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
  }
  return m_pchData;
}

void CString::FreeExtra() {
  CStringData* pData = GetData();
  if (pData->nDataLength != pData->nAllocLength && pData != nil_data()) {
    AllocBuffer(pData->nDataLength);
    std::memcpy(m_pchData, pData->data(), static_cast<size_t>(pData->nDataLength));
    Release(pData);
  }
}

LPSTR CString::LockBuffer() {
  LPSTR lpsz = GetBuffer(0);
  if (GetData() != nil_data()) GetData()->nRefs = -1;
  return lpsz;
}

void CString::UnlockBuffer() {
  if (GetData() != nil_data()) GetData()->nRefs = 1;
}

// ---------------------------------------------------------------------------
// BSTR

BSTR CString::AllocSysString() const {
  std::u16string wide = qv::cp1252_to_utf16(std::string_view(m_pchData, static_cast<size_t>(GetLength())));
  BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!b) AfxThrowMemoryException();
  return b;
}

BSTR CString::SetSysString(BSTR* pbstr) const {
  std::u16string wide = qv::cp1252_to_utf16(std::string_view(m_pchData, static_cast<size_t>(GetLength())));
  if (!SysReAllocStringLen(pbstr, wide.data(), static_cast<UINT>(wide.size()))) AfxThrowMemoryException();
  return *pbstr;
}

// ---------------------------------------------------------------------------
// Resources

BOOL CString::LoadStringA(UINT nID) {
  CString loaded;
  if (g_loader == nullptr || !g_loader(nID, loaded) || loaded.IsEmpty()) {
    Empty();
    return FALSE;
  }
  *this = std::move(loaded);
  return TRUE;
}

qv::mfc::StringLoader qv::mfc::set_string_loader(StringLoader loader) {
  StringLoader previous = g_loader;
  g_loader = loader;
  return previous;
}
