#pragma once
// Shell link files (".lnk", the published Shell Link binary format): what a
// desktop shortcut holds. Written with a LinkInfo block naming the target's
// local path and Unicode string data; read back from any well-formed file
// (an item-id list and extra data blocks are skipped, a target taken from
// the LinkInfo's local path and common suffix). Texts are cp1252.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::shelllink {

struct Link {
  std::string target;  // "C:\...\program.exe"
  std::string arguments;
  std::string description;
  std::string working_dir;
  std::string icon_path;
  int icon_index = 0;
  int show_cmd = 1;  // SW_SHOWNORMAL
  uint16_t hotkey = 0;
};

std::string encode(const Link& link);
// False for anything that is not a well-formed link file.
bool decode(std::string_view bytes, Link& link);

// The file named by a cp1252 Windows path; false with the last error set.
bool save(std::string_view path, const Link& link);
bool load(std::string_view path, Link& link);

}  // namespace qv::shelllink
