#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/winerror.h"

namespace qv {

namespace {

// Unicode of the bytes 0x80..0x9F; the five bytes without a character keep
// their C1 control value, as Windows maps them.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances
// i, or returns -1 (and advances by one byte) for an invalid sequence.
long decode_utf8(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return -1;
  }
  if (i + len > s.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += len;
  return static_cast<long>(cp);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-16 code point at s[i]; -1 for a lone surrogate.
long decode_utf16(std::u16string_view s, size_t& i) {
  char16_t c = s[i++];
  if (c < 0xD800 || c > 0xDFFF) return c;
  if (c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    char32_t cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{s[i]} - 0xDC00);
    ++i;
    return static_cast<long>(cp);
  }
  return -1;
}

void append_utf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

bool is_ansi(UINT cp) {
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_1252 || cp == CP_MACCP;
}

}  // namespace

char16_t cp1252_to_unicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

int unicode_to_cp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == c) return 0x80 + k;
  return -1;
}

std::string cp1252_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(ch)));
  return out;
}

namespace {

// Encodes the code points that decode(text, i) yields as cp1252 bytes.
template <class Text, class Decode>
std::string encode_cp1252(Text s, Decode decode, char replacement, bool* lossy) {
  std::string out;
  out.reserve(s.size());
  bool lost = false;
  for (size_t i = 0; i < s.size();) {
    long cp = decode(s, i);
    int b = cp < 0 ? -1 : unicode_to_cp1252(static_cast<char32_t>(cp));
    if (b < 0) {
      lost = true;
      out += replacement;
    } else {
      out += static_cast<char>(b);
    }
  }
  if (lossy) *lossy = lost;
  return out;
}

// Re-encodes the code points that decode(text, i) yields with append; an
// invalid sequence becomes U+FFFD or, when strict, stops with false.
template <class Out, class Text, class Decode, class Append>
bool transcode(Text s, Decode decode, Append append, Out& out, bool strict) {
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    long cp = decode(s, i);
    if (cp < 0) {
      if (strict) return false;
      cp = 0xFFFD;
    }
    append(out, static_cast<char32_t>(cp));
  }
  return true;
}

}  // namespace

std::string utf8_to_cp1252(std::string_view s, char replacement, bool* lossy) {
  return encode_cp1252(s, decode_utf8, replacement, lossy);
}

std::u16string cp1252_to_utf16(std::string_view s) {
  // One unit per byte: written in place, no growth check per character.
  std::u16string out(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = cp1252_to_unicode(static_cast<unsigned char>(s[i]));
  return out;
}

std::string utf16_to_cp1252(std::u16string_view s, char replacement, bool* lossy) {
  // Each unit gives at most one byte; the characters cp1252 shares with
  // Latin-1 (nearly all of a French text) are copied as they are.
  std::string out(s.size(), '\0');
  char* const o = out.data();
  size_t n = 0;
  bool lost = false;
  for (size_t i = 0; i < s.size();) {
    // Runs of ASCII, most of a markup text, eight units at a time.
    while (i + 8 <= s.size()) {
      uint64_t a = 0, b = 0;
      std::memcpy(&a, s.data() + i, sizeof a);
      std::memcpy(&b, s.data() + i + 4, sizeof b);
      if ((a | b) & 0xFF80FF80FF80FF80ull) break;
      for (size_t k = 0; k < 8; ++k) o[n + k] = static_cast<char>(s[i + k]);
      n += 8;
      i += 8;
    }
    if (i >= s.size()) break;
    const char16_t c = s[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      o[n++] = static_cast<char>(c);
      ++i;
      continue;
    }
    const long cp = decode_utf16(s, i);
    const int b = cp < 0 ? -1 : unicode_to_cp1252(static_cast<char32_t>(cp));
    if (b < 0) lost = true;
    o[n++] = b < 0 ? replacement : static_cast<char>(b);
  }
  out.resize(n);
  if (lossy) *lossy = lost;
  return out;
}

std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  transcode(s, decode_utf16, append_utf8, out, false);
  return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // Runs of ASCII, most of a markup text, go as they are.
    size_t j = i;
    while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
    if (j > i) {
      const size_t at = out.size();
      out.resize(at + (j - i));
      std::copy(s.begin() + static_cast<ptrdiff_t>(i), s.begin() + static_cast<ptrdiff_t>(j), out.begin() + static_cast<ptrdiff_t>(at));
      i = j;
    }
    if (i == s.size()) break;
    long cp = decode_utf8(s, i);
    append_utf16(out, cp < 0 ? 0xFFFD : static_cast<char32_t>(cp));
  }
  return out;
}

unsigned char cp1252_upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char cp1252_lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

int cp1252_icompare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = cp1252_upper(static_cast<unsigned char>(a[i]));
    int cb = cp1252_upper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace qv

UINT GetACP() { return 1252; }
UINT GetOEMCP() { return 850; }
BOOL IsValidCodePage(UINT CodePage) {
  return CodePage == CP_1252 || CodePage == CP_UTF8 || CodePage == 850 ? TRUE : FALSE;
}

namespace {

// Writes `converted` to a caller buffer of `capacity` units with the
// Windows rules: capacity 0 asks for the size.
template <class Ch, class Str>
int deliver(const Str& converted, Ch* buffer, int capacity) {
  if (converted.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  int needed = static_cast<int>(converted.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int k = 0; k < needed; ++k) buffer[k] = static_cast<Ch>(converted[k]);
  return needed;
}

// Sets the last error and returns the functions' failure value.
int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr))
    return fail(ERROR_INVALID_PARAMETER);
  bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !qv::is_ansi(CodePage)) return fail(ERROR_INVALID_PARAMETER);
  DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS
                       : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  if (dwFlags & ~allowed) return fail(ERROR_INVALID_FLAGS);
  size_t len = cbMultiByte == -1 ? std::char_traits<char>::length(lpMultiByteStr) + 1
                                 : static_cast<size_t>(cbMultiByte);
  std::string_view src(lpMultiByteStr, len);
  std::u16string out;
  if (utf8) {
    if (!qv::transcode(src, qv::decode_utf8, qv::append_utf16, out, (dwFlags & MB_ERR_INVALID_CHARS) != 0))
      return fail(ERROR_NO_UNICODE_TRANSLATION);
  } else {
    out = qv::cp1252_to_utf16(src);
  }
  return deliver(out, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr))
    return fail(ERROR_INVALID_PARAMETER);
  bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !qv::is_ansi(CodePage)) return fail(ERROR_INVALID_PARAMETER);
  if (utf8 && (lpDefaultChar || lpUsedDefaultChar)) return fail(ERROR_INVALID_PARAMETER);
  DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS
                       : (WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                          WC_NO_BEST_FIT_CHARS);
  if (dwFlags & ~allowed) return fail(ERROR_INVALID_FLAGS);
  size_t len = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[len]) ++len;
    ++len;
  } else {
    len = static_cast<size_t>(cchWideChar);
  }
  std::u16string_view src(lpWideCharStr, len);
  std::string out;
  if (utf8) {
    if (!qv::transcode(src, qv::decode_utf16, qv::append_utf8, out, (dwFlags & WC_ERR_INVALID_CHARS) != 0))
      return fail(ERROR_NO_UNICODE_TRANSLATION);
  } else {
    char def = lpDefaultChar ? lpDefaultChar[0] : '?';
    bool lossy = false;
    out = qv::utf16_to_cp1252(src, def, &lossy);
    if (lpUsedDefaultChar) *lpUsedDefaultChar = lossy ? TRUE : FALSE;
  }
  return deliver(out, lpMultiByteStr, cbMultiByte);
}
