#include "cfb_format.h"

#include "base/clock.h"

namespace qv::cfb {

namespace {

// Pairs where the upper-case letter is the even code and the lower-case one
// the odd code that follows it.
bool in_even_pairs(char16_t c) {
  return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) ||
         (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F) ||
         (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF);
}

// Pairs where the upper-case letter is the odd code.
bool in_odd_pairs(char16_t c) {
  return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) || (c >= 0x04C1 && c <= 0x04CE);
}

}  // namespace

char16_t upper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x0178;
  if (c == 0xB5) return 0x039C;
  if (c == 0x0131) return u'I';
  if (c == 0x017F) return u'S';
  if (in_even_pairs(c)) return (c & 1) ? static_cast<char16_t>(c - 1) : c;
  if (in_odd_pairs(c)) return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c == 0x04CF) return 0x04C0;
  // Greek.
  if ((c >= 0x03B1 && c <= 0x03C1) || (c >= 0x03C3 && c <= 0x03CB)) return static_cast<char16_t>(c - 0x20);
  if (c == 0x03C2) return 0x03A3;
  if (c == 0x03AC) return 0x0386;
  if (c >= 0x03AD && c <= 0x03AF) return static_cast<char16_t>(c - 0x25);
  if (c == 0x03CC) return 0x038C;
  if (c == 0x03CD || c == 0x03CE) return static_cast<char16_t>(c - 0x3F);
  // Cyrillic.
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  // Armenian.
  if (c >= 0x0561 && c <= 0x0586) return static_cast<char16_t>(c - 0x30);
  // Full-width Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

int compare_names(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool valid_new_name(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameChars) return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
  return true;
}

FILETIME now_filetime() {
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  auto ticks = static_cast<uint64_t>(qv::clock::wall_ms() * 10000 + int64_t{116444736000000000});
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace qv::cfb
