#pragma once
// Code page conversions. The system's narrow code page (CP_ACP) is
// Windows-1252; wide strings are UTF-16.

#include <string>
#include <string_view>

#include "base/windef.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_1252 1252
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// 1252 for CP_ACP, CP_OEMCP, CP_THREAD_ACP and 1252; CP_UTF8 as given.
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT CodePage);

// Windows return-count semantics: cbMultiByte == -1 converts up to and
// including the NUL and counts it; cchWideChar == 0 returns the size needed;
// a buffer too small fails with ERROR_INSUFFICIENT_BUFFER; cbMultiByte == 0
// or a null source fails with ERROR_INVALID_PARAMETER. cp1252 bytes that
// have no character (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
// the same value. Invalid UTF-8 becomes U+FFFD, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
// Characters without a cp1252 byte become lpDefaultChar's first byte (or
// '?') and set *lpUsedDefaultChar; there is no best-fit mapping. For
// CP_UTF8, lpDefaultChar and lpUsedDefaultChar must be null; lone
// surrogates become U+FFFD (or fail under WC_ERR_INVALID_CHARS).
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

namespace qv {

// The Unicode character of one cp1252 byte.
char16_t cp1252_to_unicode(unsigned char c);
// The cp1252 byte of a Unicode character, or -1 when it has none.
int unicode_to_cp1252(char32_t c);

std::string cp1252_to_utf8(std::string_view s);
// Characters without a cp1252 byte (and invalid UTF-8) become `replacement`.
// *lossy (when given) tells whether that happened.
std::string utf8_to_cp1252(std::string_view s, char replacement = '?', bool* lossy = nullptr);
std::u16string cp1252_to_utf16(std::string_view s);
std::string utf16_to_cp1252(std::u16string_view s, char replacement = '?', bool* lossy = nullptr);
std::string utf16_to_utf8(std::u16string_view s);
std::u16string utf8_to_utf16(std::string_view s);

// cp1252 case mapping as Windows' CharUpper/CharLower do it (accented
// letters included: é <-> É, ÿ -> Ÿ, š <-> Š, œ <-> Œ, ž <-> Ž).
unsigned char cp1252_upper(unsigned char c);
unsigned char cp1252_lower(unsigned char c);
// Case-insensitive comparison of cp1252 strings by their upper-cased bytes.
int cp1252_icompare(std::string_view a, std::string_view b);
inline bool cp1252_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && cp1252_icompare(a, b) == 0;
}

}  // namespace qv
