#pragma once
// Whole-file reads and writes through the kernel's file API (paths go through
// the prefix). Pictures are read into memory once and parsed with bounds
// checks from there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/windef.h"

namespace qv::imaging {

// Files larger than this are refused as pictures.
constexpr uint64_t kMaxPictureFileBytes = 256u << 20;

// False when the file cannot be opened or read, or is too large.
bool ReadFileBytes(LPCSTR fileName, std::vector<uint8_t>& out);
// Creates (truncates) the file and writes all bytes; false on any failure
// (a partly written file is left as it is).
// opened (when given) tells whether the file could be created.
bool WriteFileBytes(LPCSTR fileName, const void* data, size_t size, bool* opened = nullptr);

}  // namespace qv::imaging
