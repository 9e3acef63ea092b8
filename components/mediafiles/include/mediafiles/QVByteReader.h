#pragma once
// Bounds-checked little-endian reading of outside bytes, and the chunks of
// RIFF files (WAV sounds, AVI videos). Every read checks what is left and
// fails instead of reading past the end; a failed read leaves the position.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv::media {

using Bytes = std::span<const uint8_t>;

class QVByteReader {
 public:
  explicit QVByteReader(Bytes bytes) : m_bytes(bytes) {}

  bool U8(uint8_t& v);
  bool U16(uint16_t& v);
  bool U32(uint32_t& v);
  // The next n bytes as a span of the source.
  bool Take(size_t n, Bytes& out);
  bool Skip(size_t n);

  size_t Offset() const { return m_pos; }
  size_t Remaining() const { return m_bytes.size() - m_pos; }

 private:
  Bytes m_bytes;
  size_t m_pos = 0;
};

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// One chunk: its identifier and its data (without the pad byte).
struct QVChunk {
  uint32_t id = 0;
  Bytes data;
};

// The chunks of a RIFF body or of a LIST's body, in order: an identifier,
// a 32-bit size, the data, and a pad byte after data of odd size (which may
// be missing after the last chunk). A chunk whose size runs past the end of
// its body is an error: Next answers false and Failed() true.
class QVChunkReader {
 public:
  explicit QVChunkReader(Bytes body) : m_reader(body) {}
  // false at the end of the body or at an error.
  bool Next(QVChunk& chunk);
  bool Failed() const { return m_failed; }

 private:
  QVByteReader m_reader;
  bool m_failed = false;
};

// "RIFF", the size, the form type and the body. The size may not run past
// the end of the bytes; bytes after the RIFF chunk are ignored.
bool ReadRiff(Bytes file, uint32_t& form, Bytes& body);

// A LIST chunk's list type and body; false for a chunk that is no LIST or
// is shorter than its type.
bool ReadList(const QVChunk& chunk, uint32_t& listType, Bytes& body);

}  // namespace qv::media
