// Window tables are files in the prefix that other processes write: any
// bytes must read as entries of the slot asked for, or as nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xproc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  // The file as a whole (frame, then text), and the same bytes as a text.
  auto framed = qv::user::xproc::table_text(file);
  if (framed && (framed->size() + sizeof(qv::user::xproc::TableHead) != size)) __builtin_trap();
  for (std::string_view text : {framed.value_or(std::string_view()), file}) {
    for (uint32_t slot : {1u, 7u}) {
      for (const auto& e : qv::user::xproc::parse_table(text, slot)) {
        if (((e.hwnd >> 18) & 31) != slot || e.pid == 0) __builtin_trap();
        if (e.title.size() > size || e.cls.size() > size) __builtin_trap();
      }
    }
  }
  return 0;
}
