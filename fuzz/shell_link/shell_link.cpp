// Shortcut files come from the desktop folder: any bytes must read as a link
// or be refused, and an accepted link written again must read back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/shelllink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv::shelllink::Link link;
  if (!qv::shelllink::decode(bytes, link)) return 0;
  if (link.target.size() > size || link.arguments.size() > size) __builtin_trap();
  // A target with a NUL cannot be written as the link's local path.
  if (link.target.find('\0') != std::string::npos) return 0;
  qv::shelllink::Link again;
  if (!qv::shelllink::decode(qv::shelllink::encode(link), again)) __builtin_trap();
  if (again.target != link.target || again.arguments != link.arguments || again.description != link.description ||
      again.icon_path != link.icon_path || again.icon_index != link.icon_index)
    __builtin_trap();
  return 0;
}
