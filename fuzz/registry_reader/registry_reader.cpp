// The registry file reader on arbitrary bytes. Besides not crashing, what it
// reads must write out as a file that reads back cleanly to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "registry/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::reg::ReadLimits limits;
  limits.max_keys = 2000;
  limits.max_values = 5000;

  qv::reg::Tree tree;
  qv::reg::read_regfile(text, tree, limits);
  std::string written = qv::reg::write_regfile(tree);

  qv::reg::Tree again;
  qv::reg::ReadResult r = qv::reg::read_regfile(written, again, limits);
  if (!r.clean()) std::abort();
  if (qv::reg::write_regfile(again) != written) std::abort();
  return 0;
}
