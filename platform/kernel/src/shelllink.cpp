// The Shell Link binary format: a 76-byte header, an optional item-id list,
// an optional LinkInfo, the string data, extra data blocks.

#include "kernel/shelllink.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "base/codepage.h"
#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"

namespace qv::shelllink {

namespace {

// The size doubles as a signature: decode refuses a file whose first field is anything but 76.
constexpr uint32_t kHeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046}, little-endian as stored.
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// These header bits tell which optional parts follow. The parts carry no tags of their own, so a
// wrong bit would make decode read one part as another.
enum : uint32_t {
  kHasIdList = 0x1,
  kHasLinkInfo = 0x2,
  kHasName = 0x4,
  kHasRelativePath = 0x8,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
// The largest shortcut load accepts, 1 MiB, which bounds the memory it takes for a file.
constexpr size_t kMaxFile = 1 << 20;

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes a count of UTF-16 units and then the units, with no terminator: "ab" becomes 02 00 61 00
// 62 00. Count and loop share the 0xFFFF limit, so the count matches what follows even when a long
// string is cut.
void put_string(std::string& out, const std::string& s) {
  std::u16string u = qv::cp1252_to_utf16(s);
  put16(out, static_cast<uint16_t>(std::min<size_t>(u.size(), 0xFFFF)));
  for (size_t i = 0; i < u.size() && i < 0xFFFF; ++i) put16(out, static_cast<uint16_t>(u[i]));
}

// Bounds-checked little-endian access to bytes it does not own; the buffer must outlive the
// reader. A failed read returns false without touching memory outside the view.
class Reader {
 public:
  explicit Reader(std::string_view b) : m_b(b) {}
  bool u16(size_t at, uint16_t& v) const {
    // Comparing what is left after at, rather than at + 2 with the size, cannot wrap around for a
    // huge offset.
    if (at > m_b.size() || m_b.size() - at < 2) return false;
    v = static_cast<uint16_t>(static_cast<uint8_t>(m_b[at]) | static_cast<uint8_t>(m_b[at + 1]) << 8);
    return true;
  }
  bool u32(size_t at, uint32_t& v) const {
    if (at > m_b.size() || m_b.size() - at < 4) return false;
    v = 0;
    // Goes from the highest byte down, so 4C 00 00 00 gives 0x4C.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(m_b[at + static_cast<size_t>(i)]);
    return true;
  }
  // A NUL-terminated cp1252 string inside [at, end).
  bool cstr(size_t at, size_t end, std::string& s) const {
    if (end > m_b.size() || at >= end) return false;
    size_t nul = m_b.find('\0', at);
    // A terminator found past end belongs to later data, so the string counts as unterminated.
    if (nul == std::string_view::npos || nul >= end) return false;
    s.assign(m_b.substr(at, nul - at));
    return true;
  }
  std::string_view bytes() const { return m_b; }

 private:
  std::string_view m_b;
};

// The counterpart of put_string, which also reads the single-byte form. It moves pos past the
// string on success; after a failure pos may have moved past the count, so the caller has to give
// up.
bool read_string(const Reader& r, size_t& pos, bool unicode, std::string& s) {
  uint16_t count = 0;
  if (!r.u16(pos, count)) return false;
  pos += 2;
  // The count is in characters, not bytes: a count of 3 takes 6 bytes in the Unicode form and 3
  // otherwise.
  size_t size = unicode ? size_t{count} * 2 : count;
  if (pos > r.bytes().size() || r.bytes().size() - pos < size) return false;
  s.clear();
  for (size_t i = 0; i < count; ++i) {
    if (unicode) {
      uint16_t c = 0;
      r.u16(pos + 2 * i, c);
      int b = qv::unicode_to_cp1252(c);
      s.push_back(b < 0 ? '?' : static_cast<char>(b));
    } else {
      s.push_back(r.bytes()[pos + i]);
    }
  }
  pos += size;
  return true;
}

}  // namespace

// Builds the whole file in memory. The flags come first because the header precedes the parts they
// announce; the target goes into LinkInfo, so no id list or relative path is written.
std::string encode(const Link& link) {
  uint32_t flags = kHasLinkInfo | kIsUnicode;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.working_dir.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.icon_path.empty()) flags |= kHasIconLocation;
  std::string out;
  put32(out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
  put32(out, flags);
  put32(out, 0x20);  // FILE_ATTRIBUTE_ARCHIVE
  out.append(24, '\0');  // creation, access and write times: unknown
  put32(out, 0);          // target size
  put32(out, static_cast<uint32_t>(link.icon_index));
  put32(out, static_cast<uint32_t>(link.show_cmd));
  put16(out, link.hotkey);
  // Reserved bytes that fill the header up to the 76 announced: 66 are written before them.
  out.append(10, '\0');

  // LinkInfo: header, volume id (a fixed drive without label), local path,
  // empty common suffix.
  const std::string label;  // empty
  // Offsets count from the start of LinkInfo. For the target "C:\a.exe" (8 bytes) the volume id
  // takes 17 bytes, the path starts at 28 + 17 = 45, the suffix at 45 + 8 + 1 = 54, and the block
  // is 55 bytes long.
  const uint32_t header = 0x1C, volume_size = 0x10 + static_cast<uint32_t>(label.size()) + 1;
  const uint32_t path_offset = header + volume_size;
  const uint32_t suffix_offset = path_offset + static_cast<uint32_t>(link.target.size()) + 1;
  const uint32_t info_size = suffix_offset + 1;
  put32(out, info_size);
  put32(out, header);
  put32(out, kVolumeIdAndLocalBasePath);
  put32(out, header);  // volume id
  put32(out, path_offset);
  put32(out, 0);  // no network location
  put32(out, suffix_offset);
  put32(out, volume_size);
  put32(out, 3);  // DRIVE_FIXED
  put32(out, 0);  // serial number
  // Offset of the label inside the volume id, just after its four 32-bit fields.
  put32(out, 0x10);
  out += label;
  out.push_back('\0');
  out += link.target;
  // The first NUL ends the path; the second is the empty suffix that suffix_offset points to.
  out.push_back('\0');
  out.push_back('\0');

  // The order is fixed by the format and must stay the same as in decode.
  if (flags & kHasName) put_string(out, link.description);
  if (flags & kHasWorkingDir) put_string(out, link.working_dir);
  if (flags & kHasArguments) put_string(out, link.arguments);
  if (flags & kHasIconLocation) put_string(out, link.icon_path);
  put32(out, 0);  // no extra data
  return out;
}

// Collects everything in a local Link and moves it out at the end, so a false return leaves the
// caller's link as it was.
bool decode(std::string_view bytes, Link& link) {
  Reader r(bytes);
  uint32_t size = 0, flags = 0, icon = 0, show = 0;
  uint16_t hotkey = 0;
  // The size test has to come before memcmp, which reads up to byte 20.
  if (!r.u32(0, size) || size != kHeaderSize || bytes.size() < kHeaderSize ||
      memcmp(bytes.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0)
    return false;
  // The results need no check: the full header is known to be present and the last of these reads
  // ends at byte 66.
  r.u32(20, flags);
  r.u32(56, icon);
  r.u32(60, show);
  r.u16(64, hotkey);
  Link out;
  out.icon_index = static_cast<int>(icon);
  out.show_cmd = static_cast<int>(show);
  out.hotkey = hotkey;
  size_t pos = kHeaderSize;
  if (flags & kHasIdList) {
    uint16_t n = 0;
    if (!r.u16(pos, n)) return false;
    pos += 2 + size_t{n};
    if (pos > bytes.size()) return false;
  }
  if (flags & kHasLinkInfo) {
    uint32_t info_size = 0, header = 0, info_flags = 0, path_offset = 0, suffix_offset = 0;
    // The minimum of 0x1C covers the fields read here, the last of which ends at 24 + 4 = 28. The
    // first read proves that pos is within the bytes, so the subtraction cannot wrap.
    if (!r.u32(pos, info_size) || info_size < 0x1C || info_size > bytes.size() - pos || !r.u32(pos + 4, header) ||
        !r.u32(pos + 8, info_flags) || !r.u32(pos + 16, path_offset) || !r.u32(pos + 24, suffix_offset))
      return false;
    size_t end = pos + info_size;
    if (info_flags & kVolumeIdAndLocalBasePath) {
      std::string base, suffix;
      if (!r.cstr(pos + path_offset, end, base)) return false;
      // A suffix offset of 0 means there is none. Otherwise the target is both halves joined, as
      // "C:\dir\" and "a.exe".
      if (suffix_offset && !r.cstr(pos + suffix_offset, end, suffix)) return false;
      out.target = base + suffix;
    }
    // Continues at the announced end whatever was used of the block, which also skips a block
    // without a local path.
    pos = end;
  }
  const bool unicode = flags & kIsUnicode;
  std::string relative;
  if ((flags & kHasName) && !read_string(r, pos, unicode, out.description)) return false;
  // Read even when the target is already known, because pos must pass it to reach the strings
  // after it.
  if ((flags & kHasRelativePath) && !read_string(r, pos, unicode, relative)) return false;
  if ((flags & kHasWorkingDir) && !read_string(r, pos, unicode, out.working_dir)) return false;
  if ((flags & kHasArguments) && !read_string(r, pos, unicode, out.arguments)) return false;
  if ((flags & kHasIconLocation) && !read_string(r, pos, unicode, out.icon_path)) return false;
  if (out.target.empty()) out.target = relative;  // resolved against the link's folder by the caller
  link = std::move(out);
  return true;
}

// Writes a ".tmp" file beside the target and renames it over the old one, so a failed write leaves
// the existing shortcut intact.
bool save(std::string_view path, const Link& link) {
  std::filesystem::path host;
  if (!qv::prefix::to_host(path, host)) return false;
  std::string bytes = encode(link);
  std::filesystem::path tmp = host;
  tmp += ".tmp";
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush()) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, host, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool load(std::string_view path, Link& link) {
  std::filesystem::path host;
  if (!qv::prefix::to_host(path, host)) return false;
  std::ifstream f(host, std::ios::binary);
  if (!f) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::string bytes;
  // One byte more than the limit, so that a file that is too large shows up as such instead of
  // being cut to a size that passes.
  bytes.resize(kMaxFile + 1);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short read sets the stream's fail state but is the normal case; gcount tells how much
  // arrived.
  bytes.resize(static_cast<size_t>(f.gcount()));
  if (bytes.size() > kMaxFile || !decode(bytes, link)) {
    SetLastError(ERROR_BAD_FORMAT);
    return false;
  }
  return true;
}

}  // namespace qv::shelllink
