#pragma once
// A zlib stream of a page image's RGB rows, written for speed: printed
// pages are mostly white, and most of their rows repeat the row above. A
// repeated row costs a few back-references to the row above; a new row is
// cut into runs of one colour, each one literal pixel and back-references
// to it (fixed Huffman codes, one block). The checksum of a run is worked
// out from its length, not summed byte by byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::gdi {

class PageFlate {
 public:
  // Appends the stream to out; rows of width pixels.
  PageFlate(std::vector<uint8_t>& out, int width);
  // A row as a DIB stores it: blue, green and red bytes per pixel, with a
  // fourth byte (ignored) when bytes_per_pixel is 4.
  void add_row(const uint8_t* pixels, int bytes_per_pixel);
  // A row of 32-bit pixels, red in bits 16-23, green 8-15, blue 0-7 (the
  // top byte ignored).
  void add_row(const uint32_t* pixels) { add_row(reinterpret_cast<const uint8_t*>(pixels), 4); }
  // The last row again (the caller knows it repeats; after at least one row).
  void repeat_row();
  // The end of the stream and its checksum.
  void finish();

 private:
  template <int Bytes>
  void encode_row(const uint8_t* pixels);
  void put(uint32_t bits, int count);
  [[gnu::noinline]] void grow();
  // Adds the rows repeated since the last row to the checksum.
  void sum_repeats();
  void literal_pixel(unsigned r, unsigned g, unsigned b);
  // A back-reference of length bytes, 3 to 258.
  void match(unsigned length, uint32_t dist_bits, int dist_count);
  // Back-references covering n bytes (n >= 3).
  void copy(size_t n, uint32_t dist_bits, int dist_count, unsigned max_length);
  static void distance_code(unsigned dist, uint32_t& bits, int& count);

  std::vector<uint8_t>& m_out;
  size_t m_end;      // bytes of m_out written
  size_t m_room = 0;  // bytes of m_out after them
  int m_width;
  size_t m_row_bytes;
  uint64_t m_bits = 0;
  int m_count = 0;
  uint32_t m_adler = 1;
  uint32_t m_row_adler = 1;  // of the last row
  bool m_have_previous = false;
  // The last row, kept only when the row above lies beyond the window and a
  // repeat must be encoded again.
  std::vector<uint8_t> m_last;
  int m_last_bytes = 0;
  uint32_t m_pixel_dist_bits = 0, m_row_dist_bits = 0;
  int m_pixel_dist_count = 0, m_row_dist_count = 0;
  bool m_row_reachable;  // the row above lies within the window
  struct RepeatCode {
    uint32_t bits;
    int count;
  };
  std::vector<RepeatCode> m_repeat_codes;  // a repeated row's codes
  uint64_t m_repeats = 0;                  // rows repeated, not yet summed
};

}  // namespace qv::gdi
