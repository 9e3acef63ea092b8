#pragma once
// Little-endian reading and writing of resource binary forms.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::resource::detail {

// A cursor over bytes that fails (and stays failed) on any read past the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : m_b(b) {}
  bool ok() const { return m_ok; }
  size_t pos() const { return m_pos; }
  size_t left() const { return m_ok ? m_b.size() - m_pos : 0; }
  uint8_t u8() {
    if (!need(1)) return 0;
    return m_b[m_pos++];
  }
  uint16_t u16() {
    if (!need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(m_b[m_pos] | (m_b[m_pos + 1] << 8));
    m_pos += 2;
    return v;
  }
  uint32_t u32() {
    uint32_t lo = u16();
    uint32_t hi = u16();
    return lo | (hi << 16);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  std::span<const uint8_t> bytes(size_t n) {
    if (!need(n)) return {};
    auto s = m_b.subspan(m_pos, n);
    m_pos += n;
    return s;
  }
  // Moves to the next multiple of `to` from the start (fails past the end
  // only when bytes are read afterwards).
  void align(size_t to) {
    size_t p = (m_pos + to - 1) / to * to;
    if (p > m_b.size()) {
      m_past_end = true;
      p = m_b.size();
    }
    m_pos = p;
  }
  bool at_end() const { return m_pos >= m_b.size(); }
  // A NUL-terminated UTF-16 string.
  bool utf16z(std::u16string& out) {
    out.clear();
    for (;;) {
      if (!need(2)) return false;
      char16_t c = static_cast<char16_t>(m_b[m_pos] | (m_b[m_pos + 1] << 8));
      m_pos += 2;
      if (!c) return true;
      out.push_back(c);
    }
  }

 private:
  bool need(size_t n) {
    if (!m_ok || m_past_end || m_b.size() - m_pos < n) {
      m_ok = false;
      return false;
    }
    return true;
  }
  std::span<const uint8_t> m_b;
  size_t m_pos = 0;
  bool m_ok = true;
  bool m_past_end = false;
};

class Writer {
 public:
  void u8(uint8_t v) { m_b.push_back(v); }
  void u16(uint16_t v) {
    m_b.push_back(static_cast<uint8_t>(v));
    m_b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void bytes(std::span<const uint8_t> s) { m_b.insert(m_b.end(), s.begin(), s.end()); }
  void utf16(std::u16string_view s) {
    for (char16_t c : s) u16(c);
  }
  void utf16z(std::u16string_view s) {
    utf16(s);
    u16(0);
  }
  void align(size_t to) {
    while (m_b.size() % to) m_b.push_back(0);
  }
  void put_u32_at(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t size() const { return m_b.size(); }
  std::vector<uint8_t>& data() { return m_b; }

 private:
  std::vector<uint8_t> m_b;
};

}  // namespace qv::resource::detail
