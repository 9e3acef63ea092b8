#include "base/crt.h"
#include "base/qvrand.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/codepage.h"

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  int64_t q = product / nDenominator;
  int64_t r = product % nDenominator;
  int64_t twice = (r < 0 ? -r : r) * 2;
  int64_t d = nDenominator < 0 ? -static_cast<int64_t>(nDenominator) : nDenominator;
  if (twice >= d) q += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

namespace {

int fold(char c) { return qv::cp1252_lower(static_cast<unsigned char>(c)); }

}  // namespace

int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = fold(*a), cb = fold(*b);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int _strnicmp(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    int ca = fold(a[i]), cb = fold(b[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  for (;; ++a, ++b)
    if (*a != *b || *a == 0) return static_cast<int>(*a) - static_cast<int>(*b);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return _stricmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

namespace {

// Collation weights of one cp1252 byte.
struct Weight {
  uint16_t primary;
  uint16_t primary2;   // second letter of a ligature, else 0
  uint8_t secondary;   // accent class
  uint8_t tertiary;    // 1 for capitals
};

enum Accent : uint8_t { kNone, kAcute, kGrave, kCircumflex, kDiaeresis, kOther, kLigature };

constexpr uint16_t kAsciiOther = 0x100;
constexpr uint16_t kHighOther = 0x200;
constexpr uint16_t kDigit = 0x300;
constexpr uint16_t kLetter = 0x400;

constexpr uint16_t letter(char l) { return static_cast<uint16_t>(kLetter + (l - 'A')); }

struct Table {
  Weight w[256];
  constexpr Table() : w() {
    for (int c = 0; c < 256; ++c) w[c] = {static_cast<uint16_t>((c < 0x80 ? kAsciiOther : kHighOther) + c), 0, 0, 0};
    for (int c = '0'; c <= '9'; ++c) w[c] = {static_cast<uint16_t>(kDigit + c - '0'), 0, 0, 0};
    for (int c = 'A'; c <= 'Z'; ++c) {
      w[c] = {letter(static_cast<char>(c)), 0, kNone, 1};
      w[c + 0x20] = {letter(static_cast<char>(c)), 0, kNone, 0};
    }
    // Accented capitals 0xC0..0xDE; their small letters are 0x20 higher.
    struct Acc {
      int code;
      char base;
      uint8_t accent;
    };
    const Acc accented[] = {
        {0xC0, 'A', kGrave}, {0xC1, 'A', kAcute}, {0xC2, 'A', kCircumflex}, {0xC3, 'A', kOther},
        {0xC4, 'A', kDiaeresis}, {0xC5, 'A', kOther}, {0xC7, 'C', kOther}, {0xC8, 'E', kGrave},
        {0xC9, 'E', kAcute}, {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis}, {0xCC, 'I', kGrave},
        {0xCD, 'I', kAcute}, {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis}, {0xD0, 'D', kOther},
        {0xD1, 'N', kOther}, {0xD2, 'O', kGrave}, {0xD3, 'O', kAcute}, {0xD4, 'O', kCircumflex},
        {0xD5, 'O', kOther}, {0xD6, 'O', kDiaeresis}, {0xD8, 'O', kOther}, {0xD9, 'U', kGrave},
        {0xDA, 'U', kAcute}, {0xDB, 'U', kCircumflex}, {0xDC, 'U', kDiaeresis}, {0xDD, 'Y', kAcute}};
    for (const Acc& a : accented) {
      w[a.code] = {letter(a.base), 0, a.accent, 1};
      w[a.code + 0x20] = {letter(a.base), 0, a.accent, 0};
    }
    w[0xC6] = {letter('A'), letter('E'), kLigature, 1};  // Æ
    w[0xE6] = {letter('A'), letter('E'), kLigature, 0};  // æ
    w[0xDE] = {letter('T'), letter('H'), kLigature, 1};  // Þ
    w[0xFE] = {letter('T'), letter('H'), kLigature, 0};  // þ
    w[0xDF] = {letter('S'), letter('S'), kLigature, 0};  // ß
    w[0x8C] = {letter('O'), letter('E'), kLigature, 1};  // Œ
    w[0x9C] = {letter('O'), letter('E'), kLigature, 0};  // œ
    w[0x8A] = {letter('S'), 0, kOther, 1};               // Š
    w[0x9A] = {letter('S'), 0, kOther, 0};               // š
    w[0x8E] = {letter('Z'), 0, kOther, 1};               // Ž
    w[0x9E] = {letter('Z'), 0, kOther, 0};               // ž
    w[0x9F] = {letter('Y'), 0, kDiaeresis, 1};           // Ÿ
    w[0xFF] = {letter('Y'), 0, kDiaeresis, 0};           // ÿ
  }
};

constexpr Table kTable;

// Walks the collation elements of a string (a ligature gives two).
class Elements {
 public:
  explicit Elements(const char* s) : m_s(reinterpret_cast<const unsigned char*>(s)) {}
  // False at the end; else fills the element's weights.
  bool next(uint16_t& primary, uint8_t& secondary, uint8_t& tertiary) {
    if (m_pending) {
      primary = m_pending;
      secondary = m_pending_secondary;
      tertiary = m_pending_tertiary;
      m_pending = 0;
      return true;
    }
    if (!*m_s) return false;
    const Weight& w = kTable.w[*m_s++];
    primary = w.primary;
    secondary = w.secondary;
    tertiary = w.tertiary;
    if (w.primary2) {
      m_pending = w.primary2;
      m_pending_secondary = w.secondary;
      m_pending_tertiary = w.tertiary;
    }
    return true;
  }

 private:
  const unsigned char* m_s;
  uint16_t m_pending = 0;
  uint8_t m_pending_secondary = 0;
  uint8_t m_pending_tertiary = 0;
};

int compare_level(const char* a, const char* b, int level) {
  Elements ea(a), eb(b);
  for (;;) {
    uint16_t pa, pb;
    uint8_t sa, sb, ta, tb;
    bool ha = ea.next(pa, sa, ta);
    bool hb = eb.next(pb, sb, tb);
    if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
    int va = level == 0 ? pa : level == 1 ? sa : ta;
    int vb = level == 0 ? pb : level == 1 ? sb : tb;
    if (va != vb) return va < vb ? -1 : 1;
  }
}

int collate(const char* a, const char* b, bool ignore_case) {
  // Equal bytes give equal elements at every level (an expansion ends with
  // its byte), so the common beginning is passed over once.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == *b) return 0;
  int levels = ignore_case ? 2 : 3;
  for (int level = 0; level < levels; ++level)
    if (int r = compare_level(a, b, level)) return r;
  return 0;
}

char* format_unsigned(uint64_t value, bool negative, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char digits[72];
  int n = 0;
  do {
    int d = static_cast<int>(value % static_cast<unsigned>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    value /= static_cast<unsigned>(radix);
  } while (value);
  char* p = buffer;
  if (negative) *p++ = '-';
  while (n) *p++ = digits[--n];
  *p = 0;
  return buffer;
}

// Windows longs are 32 bits: negative numbers print with a sign in base 10
// only, and as their 32-bit two's complement in other bases.
char* format_signed32(int32_t value, char* buffer, int radix) {
  if (radix == 10 && value < 0)
    return format_unsigned(static_cast<uint64_t>(-static_cast<int64_t>(value)), true, buffer, radix);
  return format_unsigned(static_cast<uint32_t>(value), false, buffer, radix);
}

}  // namespace

int _stricoll(const char* a, const char* b) { return collate(a, b, true); }
int _strcoll(const char* a, const char* b) { return collate(a, b, false); }

char* _itoa(int value, char* buffer, int radix) { return format_signed32(value, buffer, radix); }
char* _ltoa(long value, char* buffer, int radix) {
  return format_signed32(static_cast<int32_t>(value), buffer, radix);
}
char* _ultoa(unsigned long value, char* buffer, int radix) {
  return format_unsigned(static_cast<uint32_t>(value), false, buffer, radix);
}

char* _strupr(char* s) {
  for (char* p = s; *p; ++p) *p = static_cast<char>(qv::cp1252_upper(static_cast<unsigned char>(*p)));
  return s;
}

char* _strlwr(char* s) {
  for (char* p = s; *p; ++p) *p = static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(*p)));
  return s;
}

namespace {

thread_local uint32_t t_randState = 1;

}  // namespace

void QVSrand(unsigned int seed) { t_randState = seed; }

int QVRand() {
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<int>((t_randState >> 16) & QV_RAND_MAX);
}
