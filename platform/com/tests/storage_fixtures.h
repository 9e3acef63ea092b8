#pragma once
// Compound file images built in code for the storage tests: trees written by
// our writer, readers that turn an image back into a flat listing, and
// damaged variants.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cfb_node.h"
#include "com/storage.h"

namespace qv::storage_test {

// Deterministic content for a stream.
std::vector<uint8_t> pattern(uint32_t seed, size_t n);

// Builders of in-memory trees.
cfb::Node& add_storage(cfb::Node& parent, std::u16string name);
void add_stream(cfb::Node& parent, std::u16string name, std::vector<uint8_t> bytes);
std::shared_ptr<cfb::Node> new_root();

// A tree with streams on both sides of the mini stream cutoff, empty
// streams, nested storages, a storage of more than 100 elements and
// non-ASCII names.
std::shared_ptr<cfb::Node> sample_tree();

// Writes a tree with our writer.
std::vector<uint8_t> write_image(cfb::Node& root);

// Every element by path ("Sub/Inner"); storages map to "<storage>".
using Listing = std::map<std::string, std::vector<uint8_t>>;
Listing list_tree(const cfb::Node& root);
// Reads through the interfaces; an element that fails to open is listed as
// "<error XXXXXXXX>".
Listing list_storage(IStorage* storage);

// A written image with accessors to patch it.
struct Image {
  std::vector<uint8_t> bytes;
  uint32_t sector_size() const { return 512; }
  size_t sector_offset(uint32_t id) const { return (size_t{id} + 1) * 512; }
  uint32_t u32(size_t off) const;
  void set_u32(size_t off, uint32_t v);
  void set_u64(size_t off, uint64_t v);
  uint32_t fat(uint32_t id) const;  // the table is assumed to lie in the header's first sectors
  void set_fat(uint32_t id, uint32_t v);
  // Offset of directory entry i (the directory is written in consecutive sectors).
  size_t entry(uint32_t i) const;
  // Index of the entry with this name.
  uint32_t find(std::u16string_view name) const;
  uint32_t start_of(std::u16string_view name) const;
};

// Damaged images, each with a name for the regression corpus.
struct Damaged {
  std::string name;
  std::vector<uint8_t> bytes;
  // Whether opening the root already fails (else a stream in it fails).
  bool open_fails;
};
std::vector<Damaged> damaged_images();

}  // namespace qv::storage_test
