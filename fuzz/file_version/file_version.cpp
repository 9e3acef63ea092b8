// The readers of version information on arbitrary bytes: a file image's
// resource section and containers, and version blocks walked by path.
#include <cstdint>
#include <span>

#include "resource/version.h"
#include "resource/winver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  using namespace qv::resource;
  static const char* const kPaths[] = {"\\", "\\StringFileInfo\\040c04b0\\ProductVersion", "\\VarFileInfo\\Translation",
                                       "\\a\\b\\c\\d\\e"};
  VersionValue v;
  if (auto block = version_resource_of_image(bytes))
    for (const char* p : kPaths) find_version_value(*block, p, v);
  for (const char* p : kPaths) find_version_value(bytes, p, v);
  return 0;
}
