// A help container is outside data: any bytes are read; a container that
// reads is made of valid pages and contexts and writes back to the bytes
// it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "user/htmlhelp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv::help::HelpContainer container;
  if (!qv::help::ParseContainer(bytes, container)) return 0;
  if (container.pages.empty()) __builtin_trap();
  for (const auto& [id, page] : container.contexts)
    if (page >= container.pages.size()) __builtin_trap();
  std::string again;
  if (!qv::help::BuildContainer(container, again) || again != bytes) __builtin_trap();
  return 0;
}
