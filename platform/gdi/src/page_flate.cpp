#include "page_flate.h"

#include <zlib.h>

#include <algorithm>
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

constexpr uint32_t kAdlerBase = 65521;

// Adds n copies of the bytes r, g, b to the Adler-32 sums a and b, left
// unreduced: per copy k (from 0), a grows by s = r + g + b and b by
// 3 a_k + 3r + 2g + b. With a and b under 2^32 and n under 2^20 nothing
// overflows; the caller reduces when b reaches 2^32 (b >= a - 1 bounds a).
constexpr uint64_t kMaxAdlerRun = uint64_t(1) << 20;
void adler_run(uint64_t& a, uint64_t& b, unsigned r, unsigned g, unsigned bl, uint64_t n) {
  const uint64_t s = r + g + bl, t = 3 * r + 2 * g + bl;
  b += 3 * n * a + 3 * s * (n * (n - 1) / 2) + n * t;
  a += n * s;
}

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first pixel from x on (x < n) that differs from pixel x - 1.
template <int Bytes>
size_t run_end(const uint8_t* row, size_t x, size_t n);

template <>
size_t run_end<3>(const uint8_t* row, size_t x, size_t n) {
  // A run of one colour is a stretch where each byte equals the byte three
  // before it: compared eight bytes at a time.
  size_t q = 3 * x;
  const size_t end = 3 * n;
  while (q + 8 <= end) {
    const uint64_t diff = load64(row + q) ^ load64(row + q - 3);
    if (diff) return (q + static_cast<size_t>(__builtin_ctzll(diff)) / 8) / 3;
    q += 8;
  }
  while (q < end && row[q] == row[q - 3]) ++q;
  return q / 3;
}

template <>
size_t run_end<4>(const uint8_t* row, size_t x, size_t n) {
  const uint32_t v = load32(row + 4 * (x - 1)) & 0xFFFFFFu;
  // Two pixels a word, the fourth bytes masked off: a page's white runs
  // span most of a row.
  const uint64_t vv = uint64_t(v) << 32 | v, mask = 0x00FFFFFF00FFFFFFull;
  while (x + 4 <= n) {
    const uint64_t d0 = (load64(row + 4 * x) & mask) ^ vv, d1 = (load64(row + 4 * x + 8) & mask) ^ vv;
    if (d0 | d1) {
      if (d0) return x + (__builtin_ctzll(d0) >= 32 ? 1 : 0);
      return x + 2 + (__builtin_ctzll(d1) >= 32 ? 1 : 0);
    }
    x += 4;
  }
  while (x + 2 <= n) {
    const uint64_t diff = (load64(row + 4 * x) & mask) ^ vv;
    if (diff) return x + (__builtin_ctzll(diff) >= 32 ? 1 : 0);
    x += 2;
  }
  while (x < n && (load32(row + 4 * x) & 0xFFFFFFu) == v) ++x;
  return x;
}

}  // namespace

PageFlate::PageFlate(std::vector<uint8_t>& out, int width)
    : m_out(out),
      m_end(0),
      m_width(width > 0 ? width : 0),
      m_row_bytes(size_t(m_width) * 3),
      m_row_reachable(m_row_bytes >= 3 && m_row_bytes <= kWindow) {
  // zlib header (deflate, 32K window, no dictionary), then one final block
  // of fixed codes.
  m_out.push_back(0x78);
  m_out.push_back(0x01);
  m_end = m_out.size();
  m_room = 0;
  put(1, 1);
  put(1, 2);
  distance_code(3, m_pixel_dist_bits, m_pixel_dist_count);
  if (m_row_reachable) {
    distance_code(static_cast<unsigned>(m_row_bytes), m_row_dist_bits, m_row_dist_count);
    // A repeated row is always the same codes: back-references of 258 bytes
    // to the row above, the last piece 3 bytes or more.
    for (size_t n = m_row_bytes; n > 0;) {
      size_t len = n > kMaxLength ? kMaxLength : n;
      if (n - len > 0 && n - len < 3) len = n - 3;
      const Code& c = tables().length[len];
      m_repeat_codes.push_back({c.bits | m_row_dist_bits << c.count, c.count + m_row_dist_count});
      n -= len;
    }
  }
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

void PageFlate::grow() {
  m_out.resize(std::max(2 * m_out.size(), m_end + 4096));
  m_room = m_out.size() - m_end;
}

inline void PageFlate::put(uint32_t bits, int count) {
  m_bits |= uint64_t(bits) << m_count;
  m_count += count;
  if (m_count >= 32) {
    // Written ahead into room grown by blocks; the vector is cut to the
    // bytes written at the end.
    if (m_room < 4) [[unlikely]]
      grow();
    const uint32_t word = static_cast<uint32_t>(m_bits);
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    std::memcpy(m_out.data() + m_end, bytes, 4);
    m_end += 4;
    m_room -= 4;
    m_bits >>= 32;
    m_count -= 32;
  }
}

void PageFlate::literal_pixel(unsigned r, unsigned g, unsigned b) {
  const Tables& t = tables();
  const Code &cr = t.literal[r], &cg = t.literal[g], &cb = t.literal[b];
  // At most 27 bits: one put.
  put(cr.bits | cg.bits << cr.count | cb.bits << (cr.count + cg.count), cr.count + cg.count + cb.count);
}

void PageFlate::match(unsigned length, uint32_t dist_bits, int dist_count) {
  const Code& c = tables().length[length];
  // Length and distance codes together stay within 31 bits.
  put(c.bits | dist_bits << c.count, c.count + dist_count);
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
    const std::vector<uint8_t> last = m_last;
    add_row(last.data(), m_last_bytes);
    return;
  }
  for (const RepeatCode& c : m_repeat_codes) put(c.bits, c.count);
  ++m_repeats;
}

void PageFlate::sum_repeats() {
  if (m_repeats == 0) return;
  // n copies of a row of L bytes whose sums are A (from 1) and B: a grows
  // by n (A - 1), b by n B + L (A - 1) n (n - 1) / 2.
  const uint64_t n = m_repeats, len = m_row_bytes, s = ((m_row_adler & 0xFFFFu) + kAdlerBase - 1) % kAdlerBase;
  const uint64_t a = (1 + n % kAdlerBase * s) % kAdlerBase;
  const uint64_t b = (n % kAdlerBase * (m_row_adler >> 16) +
                      len % kAdlerBase * s % kAdlerBase * ((n * (n - 1) / 2) % kAdlerBase)) %
                     kAdlerBase;
  m_adler = static_cast<uint32_t>(
      adler32_combine(m_adler, static_cast<uLong>(b << 16 | a), static_cast<z_off_t>(n * len)));
  m_repeats = 0;
}

void PageFlate::add_row(const uint8_t* pixels, int bytes_per_pixel) {
  if (m_width == 0) return;
  sum_repeats();
  if (bytes_per_pixel == 3)
    encode_row<3>(pixels);
  else
    encode_row<4>(pixels);
  if (!m_row_reachable) {
    m_last.assign(pixels, pixels + size_t(m_width) * size_t(bytes_per_pixel));
    m_last_bytes = bytes_per_pixel;
  }
  m_have_previous = true;
}

template <int Bytes>
void PageFlate::encode_row(const uint8_t* pixels) {
  const size_t n = size_t(m_width);
  uint64_t a = 1, b = 0;
  size_t x = 0;
  while (x < n) {
    const uint8_t* p = pixels + Bytes * x;
    const size_t end = x + 1 < n ? run_end<Bytes>(pixels, x + 1, n) : n;
    literal_pixel(p[2], p[1], p[0]);
    if (end - x > 1) copy((end - x - 1) * 3, m_pixel_dist_bits, m_pixel_dist_count, kMaxLength);
    for (uint64_t left = end - x; left > 0;) {
      const uint64_t part = left < kMaxAdlerRun ? left : kMaxAdlerRun;
      adler_run(a, b, p[2], p[1], p[0], part);
      left -= part;
      if (b >> 32) {
        a %= kAdlerBase;
        b %= kAdlerBase;
      }
    }
    x = end;
  }
  m_row_adler = static_cast<uint32_t>(b % kAdlerBase) << 16 | static_cast<uint32_t>(a % kAdlerBase);
  m_adler = static_cast<uint32_t>(adler32_combine(m_adler, m_row_adler, static_cast<z_off_t>(m_row_bytes)));
}

void PageFlate::finish() {
  sum_repeats();
  put(0, 7);  // end of block
  m_out.resize(m_end);
  while (m_count > 0) {
    m_out.push_back(static_cast<uint8_t>(m_bits));
    m_bits >>= 8;
    m_count = m_count > 8 ? m_count - 8 : 0;
  }
  for (int shift = 24; shift >= 0; shift -= 8) m_out.push_back(static_cast<uint8_t>(m_adler >> shift));
}

}  // namespace qv::gdi
