#include "zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "base/bytes.h"

namespace qv::zip {

namespace {

constexpr uint32_t kLocalSig = 0x04034B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint32_t kEnd64Sig = 0x06064B50;
constexpr uint32_t kEnd64LocatorSig = 0x07064B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kMask32 = 0xFFFFFFFF;
// Deflate cannot expand data by more than this ratio (a 258-byte match costs
// at least 2 bits), so a declared size beyond it is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct Sizes {
  uint32_t crc = 0;
  uint64_t csize = 0, usize = 0, offset = 0;
};

// Replaces the 32-bit fields that are all ones by the 64-bit values of the
// Zip64 extra field, in the order the format gives: sizes, then offset.
bool apply_zip64(const qv::ByteReader& in, size_t extra, size_t extraLen, bool wantU, bool wantC, bool wantO, Sizes& s) {
  if (!wantU && !wantC && !wantO) return true;
  size_t pos = extra, end = extra + extraLen;
  while (pos + 4 <= end) {
    uint16_t id = in.u16_at(pos), len = in.u16_at(pos + 2);
    if (pos + 4 + len > end) return false;
    if (id == kZip64ExtraId) {
      size_t q = pos + 4, qend = q + len;
      auto take = [&](uint64_t& v) {
        if (q + 8 > qend) return false;
        v = in.u64_at(q);
        q += 8;
        return true;
      };
      if (wantU && !take(s.usize)) return false;
      if (wantC && !take(s.csize)) return false;
      if (wantO && !take(s.offset)) return false;
      return true;
    }
    pos += 4 + len;
  }
  return false;
}

// The central directory's record of the entry whose local header is at 0.
bool central_sizes(const qv::ByteReader& in, Sizes& out) {
  if (in.size() < 22) return false;
  // The end record is followed only by its comment (at most 65535 bytes).
  size_t lowest = in.size() > 22 + 65535 ? in.size() - 22 - 65535 : 0;
  size_t eocd = in.size() - 22;
  for (;; --eocd) {
    if (in.u32_at(eocd) == kEndSig && eocd + 22 + in.u16_at(eocd + 20) == in.size()) break;
    if (eocd == lowest) return false;
  }
  uint64_t count = in.u16_at(eocd + 10);
  uint64_t cdSize = in.u32_at(eocd + 12);
  uint64_t cdOffset = in.u32_at(eocd + 16);
  if (cdOffset == kMask32 || cdSize == kMask32 || count == 0xFFFF) {
    if (eocd < 20 || in.u32_at(eocd - 20) != kEnd64LocatorSig) return false;
    uint64_t rec = in.u64_at(eocd - 20 + 8);
    if (!in.contains(rec, 56) || in.u32_at(static_cast<size_t>(rec)) != kEnd64Sig) return false;
    count = in.u64_at(static_cast<size_t>(rec) + 32);
    cdSize = in.u64_at(static_cast<size_t>(rec) + 40);
    cdOffset = in.u64_at(static_cast<size_t>(rec) + 48);
  }
  if (!in.contains(cdOffset, cdSize)) return false;
  size_t pos = static_cast<size_t>(cdOffset), end = pos + static_cast<size_t>(cdSize);
  // Each record takes at least 46 bytes, which bounds the walk.
  for (uint64_t i = 0; i < count && pos + 46 <= end; ++i) {
    if (in.u32_at(pos) != kCentralSig) return false;
    size_t nameLen = in.u16_at(pos + 28), extraLen = in.u16_at(pos + 30), commentLen = in.u16_at(pos + 32);
    size_t next = pos + 46 + nameLen + extraLen + commentLen;
    if (next > end) return false;
    Sizes s;
    s.crc = in.u32_at(pos + 16);
    s.csize = in.u32_at(pos + 20);
    s.usize = in.u32_at(pos + 24);
    s.offset = in.u32_at(pos + 42);
    if (!apply_zip64(in, pos + 46 + nameLen, extraLen, s.usize == kMask32, s.csize == kMask32,
                     s.offset == kMask32, s))
      return false;
    if (s.offset == 0) {
      out = s;
      return true;
    }
    pos = next;
  }
  return false;
}

// Inflates raw deflate data. The output stops at `limit` bytes: more is
// reported as overflow. consumed tells how much input the stream used.
enum class Inflate { Ok, Bad, Overflow };
Inflate inflate_raw(const uint8_t* src, size_t srcLen, size_t limit, size_t expected, std::vector<uint8_t>& out,
                    size_t& consumed) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Inflate::Bad;
  out.clear();
  // The buffer grows with what actually comes out, whatever size was declared.
  out.resize(std::min<size_t>({expected ? expected : size_t{64 * 1024}, limit, size_t{1} << 20}));
  size_t produced = 0, used = 0;
  Inflate result = Inflate::Bad;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= limit) {
        // The window is full: the stream must end here, without more output.
        uint8_t probe;
        z.next_in = const_cast<Bytef*>(src + used);
        z.avail_in = static_cast<uInt>(std::min<size_t>(srcLen - used, std::numeric_limits<uInt>::max()));
        z.next_out = &probe;
        z.avail_out = 1;
        int rc = inflate(&z, Z_NO_FLUSH);
        used += z.next_in - (src + used);
        if (rc == Z_STREAM_END && z.avail_out == 1) result = Inflate::Ok;
        else if (z.avail_out == 0) result = Inflate::Overflow;
        break;
      }
      out.resize(std::min<size_t>(limit, std::max<size_t>(out.size() * 2, 64 * 1024)));
    }
    z.next_in = const_cast<Bytef*>(src + used);
    z.avail_in = static_cast<uInt>(std::min<size_t>(srcLen - used, std::numeric_limits<uInt>::max()));
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, std::numeric_limits<uInt>::max()));
    const uInt inBefore = z.avail_in, outBefore = z.avail_out;
    int rc = inflate(&z, Z_NO_FLUSH);
    used += inBefore - z.avail_in;
    produced += outBefore - z.avail_out;
    if (rc == Z_STREAM_END) {
      result = Inflate::Ok;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    // No progress with input left or output room: truncated data.
    if (inBefore == z.avail_in && outBefore == z.avail_out) break;
  }
  inflateEnd(&z);
  out.resize(produced);
  consumed = used;
  if (result != Inflate::Ok) out.clear();
  return result;
}

uint32_t crc_of(const std::vector<uint8_t>& v) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const uint8_t* p = v.data();
  size_t n = v.size();
  while (n > 0) {
    uInt k = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = crc32(crc, p, k);
    p += k;
    n -= k;
  }
  return static_cast<uint32_t>(crc);
}

// The data descriptor after the data: optional signature, CRC, then 32- or
// 64-bit sizes. The form whose sizes match what was read is taken.
bool descriptor_matches(const qv::ByteReader& in, size_t at, uint64_t csize, uint64_t usize, uint32_t& crc) {
  for (size_t start : {at + 4, at}) {
    if (start == at + 4 && !(in.contains(at, 4) && in.u32_at(at) == kDescriptorSig)) continue;
    if (in.contains(start, 12) && in.u32_at(start + 4) == csize && in.u32_at(start + 8) == usize) {
      crc = in.u32_at(start);
      return true;
    }
    if (in.contains(start, 20) && in.u64_at(start + 4) == csize && in.u64_at(start + 12) == usize) {
      crc = in.u32_at(start);
      return true;
    }
  }
  return false;
}

Status unzip(const qv::ByteReader& in, size_t maxOutput, std::vector<uint8_t>& out) {
  if (!in.contains(0, 30) || in.u32_at(0) != kLocalSig) return in.contains(0, 4) && in.u32_at(0) == kLocalSig ? Status::Damaged
                                                                                               : Status::NotZip;
  uint16_t flags = in.u16_at(6), method = in.u16_at(8);
  size_t nameLen = in.u16_at(26), extraLen = in.u16_at(28);
  size_t dataStart = 30 + nameLen + extraLen;
  if (!in.contains(0, dataStart)) return Status::Damaged;
  if (flags & 0x0001) return Status::Unsupported;  // encrypted
  if (method != 0 && method != 8) return Status::Unsupported;

  Sizes s;
  bool known = true;
  if (!(flags & 0x0008)) {
    s.crc = in.u32_at(14);
    s.csize = in.u32_at(18);
    s.usize = in.u32_at(22);
    if (!apply_zip64(in, 30 + nameLen, extraLen, s.usize == kMask32, s.csize == kMask32, false, s))
      return Status::Damaged;
  } else {
    known = central_sizes(in, s);
  }

  const uint8_t* data = in.data().data() + dataStart;
  size_t avail = in.size() - dataStart;
  if (method == 0) {
    if (!known) return Status::Damaged;  // stored data does not tell where it ends
    if (s.csize != s.usize) return Status::Damaged;
    if (s.usize > maxOutput) return Status::TooLarge;
    if (s.csize > avail) return Status::Damaged;
    try {
      out.assign(data, data + s.csize);
    } catch (const std::bad_alloc&) {
      return Status::TooLarge;
    }
  } else {
    size_t limit = maxOutput, expected = 0;
    if (known) {
      if (s.csize > avail) return Status::Damaged;
      if (s.usize > s.csize * kMaxDeflateRatio + 64) return Status::Damaged;
      if (s.usize > maxOutput) return Status::TooLarge;
      avail = static_cast<size_t>(s.csize);
      limit = expected = static_cast<size_t>(s.usize);
    } else {
      limit = static_cast<size_t>(std::min<uint64_t>(maxOutput, uint64_t{avail} * kMaxDeflateRatio + 64));
    }
    size_t consumed = 0;
    Inflate r;
    try {
      r = inflate_raw(data, avail, limit, expected, out, consumed);
    } catch (const std::bad_alloc&) {
      out.clear();
      return Status::TooLarge;
    }
    if (r == Inflate::Overflow) return known || limit < maxOutput ? Status::Damaged : Status::TooLarge;
    if (r != Inflate::Ok) return Status::Damaged;
    if (known) {
      if (out.size() != s.usize) {
        out.clear();
        return Status::Damaged;
      }
    } else if (!descriptor_matches(in, dataStart + consumed, consumed, out.size(), s.crc)) {
      out.clear();
      return Status::Damaged;
    }
  }
  if (crc_of(out) != s.crc) {
    out.clear();
    return Status::Damaged;
  }
  return Status::Ok;
}

}  // namespace

const char* status_text(Status s) {
  switch (s) {
    case Status::Ok:
      return "ok";
    case Status::NotZip:
      return "not zip data";
    case Status::Damaged:
      return "damaged zip data";
    case Status::Unsupported:
      return "unsupported zip entry";
    case Status::TooLarge:
      return "unpacked data too large";
  }
  return "?";
}

Status unzip_first(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  out.clear();
  if (!data) size = 0;
  Status s = unzip(qv::ByteReader(data, size), maxOutput, out);
  if (s != Status::Ok) out.clear();
  return s;
}

}  // namespace qv::zip
