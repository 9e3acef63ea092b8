#pragma once
// Packs one file into zip data: a local file header, the deflated bytes, a
// central directory of one entry and its end record. What UnzipBuffer reads.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::zip {

struct DosTime {
  uint16_t time = 0;           // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = (0 << 9) | (1 << 5) | 1;  // (year - 1980) << 9 | month << 5 | day
};

// False when the data cannot be packed (4 GiB or more, or a deflate failure).
bool pack_one(std::string_view name, const uint8_t* data, size_t size, DosTime when, std::vector<uint8_t>& out);

}  // namespace qv::zip
