#pragma once
// Version resources (RT_VERSION): the block tree the resource compiler
// writes and GetFileVersionInfo hands out, and the look-up of a value by its
// path ("\", "\StringFileInfo\040c04b0\ProductVersion",
// "\VarFileInfo\Translation").
//
// Each block: u16 length of the whole block, u16 value length (characters
// with the NUL for text, bytes for binary), u16 type (1 text, 0 binary), the
// key as NUL-terminated UTF-16, padding to 4 bytes, the value, padding to 4
// bytes, then the child blocks, each starting on 4 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::resource {

struct VersionNode {
  std::u16string key;
  bool text = false;
  std::u16string text_value;      // without the NUL, when text
  std::vector<uint8_t> binary;    // when not text
  std::vector<VersionNode> children;
};

// VS_FIXEDFILEINFO's signature and layout (13 u32, 52 bytes).
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr size_t kFixedFileInfoSize = 52;

// The bytes of a block and its children; nullopt when the block is too large
// for its 16-bit length.
std::optional<std::vector<uint8_t>> write_version(const VersionNode& root);

// Where a value lies in a version block (offsets from the block's start).
struct VersionValue {
  size_t offset = 0;
  size_t bytes = 0;         // bytes of the value as stored
  uint16_t value_length = 0;
  bool text = false;
};

// Finds the value at `path` (cp1252, '\'-separated, keys compared without
// regard to ASCII case; "\" or "" is the root's value). False for a
// missing key or a damaged block.
bool find_version_value(std::span<const uint8_t> block, std::string_view path, VersionValue& out);

}  // namespace qv::resource
