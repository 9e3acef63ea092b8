// Icon and cursor images of resource libraries: the DIB decoder of the
// windowing layer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "user/user.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<uint32_t> color;
  std::vector<uint8_t> mask;
  if (qv::user::decode_icon_image(data, size, &w, &h, &color, &mask)) {
    if (color.size() != static_cast<size_t>(w) * h || mask.size() != color.size()) __builtin_trap();
  }
  return 0;
}
