#pragma once
// Writes container files ("QVF"): named streams behind a chain of directory
// blocks, in the form CQVArchiveFile reads. Used by the build to make the
// sample containers and by tests to make fixtures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::archive {

struct ContainerStream {
  std::string name;  // 1 to 51 bytes, no NUL; unique within the container
  std::string data;
};

struct ContainerLayout {
  // Entries per directory block (free entries included); 0 puts every
  // entry in one block.
  size_t entries_per_block = 0;
  // Free entries (state 1) added after the streams.
  size_t free_entries = 0;
};

// Lays the container out as: "QVF", then each directory block followed by
// the data of the streams it names. Returns false with *error set when a
// name is invalid or repeated, or the container would pass 2 GiB.
bool BuildContainer(const std::vector<ContainerStream>& streams, const ContainerLayout& layout, std::string& out,
                    std::string* error = nullptr);

// Pieces for containers made by hand (damaged ones in tests): a 32-bit
// little-endian value and a 64-byte entry (name cut or left unterminated at
// 52 bytes as given).
void PutI32(std::string& out, int32_t value);
void PutEntry(std::string& out, std::string_view name, int32_t offset, int32_t size, uint8_t state);

}  // namespace qv::archive
