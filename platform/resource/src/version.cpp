// Version blocks: written by the resource compiler, walked by VerQueryValue.

#include "resource/version.h"

#include "base/bytes.h"
#include "base/codepage.h"

namespace qv::resource {

namespace {

bool write_node(const VersionNode& n, ByteWriter& w, int depth) {
  if (depth > 16) return false;
  size_t start = w.size();
  w.u16(0);  // length, patched below
  w.u16(static_cast<uint16_t>(n.text ? (n.text_value.empty() ? 0 : n.text_value.size() + 1) : n.binary.size()));
  w.u16(n.text ? 1 : 0);
  w.utf16z(n.key);
  w.align(4);
  if (n.text) {
    if (!n.text_value.empty()) w.utf16z(n.text_value);
  } else {
    w.bytes(n.binary);
  }
  for (const auto& c : n.children) {
    w.align(4);
    if (!write_node(c, w, depth + 1)) return false;
  }
  size_t length = w.size() - start;
  if (length > 0xFFFF) return false;
  w.data()[start] = static_cast<uint8_t>(length);
  w.data()[start + 1] = static_cast<uint8_t>(length >> 8);
  return true;
}

bool key_equals(std::u16string_view key, std::string_view want) {
  std::u16string w = cp1252_to_utf16(want);
  if (key.size() != w.size()) return false;
  auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (size_t i = 0; i < key.size(); ++i)
    if (lower(key[i]) != lower(w[i])) return false;
  return true;
}

// One block at `at`, bounded by `end`: its key, value and children's range.
struct Block {
  size_t start = 0, end = 0;
  std::u16string key;
  VersionValue value;
  size_t children = 0;
};

bool read_block(std::span<const uint8_t> data, size_t at, size_t limit, Block& b) {
  ByteReader r(data.first(limit));
  if (!r.seek(at)) return false;
  uint16_t length = r.u16();
  uint16_t value_length = r.u16();
  uint16_t type = r.u16();
  if (!r.ok() || length < 6 || length > limit - at || type > 1) return false;
  ByteReader in(data.subspan(0, at + length));
  in.seek(r.pos());
  if (!in.utf16z(b.key)) return false;
  in.align(4);
  b.start = at;
  b.end = at + length;
  b.value.text = type == 1;
  b.value.value_length = value_length;
  b.value.offset = in.pos();
  b.value.bytes = b.value.text ? size_t{value_length} * 2 : value_length;
  if (b.value.offset > b.end || b.value.bytes > b.end - b.value.offset) {
    // Some writers count a text value's bytes, not its characters.
    if (b.value.text && value_length <= b.end - b.value.offset) {
      b.value.bytes = value_length;
      b.value.value_length = static_cast<uint16_t>(value_length / 2);
    } else {
      return false;
    }
  }
  size_t children = b.value.offset + b.value.bytes;
  children = (children + 3) / 4 * 4;
  b.children = children < b.end ? children : b.end;
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> write_version(const VersionNode& root) {
  ByteWriter w;
  if (!write_node(root, w, 0)) return std::nullopt;
  return std::move(w.data());
}

bool find_version_value(std::span<const uint8_t> block, std::string_view path, VersionValue& out) {
  Block b;
  if (!read_block(block, 0, block.size(), b)) return false;
  size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && path[pos] == '\\') ++pos;
    if (pos >= path.size()) break;
    size_t cut = path.find('\\', pos);
    std::string_view want = path.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
    pos = cut == std::string_view::npos ? path.size() : cut;
    bool found = false;
    for (size_t at = b.children; at + 6 <= b.end;) {
      Block c;
      if (!read_block(block, at, b.end, c)) return false;
      if (key_equals(c.key, want)) {
        b = c;
        found = true;
        break;
      }
      at = (c.end + 3) / 4 * 4;
    }
    if (!found) return false;
  }
  out = b.value;
  return true;
}

}  // namespace qv::resource
