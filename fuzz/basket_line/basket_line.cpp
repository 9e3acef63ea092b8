// The basket list is written by the viewer and may be edited or damaged:
// any bytes are read line by line as the presentation assistant does, and
// a line read keeps what it was made of.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QVBasketLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::companions::QVBasketLine entry;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!qv::companions::ParseBasketLine(line, &entry)) continue;
    // The file and world hold no "|"; nothing is longer than its line, and
    // no tag survives in the title.
    if (entry.file.find('|') != std::string::npos || entry.world.find('|') != std::string::npos) __builtin_trap();
    if (entry.file.size() + entry.world.size() + entry.title.size() + 2 > line.size()) __builtin_trap();
    if (entry.title.find('<') != std::string::npos) __builtin_trap();
  }
  return 0;
}
