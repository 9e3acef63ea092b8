#pragma once
// Numbers and colours read from tag attributes, shared by the tag readers.

#include <cstdlib>
#include <cstring>

namespace qv::textengine {

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline int HexPair(const char* p) {
  // Two hex digits (the usual case) are read here, anything else as strtol
  // reads it.
  const int hi = HexDigit(p[0]);
  if (hi >= 0) {
    const int lo = HexDigit(p[1]);
    if (lo >= 0) return hi * 16 + lo;
  }
  char buf[3] = {p[0], p[1], 0};
  return static_cast<int>(std::strtol(buf, nullptr, 16));
}

// Decimal value of the leading digits (atol), bounded to the given length.
inline long Atol(const char* p, int n) {
  char buf[32];
  if (n > 31) n = 31;
  if (n < 0) n = 0;
  // Plain digits (what the tags hold) are read here; anything else (signs,
  // spaces, long numbers) as atol reads it.
  if (n > 0 && n <= 9) {
    long v = 0;
    int i = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i++] - '0');
    if (i == n || (i > 0 && p[i] != '\0')) return v;
  }
  std::memcpy(buf, p, static_cast<size_t>(n));
  buf[n] = '\0';
  return std::atol(buf);
}

}  // namespace qv::textengine
