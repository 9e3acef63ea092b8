// Zip reader of the compression component: any input unpacks or is refused,
// with the output bounded, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  qv::zip::unzip_first(data, size, size_t{1} << 24, out);
  return 0;
}
