// GIF decoding (LZW with 3- to 12-bit codes) and GIF87a encoding.

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/CImageImplGIF.h"

namespace qv::imaging {

namespace {

// Decode buffers carry this many bytes beyond the pixels so that strings are
// copied in 8-byte pieces.
constexpr size_t kSlack = 16;
constexpr uint64_t kMaxGifPixels = 256u << 20;

inline void Copy8(uint8_t* dst, const uint8_t* src) {
  uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}

// Gathers the data sub-blocks that start at data[pos] into one run. pos ends
// after the terminating 0 block (or at the end of the data).
void GatherSubBlocks(const uint8_t* data, size_t size, size_t& pos, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(size - std::min(pos, size));
  while (pos < size) {
    size_t n = data[pos++];
    if (n == 0) return;
    n = std::min(n, size - pos);
    out.insert(out.end(), data + pos, data + pos + n);
    pos += n;
  }
}

}  // namespace

long DecodeLzw(const uint8_t* data, size_t size, size_t& pos, uint8_t* out, size_t count) {
  if (pos >= size) return -1;
  const int minSize = data[pos++];
  std::vector<uint8_t> codes;
  GatherSubBlocks(data, size, pos, codes);
  if (minSize < 1 || minSize > 8) return -1;

  const uint32_t clear = 1u << minSize, eoi = clear + 1, first = clear + 2;
  int width = minSize + 1;
  uint32_t limit = 1u << width, slot = first;
  // Every string in the table is a run already written to out: its start
  // and length are enough to copy it again.
  uint32_t offsets[4096];
  uint16_t lengths[4096];
  long prev = -1;
  size_t prevPos = 0, prevLen = 0, o = 0;

  const uint8_t* in = codes.data();
  const size_t n = codes.size();
  size_t ip = 0;
  uint64_t acc = 0;
  int nbits = 0;
  while (o < count) {
    if (nbits < width) {
      if (ip + 8 <= n) {
        uint64_t v;
        std::memcpy(&v, in + ip, 8);
        acc |= v << nbits;
        int take = (63 - nbits) >> 3;
        ip += size_t(take);
        nbits += take * 8;
      } else {
        while (nbits <= 56 && ip < n) {
          acc |= uint64_t(in[ip++]) << nbits;
          nbits += 8;
        }
        if (nbits < width) break;  // the data ends before the end code
      }
    }
    uint32_t c = uint32_t(acc & ((1u << width) - 1));
    acc >>= width;
    nbits -= width;

    if (c == clear) {
      width = minSize + 1;
      limit = 1u << width;
      slot = first;
      prev = -1;
      continue;
    }
    if (c == eoi) break;
    if (prev < 0) {
      // The first code after a clear must be a root; anything else reads as 0.
      if (c >= first) c = 0;
      out[o] = uint8_t(c);
      prev = long(c);
      prevPos = o;
      prevLen = 1;
      ++o;
      // With 1-bit roots the first free slot (4) already needs 3 bits.
      if (slot >= limit) {
        ++width;
        limit <<= 1;
      }
      continue;
    }
    const size_t at = o;
    size_t len;
    const size_t room = count - o;
    if (c < clear) {
      out[o] = uint8_t(c);
      len = 1;
    } else if (c < slot) {
      len = lengths[c];
      const uint8_t* src = out + offsets[c];
      uint8_t* dst = out + o;
      size_t n = std::min(len, room);
      for (size_t i = 0; i < n; i += 8) Copy8(dst + i, src + i);
    } else if (c == slot && slot < 4096) {
      // The string being defined: the previous one and its own first byte.
      len = prevLen + 1;
      const uint8_t* src = out + prevPos;
      uint8_t* dst = out + o;
      size_t n = std::min(prevLen, room);
      for (size_t i = 0; i < n; i += 8) Copy8(dst + i, src + i);
      if (prevLen < room) dst[prevLen] = src[0];
    } else {
      break;  // a code beyond the next free slot: the data is damaged
    }
    if (slot < 4096) {
      offsets[slot] = uint32_t(prevPos);
      lengths[slot] = uint16_t(prevLen + 1);
      if (++slot == limit && width < 12) {
        ++width;
        limit <<= 1;
      }
    }
    prev = long(c);
    prevPos = at;
    prevLen = len;
    o += std::min(len, room);
  }
  return long(o);
}

GifStatus DecodeGif(const uint8_t* data, size_t size, GifPicture& out) {
  out = GifPicture{};
  if (!data || size < 13 || std::memcmp(data, "GIF8", 4) != 0) return GifStatus::NotGif;
  const uint8_t packed = data[10];
  int colorCount = 2 << (packed & 7);
  size_t pos = 13;
  if (packed & 0x80) {
    size_t bytes = std::min(size_t(colorCount) * 3, size - pos);
    std::memcpy(out.colors, data + pos, bytes);
    pos += bytes;
    out.hasColorTable = true;
  }
  int transparent = -1;
  while (pos < size) {
    const uint8_t intro = data[pos++];
    if (intro == 0x21) {
      if (pos >= size) break;
      const uint8_t label = data[pos++];
      if (label == 0xF9) {
        if (pos >= size) break;
        size_t blockSize = data[pos++];
        // Fields beyond the four known ones are skipped; a shorter block
        // holds no transparent index.
        if (size - pos < blockSize) break;
        if (blockSize >= 4 && (data[pos] & 1)) transparent = data[pos + 3];
        pos += blockSize;
      }
      while (pos < size) {
        size_t n = data[pos++];
        if (n == 0) break;
        pos += std::min(n, size - pos);
      }
    } else if (intro == 0x2C) {
      if (size - pos < 9) break;
      const uint8_t* d = data + pos;
      const int w = d[4] | (d[5] << 8), h = d[6] | (d[7] << 8);
      const uint8_t ipacked = d[8];
      pos += 9;
      if (ipacked & 0x80) {
        colorCount = 2 << (ipacked & 7);
        size_t bytes = std::min(size_t(colorCount) * 3, size - pos);
        std::memcpy(out.colors, data + pos, bytes);
        pos += bytes;
        out.hasColorTable = true;
      }
      const uint64_t pixels = uint64_t(w) * uint64_t(h);
      // The picture must be one the data can describe: LZW gives at most
      // about 2700 pixels per byte.
      if (pixels == 0 || pixels > kMaxGifPixels || pixels > (uint64_t(size - pos) + 1) * 4096)
        return GifStatus::NoImage;
      out.width = w;
      out.height = h;
      out.interlaced = (ipacked & 0x40) != 0;
      out.colorCount = colorCount;
      out.transparentIndex = transparent;
      const size_t count = size_t(pixels);
      // Filled by the decoder; only what it does not reach is cleared.
      auto decode = [&](uint8_t* buf) {
        long got = DecodeLzw(data, size, pos, buf, count);
        if (got < 0) return false;
        std::memset(buf + got, 0, count - size_t(got));
        return true;
      };
      if (!out.interlaced) {
        out.pixels.reset(new uint8_t[count + kSlack]);
        if (!decode(out.pixels.get())) {
          out = GifPicture{};
          return GifStatus::BadCodeSize;
        }
      } else {
        std::unique_ptr<uint8_t[]> lines(new uint8_t[count + kSlack]);
        if (!decode(lines.get())) {
          out = GifPicture{};
          return GifStatus::BadCodeSize;
        }
        out.pixels.reset(new uint8_t[count + kSlack]);
        // Passes: rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3, 5...
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        size_t line = 0;
        for (int pass = 0; pass < 4; ++pass)
          for (int row = kStart[pass]; row < h; row += kStep[pass], ++line)
            std::memcpy(out.pixels.get() + size_t(row) * size_t(w), lines.get() + line * size_t(w), size_t(w));
      }
      return GifStatus::Ok;
    } else {
      break;
    }
  }
  return GifStatus::NoImage;
}

namespace {

// The GIF87a LZW encoder: open-addressing hash table of 5003 entries with
// double hashing, codes of 9 to 12 bits, a clear code when the table is
// full; bytes go out in 254-byte sub-blocks.
class GifEncoder {
 public:
  explicit GifEncoder(std::vector<uint8_t>& out) : m_out(out) {}

  void Compress(const uint8_t* pixels, size_t count) {
    constexpr int kHashSize = 5003, kShift = 4;
    m_nBits = 9;
    m_maxCode = (1 << m_nBits) - 1;
    m_freeEnt = kFirst;
    m_clearFlag = false;
    std::fill(std::begin(m_hash), std::end(m_hash), -1);
    Output(kClear);
    if (count == 0) {
      Output(kEnd);
      return;
    }
    int ent = pixels[0];
    for (size_t k = 1; k < count; ++k) {
      const int c = pixels[k];
      const long fcode = (long(c) << 12) + ent;
      int i = (c << kShift) ^ ent;
      if (m_hash[i] == fcode) {
        ent = m_codes[i];
        continue;
      }
      bool found = false;
      if (m_hash[i] >= 0) {
        const int disp = i == 0 ? 1 : kHashSize - i;
        do {
          i -= disp;
          if (i < 0) i += kHashSize;
          if (m_hash[i] == fcode) {
            ent = m_codes[i];
            found = true;
            break;
          }
        } while (m_hash[i] > 0);
      }
      if (found) continue;
      Output(ent);
      ent = c;
      if (m_freeEnt < 4096) {
        m_codes[i] = uint16_t(m_freeEnt++);
        m_hash[i] = fcode;
      } else {
        std::fill(std::begin(m_hash), std::end(m_hash), -1);
        m_freeEnt = kFirst;
        m_clearFlag = true;
        Output(kClear);
      }
    }
    Output(ent);
    Output(kEnd);
  }

 private:
  static constexpr int kClear = 256, kEnd = 257, kFirst = 258;

  void Output(int code) {
    m_acc &= (1u << m_bits) - 1;
    m_acc |= uint32_t(code) << m_bits;
    m_bits += m_nBits;
    while (m_bits >= 8) {
      Byte(uint8_t(m_acc & 0xFF));
      m_acc >>= 8;
      m_bits -= 8;
    }
    if (m_freeEnt > m_maxCode || m_clearFlag) {
      if (m_clearFlag) {
        m_nBits = 9;
        m_maxCode = (1 << m_nBits) - 1;
        m_clearFlag = false;
      } else {
        ++m_nBits;
        m_maxCode = m_nBits == 12 ? 4096 : (1 << m_nBits) - 1;
      }
    }
    if (code == kEnd) {
      while (m_bits > 0) {
        Byte(uint8_t(m_acc & 0xFF));
        m_acc >>= 8;
        m_bits -= 8;
      }
      Flush();
    }
  }

  void Byte(uint8_t b) {
    m_packet[m_count++] = b;
    if (m_count >= 254) Flush();
  }

  void Flush() {
    if (m_count == 0) return;
    m_out.push_back(uint8_t(m_count));
    m_out.insert(m_out.end(), m_packet, m_packet + m_count);
    m_count = 0;
  }

  std::vector<uint8_t>& m_out;
  long m_hash[5003];
  uint16_t m_codes[5003] = {};
  int m_nBits = 9;
  int m_maxCode = 511;
  int m_freeEnt = kFirst;
  bool m_clearFlag = false;
  uint32_t m_acc = 0;
  int m_bits = 0;
  uint8_t m_packet[256];
  int m_count = 0;
};

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

void EncodeGif(int width, int height, const uint8_t rgb[256 * 3], const uint8_t* pixels,
               std::vector<uint8_t>& out) {
  out.clear();
  const char sig[] = "GIF87a";
  out.insert(out.end(), sig, sig + 6);
  Put16(out, width);
  Put16(out, height);
  out.push_back(0xF7);  // global table of 256 entries, 8-bit colour resolution
  out.push_back(0);
  out.push_back(0);
  out.insert(out.end(), rgb, rgb + 256 * 3);
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  out.push_back(0);
  out.push_back(8);  // code size
  auto enc = std::make_unique<GifEncoder>(out);
  enc->Compress(pixels, size_t(width) * size_t(height));
  out.push_back(0);
  out.push_back(0x3B);
}

}  // namespace qv::imaging
