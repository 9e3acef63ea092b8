// Ini files are outside data: parse any bytes, query them the way the
// profile calls do, edit and write them back, and parse the result again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/profile_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto doc = qv::profile::Document::parse(bytes);
  auto sections = doc.section_names();
  size_t seen = 0;
  for (const auto& s : sections) {
    for (const auto& k : doc.key_names(s)) {
      auto v = doc.value(s, k);
      seen += v ? v->size() : 0;
    }
    seen += doc.section_lines(s).size();
    if (seen > (size_t{1} << 30)) break;
  }
  if (!sections.empty()) {
    doc.set(sections.front(), "fuzz", "value");
    doc.remove_key(sections.back(), "fuzz");
    doc.replace_section("added", {"a=1", "b"});
    doc.remove_section(sections.front());
  }
  std::string out = doc.serialize();
  auto again = qv::profile::Document::parse(out);
  if (again.line_count() < doc.line_count()) __builtin_trap();
  return 0;
}
