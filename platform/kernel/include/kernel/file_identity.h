#pragma once
// What tells a file replaced or rewritten from the one seen before, for
// readers that keep what they made of a file (an open container, decoded
// pictures): device, inode, size and modification time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::prefix {

struct file_identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const file_identity&) const = default;
};

// The identity of the file a cp1252 path names (links followed); false when
// the path cannot be mapped or names nothing.
bool identity_of(std::string_view path, file_identity& out);
// The identity of a host file (links followed), without mapping a path: for
// readers that remember where a file was found and check it is still the
// same one there. False when nothing is there.
bool identity_of_host(const std::filesystem::path& host, file_identity& out);
// The bytes of a regular host file, with one open, one status and reads to
// its end, and the identity of what was read when asked for. False when it
// cannot be opened, is no regular file or is larger than max_bytes; a file
// that shrank meanwhile is taken as far as it was read (out is shorter than
// the identity's size).
bool read_host_file(const std::filesystem::path& host, std::string& out, file_identity* identity = nullptr,
                    uintmax_t max_bytes = UINTMAX_MAX);

}  // namespace qv::prefix
