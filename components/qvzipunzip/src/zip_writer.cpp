#include "zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace qv::zip {

namespace {

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

bool deflate_raw(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(size)));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

}  // namespace

bool pack_one(std::string_view name, const uint8_t* data, size_t size, DosTime when, std::vector<uint8_t>& out) {
  out.clear();
  constexpr size_t kLimit = std::numeric_limits<uint32_t>::max() - 1;
  if (size > kLimit || name.size() > 0xFFFF) return false;
  std::vector<uint8_t> packed;
  if (!deflate_raw(data, size, packed) || packed.size() > kLimit) return false;
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
  const auto nameLen = static_cast<uint16_t>(name.size());

  // Local file header.
  put32(out, 0x04034B50);
  put16(out, 20);  // version needed: deflate
  put16(out, 0);   // flags
  put16(out, 8);   // method: deflate
  put16(out, when.time);
  put16(out, when.date);
  put32(out, crc);
  put32(out, static_cast<uint32_t>(packed.size()));
  put32(out, static_cast<uint32_t>(size));
  put16(out, nameLen);
  put16(out, 0);
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), packed.begin(), packed.end());

  // Central directory of the one entry.
  const auto cdOffset = static_cast<uint32_t>(out.size());
  put32(out, 0x02014B50);
  put16(out, 20);  // made by
  put16(out, 20);  // needed
  put16(out, 0);
  put16(out, 8);
  put16(out, when.time);
  put16(out, when.date);
  put32(out, crc);
  put32(out, static_cast<uint32_t>(packed.size()));
  put32(out, static_cast<uint32_t>(size));
  put16(out, nameLen);
  put16(out, 0);  // extra
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, 0);  // internal attributes
  put32(out, 0);  // external attributes
  put32(out, 0);  // local header offset
  out.insert(out.end(), name.begin(), name.end());
  const auto cdSize = static_cast<uint32_t>(out.size() - cdOffset);

  // End of central directory.
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  put32(out, cdSize);
  put32(out, cdOffset);
  put16(out, 0);
  return true;
}

}  // namespace qv::zip
