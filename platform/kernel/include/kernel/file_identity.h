#pragma once
// What tells a file replaced or rewritten from the one seen before, for
// readers that keep what they made of a file (an open container, decoded
// pictures): device, inode, size and modification time.

#include <cstdint>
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

}  // namespace qv::prefix
