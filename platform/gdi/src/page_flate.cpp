#include "page_flate.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace qv::gdi {

namespace {

constexpr unsigned kMaxLength = 258;
constexpr size_t kWindow = 32768;

// Huffman codes go into the stream from their top bit: reversed here, as
// the stream is filled from the low bit.
uint32_t reverse(uint32_t code, int count) {
  uint32_t r = 0;
  for (int i = 0; i < count; ++i) r |= ((code >> i) & 1u) << (count - 1 - i);
  return r;
}

struct Code {
  uint32_t bits;
  int count;
};

// The fixed literal/length code of a symbol 0-287.
Code fixed_code(unsigned symbol) {
  if (symbol < 144) return {reverse(0x30 + symbol, 8), 8};
  if (symbol < 256) return {reverse(0x190 + symbol - 144, 9), 9};
  if (symbol < 280) return {reverse(symbol - 256, 7), 7};
  return {reverse(0xC0 + symbol - 280, 8), 8};
}

struct Tables {
  std::array<Code, 256> literal;
  std::array<Code, kMaxLength + 1> length;  // code and extra bits, by length 3-258
  Tables() {
    for (unsigned i = 0; i < 256; ++i) literal[i] = fixed_code(i);
    static const unsigned base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (unsigned len = 3; len <= kMaxLength; ++len) {
      int k = 28;
      while (base[k] > len) --k;
      const Code c = fixed_code(257 + static_cast<unsigned>(k));
      length[len] = {c.bits | (len - base[k]) << c.count, c.count + extra[k]};
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

PageFlate::PageFlate(std::vector<uint8_t>& out, int width)
    : m_out(out),
      m_width(width > 0 ? width : 0),
      m_row_bytes(size_t(m_width) * 3),
      m_rgb(m_row_bytes),
      m_row_reachable(m_row_bytes >= 3 && m_row_bytes <= kWindow) {
  // zlib header (deflate, 32K window, no dictionary), then one final block
  // of fixed codes.
  m_out.push_back(0x78);
  m_out.push_back(0x01);
  put(1, 1);
  put(1, 2);
  distance_code(3, m_pixel_dist_bits, m_pixel_dist_count);
  if (m_row_reachable) distance_code(static_cast<unsigned>(m_row_bytes), m_row_dist_bits, m_row_dist_count);
  m_previous.resize(size_t(m_width));
}

void PageFlate::distance_code(unsigned dist, uint32_t& bits, int& count) {
  static const unsigned base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int k = 29;
  while (base[k] > dist) --k;
  const int extra = k < 4 ? 0 : k / 2 - 1;
  bits = reverse(static_cast<uint32_t>(k), 5) | (dist - base[k]) << 5;
  count = 5 + extra;
}

void PageFlate::put(uint32_t bits, int count) {
  m_bits |= uint64_t(bits) << m_count;
  m_count += count;
  if (m_count >= 32) {
    const uint32_t word = static_cast<uint32_t>(m_bits);
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    m_out.insert(m_out.end(), bytes, bytes + 4);
    m_bits >>= 32;
    m_count -= 32;
  }
}

void PageFlate::literal(unsigned byte) {
  const Code& c = tables().literal[byte];
  put(c.bits, c.count);
}

void PageFlate::match(unsigned length, uint32_t dist_bits, int dist_count) {
  const Code& c = tables().length[length];
  put(c.bits, c.count);
  put(dist_bits, dist_count);
}

void PageFlate::copy(size_t n, uint32_t dist_bits, int dist_count, unsigned max_length) {
  while (n > 0) {
    size_t len = n > max_length ? max_length : n;
    // The last piece must stay 3 bytes or more.
    if (n - len > 0 && n - len < 3) len = n - 3;
    match(static_cast<unsigned>(len), dist_bits, dist_count);
    n -= len;
  }
}

void PageFlate::repeat_row() {
  if (m_width == 0 || !m_have_previous) return;
  if (!m_row_reachable) {
    const std::vector<uint32_t> last = m_previous;
    add_row(last.data());
    return;
  }
  copy(m_row_bytes, m_row_dist_bits, m_row_dist_count, kMaxLength);
  m_adler = adler32_combine(m_adler, m_row_adler, static_cast<z_off_t>(m_row_bytes));
}

void PageFlate::add_row(const uint32_t* pixels) {
  if (m_width == 0) return;
  const size_t n = size_t(m_width);
  if (m_have_previous && m_row_reachable && std::memcmp(pixels, m_previous.data(), n * 4) == 0) {
    copy(m_row_bytes, m_row_dist_bits, m_row_dist_count, kMaxLength);
    m_adler = adler32_combine(m_adler, m_row_adler, static_cast<z_off_t>(m_row_bytes));
    return;
  }
  uint8_t* rgb = m_rgb.data();
  size_t x = 0;
  while (x < n) {
    const uint32_t v = pixels[x] & 0xFFFFFFu;
    size_t end = x + 1;
    while (end < n && (pixels[end] & 0xFFFFFFu) == v) ++end;
    const uint8_t r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
    literal(r);
    literal(g);
    literal(b);
    if (end - x > 1) copy((end - x - 1) * 3, m_pixel_dist_bits, m_pixel_dist_count, kMaxLength);
    for (size_t i = x; i < end; ++i, rgb += 3) {
      rgb[0] = r;
      rgb[1] = g;
      rgb[2] = b;
    }
    x = end;
  }
  m_row_adler = static_cast<uint32_t>(adler32(1, m_rgb.data(), static_cast<uInt>(m_row_bytes)));
  m_adler = static_cast<uint32_t>(adler32_combine(m_adler, m_row_adler, static_cast<z_off_t>(m_row_bytes)));
  std::memcpy(m_previous.data(), pixels, n * 4);
  m_have_previous = true;
}

void PageFlate::finish() {
  put(0, 7);  // end of block
  while (m_count > 0) {
    m_out.push_back(static_cast<uint8_t>(m_bits));
    m_bits >>= 8;
    m_count = m_count > 8 ? m_count - 8 : 0;
  }
  for (int shift = 24; shift >= 0; shift -= 8) m_out.push_back(static_cast<uint8_t>(m_adler >> shift));
}

}  // namespace qv::gdi
