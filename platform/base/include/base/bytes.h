#pragma once
// Little-endian binary data: a bounds-checked cursor for reading outside
// data (resources, pictures, icons, archives) and a writer for the same
// forms. Every reader of binary data in the tree goes through these.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A cursor over bytes that fails (and stays failed) on any read past the
// end; a failed read gives 0 or an empty span.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> b) : m_b(b) {}
  ByteReader(const void* data, size_t size) : m_b(static_cast<const uint8_t*>(data), size) {}
  bool ok() const { return m_ok; }
  size_t pos() const { return m_pos; }
  size_t size() const { return m_b.size(); }
  size_t left() const { return m_ok ? m_b.size() - m_pos : 0; }
  bool at_end() const { return m_pos >= m_b.size(); }
  // Moves to an absolute position; past the end fails.
  bool seek(size_t pos) {
    if (!m_ok || pos > m_b.size()) {
      m_ok = false;
      return false;
    }
    m_pos = pos;
    m_past_end = false;
    return true;
  }
  bool skip(size_t n) { return need(n) ? (m_pos += n, true) : false; }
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
    if (!need(4)) return 0;
    uint32_t v = static_cast<uint32_t>(m_b[m_pos]) | (static_cast<uint32_t>(m_b[m_pos + 1]) << 8) |
                 (static_cast<uint32_t>(m_b[m_pos + 2]) << 16) | (static_cast<uint32_t>(m_b[m_pos + 3]) << 24);
    m_pos += 4;
    return v;
  }
  uint64_t u64() {
    if (!need(8)) return 0;
    uint64_t lo = u32();
    uint64_t hi = u32();
    return lo | (hi << 32);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // Whether n bytes at an absolute position lie inside the data.
  bool contains(uint64_t at, uint64_t n) const { return at <= m_b.size() && n <= m_b.size() - at; }
  // The values at an absolute position, whatever the cursor; beyond the end
  // 0, and the reader fails.
  uint16_t u16_at(size_t at) const { return static_cast<uint16_t>(le_at(at, 2)); }
  uint32_t u32_at(size_t at) const { return static_cast<uint32_t>(le_at(at, 4)); }
  uint64_t u64_at(size_t at) const { return le_at(at, 8); }
  int32_t i32_at(size_t at) const { return static_cast<int32_t>(u32_at(at)); }
  std::span<const uint8_t> data() const { return m_b; }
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
  uint64_t le_at(size_t at, size_t n) const {
    if (!contains(at, n)) {
      m_ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | m_b[at + i];
    return v;
  }
  std::span<const uint8_t> m_b;
  size_t m_pos = 0;
  mutable bool m_ok = true;
  bool m_past_end = false;
};

class ByteWriter {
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

}  // namespace qv
