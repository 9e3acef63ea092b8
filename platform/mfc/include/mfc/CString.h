#pragma once
// CString: a narrow (cp1252) string with MFC 4.2 semantics. The text is
// shared between copies by reference count and copied on the first write;
// an empty string shares one static empty buffer and allocates nothing.
// sizeof(CString) is the size of one pointer, which points at the characters.

#include <cstdarg>

#include "base/bstr.h"
// LoadString reads the class library's resource module, named there.
#include "mfc/AfxResourceHandle.h"
#include "mfc/afxdefs.h"

#if defined(__GNUC__)
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QV_PRINTF_FORMAT(fmt, args)
#endif

struct CStringData {
  long nRefs;  // below 0: the shared empty string, or a locked buffer
  int nDataLength;
  int nAllocLength;
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

class CString {
 public:
  CString();
  CString(const CString& stringSrc);
  CString(CString&& stringSrc) noexcept;
  CString(char ch, int nRepeat = 1);
  // A value below 0x10000 is a string resource identifier (MAKEINTRESOURCE).
  CString(LPCSTR lpsz);
  CString(LPCSTR lpch, int nLength);
  CString(const unsigned char* psz);
  // Wide text (also a BSTR), converted to cp1252; unmappable characters
  // become '?'.
  CString(LPCWSTR lpsz);
  CString(LPCWSTR lpch, int nLength);
  ~CString();

  int GetLength() const { return GetData()->nDataLength; }
  BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
  void Empty();

  char GetAt(int nIndex) const;
  char operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, char ch);
  operator LPCSTR() const { return m_pchData; }

  const CString& operator=(const CString& stringSrc);
  CString& operator=(CString&& stringSrc) noexcept;
  const CString& operator=(char ch);
  const CString& operator=(LPCSTR lpsz);
  const CString& operator=(const unsigned char* psz);
  const CString& operator=(LPCWSTR lpsz);

  const CString& operator+=(const CString& string);
  const CString& operator+=(char ch);
  const CString& operator+=(LPCSTR lpsz);

  friend CString operator+(const CString& string1, const CString& string2);
  friend CString operator+(const CString& string, char ch);
  friend CString operator+(char ch, const CString& string);
  friend CString operator+(const CString& string, LPCSTR lpsz);
  friend CString operator+(LPCSTR lpsz, const CString& string);

  // strcmp order (unsigned bytes); a null pointer counts as "".
  int Compare(LPCSTR lpsz) const;
  // cp1252 letters of either case compare equal (_stricmp).
  int CompareNoCase(LPCSTR lpsz) const;
  // The French collation of _strcoll / _stricoll.
  int Collate(LPCSTR lpsz) const;
  int CollateNoCase(LPCSTR lpsz) const;

  // Out-of-range arguments are clamped: negative starts and counts count as
  // 0, counts past the end stop at the end.
  CString Mid(int nFirst, int nCount) const;
  CString Mid(int nFirst) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR lpszCharSet) const;
  CString SpanExcluding(LPCSTR lpszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  // Both return the number of replacements.
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
  int Remove(char chRemove);
  // Both return the new length; the index is clamped to the string.
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR pstr);
  int Delete(int nIndex, int nCount = 1);

  void TrimRight();
  void TrimRight(char chTarget);
  void TrimRight(LPCSTR lpszTargets);
  void TrimLeft();
  void TrimLeft(char chTarget);
  void TrimLeft(LPCSTR lpszTargets);

  // -1 when absent. A start past the end finds nothing.
  int Find(char ch) const;
  int Find(char ch, int nStart) const;
  int Find(LPCSTR lpszSub) const;
  int Find(LPCSTR lpszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR lpszCharSet) const;

  void Format(LPCSTR lpszFormat, ...) QV_PRINTF_FORMAT(2, 3);
  void Format(UINT nFormatID, ...);
  void FormatV(LPCSTR lpszFormat, va_list argList) QV_PRINTF_FORMAT(2, 0);
  // FormatMessage inserts: %1 .. %99, optionally with a printf format
  // between exclamation marks (%2!d!); %% %n %r %t %0 %. %! and "% " as
  // Windows' FormatMessage. A malformed insert throws CMemoryException, as
  // MFC does when FormatMessage fails.
  //
  // The members carry the A names of the Windows functions, since those
  // are macros where the Windows headers are included; the plain names
  // forward to them where the macros are not defined.
  void FormatMessageA(LPCSTR lpszFormat, ...);
  void FormatMessageA(UINT nFormatID, ...);
  void FormatMessageV(LPCSTR lpszFormat, va_list argList);
#ifndef FormatMessage
  void FormatMessage(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    FormatMessageV(lpszFormat, args);
    va_end(args);
  }
  void FormatMessage(UINT nFormatID, ...) {
    va_list args;
    va_start(args, nFormatID);
    CString strFormat;
    strFormat.LoadStringA(nFormatID);
    FormatMessageV(strFormat, args);
    va_end(args);
  }
#endif

  // Through the string loader (qv::mfc::set_string_loader; AfxSetResourceHandle
  // installs the one of the resource module); FALSE and an empty string when
  // there is none or the string is missing.
  BOOL LoadStringA(UINT nID);
#ifndef LoadString
  BOOL LoadString(UINT nID) { return LoadStringA(nID); }
#endif

  BSTR AllocSysString() const;
  BSTR SetSysString(BSTR* pbstr) const;

  LPSTR GetBuffer(int nMinBufLength);
  // nNewLength -1: up to the first NUL. A length past the buffer is cut.
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);
  void FreeExtra();
  LPSTR LockBuffer();
  void UnlockBuffer();

  // Internal: the header in front of the characters.
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }

 protected:
  LPSTR m_pchData;

  void Init();
  void AllocBuffer(int nLen);
  void AssignCopy(int nSrcLen, LPCSTR lpszSrcData);
  void ConcatInPlace(int nSrcLen, LPCSTR lpszSrcData);
  void CopyBeforeWrite();
  void Release();
  void SetToWide(LPCWSTR lpsz, int nLength);
  static CString Concat(LPCSTR a, int na, LPCSTR b, int nb);
  static void Release(CStringData* pData);
};

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCSTR s2);
bool operator==(LPCSTR s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, LPCSTR s2);
bool operator!=(LPCSTR s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, LPCSTR s2);
bool operator<(LPCSTR s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, LPCSTR s2);
bool operator>(LPCSTR s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, LPCSTR s2);
bool operator<=(LPCSTR s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, LPCSTR s2);
bool operator>=(LPCSTR s1, const CString& s2);

namespace qv::mfc {

// The loader of string resources; it returns false when the string does not
// exist (or is empty, as LoadString reports).
using StringLoader = bool (*)(UINT nID, CString& rString);
// Returns the previous loader.
StringLoader set_string_loader(StringLoader loader);

// The text of FormatMessage for a format and its arguments; the types of the
// arguments are those their inserts name. Throws CMemoryException on a
// malformed insert.
CString format_message(LPCSTR lpszFormat, va_list args);

}  // namespace qv::mfc
