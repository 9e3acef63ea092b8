#pragma once
// Unpacks the first entry of zip data: a local file header ("PK\3\4") at the
// start, its data stored (method 0) or deflated (method 8), checked against
// its CRC-32. Sizes come from the local header, from its Zip64 extra field,
// or, when the header leaves them to a data descriptor (flag bit 3), from the
// central directory or the descriptor itself.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::zip {

enum class Status {
  Ok,
  NotZip,       // no local file header at the start
  Damaged,      // truncated, inconsistent sizes, bad deflate data, CRC mismatch
  Unsupported,  // encrypted, or a method other than 0 and 8
  TooLarge,     // the output would pass the given bound
};

const char* status_text(Status s);

// out receives the unpacked bytes (empty on failure). The output never grows
// beyond maxOutput bytes.
Status unzip_first(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out);

}  // namespace qv::zip
