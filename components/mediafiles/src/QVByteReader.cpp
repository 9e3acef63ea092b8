/*
 * Reads little-endian numbers and splits RIFF data into chunks without copying: each span handed
 * out points into the source bytes. QVChunkReader builds on QVByteReader, whose checks stop a
 * chunk size from reaching past its body.
 */
#include "mediafiles/QVByteReader.h"

namespace qv::media {

bool QVByteReader::U8(uint8_t& v) {
  if (Remaining() < 1) return false;
  v = m_bytes[m_pos++];
  return true;
}

bool QVByteReader::U16(uint16_t& v) {
  if (Remaining() < 2) return false;
  v = static_cast<uint16_t>(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
  m_pos += 2;
  return true;
}

bool QVByteReader::U32(uint32_t& v) {
  if (Remaining() < 4) return false;
  const uint8_t* p = m_bytes.data() + m_pos;
  // Widened before shifting, since a high byte shifted by 24 could overflow an int.
  v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  m_pos += 4;
  return true;
}

bool QVByteReader::Take(size_t n, Bytes& out) {
  // Compared with what is left, because m_pos + n could wrap for a huge n.
  if (Remaining() < n) return false;
  out = m_bytes.subspan(m_pos, n);
  m_pos += n;
  return true;
}

bool QVByteReader::Skip(size_t n) {
  if (Remaining() < n) return false;
  m_pos += n;
  return true;
}

bool QVChunkReader::Next(QVChunk& chunk) {
  if (m_failed || m_reader.Remaining() == 0) return false;
  uint32_t id = 0, size = 0;
  if (!m_reader.U32(id) || !m_reader.U32(size) || !m_reader.Take(size, chunk.data)) {
    // Sticky, so later calls also answer false.
    m_failed = true;
    return false;
  }
  chunk.id = id;
  // A size of 5 is followed by one pad byte, not counted in the size.
  if ((size & 1) && m_reader.Remaining() > 0) m_reader.Skip(1);
  return true;
}

bool ReadRiff(Bytes file, uint32_t& form, Bytes& body) {
  QVByteReader r(file);
  uint32_t id = 0, size = 0;
  Bytes data;
  // The size includes the four bytes of the form type, hence at least 4.
  if (!r.U32(id) || id != FourCC('R', 'I', 'F', 'F') || !r.U32(size) || size < 4 || !r.Take(size, data)) return false;
  form = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  body = data.subspan(4);
  return true;
}

bool ReadList(const QVChunk& chunk, uint32_t& listType, Bytes& body) {
  if (chunk.id != FourCC('L', 'I', 'S', 'T')) return false;
  QVByteReader r(chunk.data);
  if (!r.U32(listType)) return false;
  body = chunk.data.subspan(4);
  return true;
}

}  // namespace qv::media
