#pragma once
// Plan files from outlines: what the build tool qv_make_plan does, as a
// function its tests call.
//
// The outline is UTF-8 text (an optional byte-order mark first). Lines that
// start with "#" and blank lines are ignored. Every other line is one entry:
// two spaces of indentation per level (no tabs there), the key, one TAB, the
// label. The parent is the nearest less-indented entry above; a top-level
// entry has no parent (an empty parent key in the plan). The key must not be
// empty; key and label must not hold a TAB, a control character or a
// character Windows-1252 cannot represent. The plan lists the entries in
// outline order, which is depth-first.

#include <string>
#include <string_view>

namespace qv::navtools {

struct OutlineError {
  int line = 0;  // 1-based line of the outline
  std::string message;
};

// The bytes of the plan file; false (and error) for a malformed outline.
bool OutlineToPlan(std::string_view outline, std::string& plan, OutlineError& error);

}  // namespace qv::navtools
