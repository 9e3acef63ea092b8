// GetFileVersionInfo and VerQueryValue: a file's version resource, read
// from the resource section of its ELF image without loading it.

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/bytes.h"
#include "base/codepage.h"
#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "resource/container.h"
#include "resource/version.h"
#include "resource/winver.h"

namespace fs = std::filesystem;

namespace qv::resource {

std::optional<std::span<const uint8_t>> elf_section(std::span<const uint8_t> image, std::string_view name) {
  ByteReader r(image);
  if (image.size() < 64 || std::memcmp(image.data(), "\x7F" "ELF", 4) != 0 || image[4] != 2 || image[5] != 1)
    return std::nullopt;
  uint64_t shoff = r.u64_at(0x28);
  uint16_t shentsize = r.u16_at(0x3A), shnum = r.u16_at(0x3C), shstrndx = r.u16_at(0x3E);
  if (shentsize < 64 || shnum == 0 || shstrndx >= shnum || !r.contains(shoff, uint64_t{shentsize} * shnum))
    return std::nullopt;
  auto header = [&](uint16_t i) { return static_cast<size_t>(shoff + uint64_t{shentsize} * i); };
  uint64_t str_off = r.u64_at(header(shstrndx) + 24), str_size = r.u64_at(header(shstrndx) + 32);
  if (!r.contains(str_off, str_size)) return std::nullopt;
  for (uint16_t i = 0; i < shnum; ++i) {
    size_t h = header(i);
    uint32_t name_at = r.u32_at(h);
    uint32_t type = r.u32_at(h + 4);
    uint64_t off = r.u64_at(h + 24), size = r.u64_at(h + 32);
    if (name_at >= str_size) continue;
    const char* s = reinterpret_cast<const char*>(image.data() + str_off + name_at);
    size_t max = static_cast<size_t>(str_size - name_at);
    size_t len = strnlen(s, max);
    if (len == max || std::string_view(s, len) != name) continue;
    if (type == 8 /* no bits */ || !r.contains(off, size)) return std::nullopt;
    return image.subspan(static_cast<size_t>(off), static_cast<size_t>(size));
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> version_resource_of_image(std::span<const uint8_t> image) {
  auto section = elf_section(image, kResourceSection);
  if (!section) return std::nullopt;
  size_t at = 0;
  while (at + kHeaderSize <= section->size()) {
    ByteReader r(section->subspan(at));
    if (r.u32() != kContainerMagic) return std::nullopt;
    uint32_t total = r.u32_at(12);
    if (total < kHeaderSize || total > section->size() - at) return std::nullopt;
    auto view = ContainerView::parse(section->subspan(at, total));
    if (!view) return std::nullopt;
    for (const auto& e : view->entries())
      if (e.type == ResourceId::from(16)) return std::vector<uint8_t>(e.data.begin(), e.data.end());
    at += (total + 15) / 16 * 16;
  }
  return std::nullopt;
}

}  // namespace qv::resource

namespace {

// The host file of a Windows name; "x.exe" with no such file but the
// program "x" beside it names the program, as the launcher reads it.
bool map_file(LPCSTR name, fs::path& host) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!qv::prefix::to_host(name, host)) return false;
  std::string_view n(name);
  std::error_code ec;
  if (!fs::exists(host, ec) && n.size() > 4 && qv::cp1252_iequals(n.substr(n.size() - 4), ".exe")) {
    fs::path bare;
    if (qv::prefix::to_host(n.substr(0, n.size() - 4), bare) && fs::exists(bare, ec)) host = bare;
  }
  return true;
}

// The version resource of a file named by a Windows path.
std::optional<std::vector<uint8_t>> version_of_file(LPCSTR name) {
  fs::path host;
  if (!map_file(name, host)) return std::nullopt;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  struct stat st;
  std::optional<std::vector<uint8_t>> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      out = qv::resource::version_resource_of_image(
          std::span(static_cast<const uint8_t*>(map), static_cast<size_t>(st.st_size)));
      ::munmap(map, static_cast<size_t>(st.st_size));
    }
  }
  ::close(fd);
  if (!out || out->size() < 6) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  return out;
}

// The buffer: the block as stored, then room for the cp1252 forms of its
// texts (each at half its UTF-16 offset, so that they never overlap).
size_t ansi_area(size_t raw) { return (raw + 3) / 4 * 4; }
size_t buffer_size(size_t raw) { return ansi_area(raw) + raw / 2 + 4; }

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR name, LPDWORD handle) {
  if (handle) *handle = 0;
  auto block = version_of_file(name);
  if (!block) return 0;
  return static_cast<DWORD>(buffer_size(block->size()));
}

BOOL GetFileVersionInfoA(LPCSTR name, DWORD, DWORD length, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto block = version_of_file(name);
  if (!block) return FALSE;
  if (length < buffer_size(block->size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<uint8_t*>(data);
  std::memset(out, 0, buffer_size(block->size()));
  std::memcpy(out, block->data(), block->size());
  // The block's own length field must describe what was copied.
  out[0] = static_cast<uint8_t>(block->size());
  out[1] = static_cast<uint8_t>(block->size() >> 8);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length) {
  if (!block || !sub_block || !buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* base = static_cast<const uint8_t*>(block);
  size_t raw = static_cast<size_t>(base[0] | (base[1] << 8));
  qv::resource::VersionValue v;
  if (!qv::resource::find_version_value(std::span(base, raw), sub_block, v) || (v.bytes == 0 && !v.text)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  if (!v.text) {
    *buffer = const_cast<uint8_t*>(base + v.offset);
    *length = static_cast<UINT>(v.bytes);
    return TRUE;
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < v.bytes; i += 2) {
    char16_t c = static_cast<char16_t>(base[v.offset + i] | (base[v.offset + i + 1] << 8));
    if (!c) break;
    text.push_back(c);
  }
  std::string ansi = qv::utf16_to_cp1252(text);
  // The cp1252 form has as many bytes as the UTF-16 value has characters.
  auto* to = const_cast<uint8_t*>(base) + ansi_area(raw) + v.offset / 2;
  std::memcpy(to, ansi.data(), ansi.size());
  to[ansi.size()] = 0;
  *buffer = to;
  *length = static_cast<UINT>(ansi.size() + 1);
  return TRUE;
}
