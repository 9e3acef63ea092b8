#pragma once
// The resource container a language resource library carries: a directory of
// (type, name, language) -> bytes, in one blob that the library exports under
// the symbol kContainerSymbol. Types and names are ordinals (1..65535) or
// upper-cased cp1252 strings, as Windows keys its resource directories.
//
// Layout (little-endian):
//   header  "QVRS", u16 version (1), u16 0, u32 entry count, u32 total size
//   entries u32 type ref, u32 name ref, u16 language, u16 0, u32 offset, u32 size
//   then strings (u16 length + bytes) and data, anywhere inside total size.
// A ref below 0x10000 is an ordinal; 0x80000000 | offset names a string.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::resource {

inline constexpr char kContainerSymbol[] = "qv_resource_image";
inline constexpr uint32_t kContainerMagic = 0x53525651;  // "QVRS"
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kEntrySize = 20;

// What the library exports: the blob and its size.
struct ContainerImage {
  uint32_t magic;
  uint32_t size;
  const unsigned char* data;
};

// A resource type or name: an ordinal, or a string (upper-cased).
struct ResourceId {
  uint16_t ordinal = 0;  // 0: a string
  std::string name;

  static ResourceId from(uint16_t ordinal) { return ResourceId{ordinal, {}}; }
  // "#123" is the ordinal 123, as FindResource reads it; other strings are
  // upper-cased. False for an empty string or an ordinal out of range.
  static std::optional<ResourceId> from_string(std::string_view s);
  bool operator==(const ResourceId&) const = default;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  uint16_t language = 0;
  std::span<const uint8_t> data;
};

// A validated view of a blob (the bytes stay owned by the caller). parse()
// checks every offset and size against the blob; a damaged blob gives
// nullopt.
class ContainerView {
 public:
  static std::optional<ContainerView> parse(std::span<const uint8_t> blob);

  const std::vector<ResourceEntry>& entries() const { return m_entries; }
  // Language choice: `language` exactly, then LANG_NEUTRAL, then the same
  // primary language, then the first of that type and name. -1 means any
  // (neutral first).
  const ResourceEntry* find(const ResourceId& type, const ResourceId& name, int language = -1) const;

 private:
  std::vector<ResourceEntry> m_entries;
};

class ContainerWriter {
 public:
  // False when (type, name, language) is already present.
  bool add(const ResourceId& type, const ResourceId& name, uint16_t language, std::vector<uint8_t> data);
  bool contains(const ResourceId& type, const ResourceId& name, uint16_t language) const;
  std::vector<uint8_t> finish() const;

 private:
  struct Item {
    ResourceId type, name;
    uint16_t language;
    std::vector<uint8_t> data;
  };
  std::vector<Item> m_items;
};

}  // namespace qv::resource
