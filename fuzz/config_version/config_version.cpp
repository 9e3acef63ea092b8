// "Parlova.xml" is outside data: any bytes are read, and a version found is
// a part of the text that holds no quote.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QVConfigVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string version = qv::companions::ConfigVersion(text);
  if (version.size() > size) __builtin_trap();
  if (!version.empty() && text.find(version) == std::string_view::npos) __builtin_trap();
  if (version.find('"') != std::string::npos && version.find('\'') != std::string::npos) __builtin_trap();
  return 0;
}
