// Path helpers of the shell's light-weight utility library.

#include "kernel/shlwapi.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Resolves "." and ".." in a backslash path, keeping a "X:" or "\\" start.
std::string canonical(const std::string& path) {
  size_t start = 0;
  std::string head;
  if (path.size() >= 2 && path[1] == ':') {
    head = path.substr(0, 2);
    start = 2;
  }
  bool rooted = start < path.size() && path[start] == '\\';
  std::vector<std::string> parts;
  size_t pos = start;
  // The bound includes path.size(), so a trailing backslash yields one last empty part, which is
  // dropped.
  while (pos <= path.size()) {
    size_t cut = path.find('\\', pos);
    std::string part = path.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos);
    if (part == "..") {
      // "a\..\b" becomes "b". At the top of a rooted path ".." has nothing to remove and vanishes,
      // while a plain relative path keeps it: "..\x" stays.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!rooted && head.empty()) parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (cut == std::string::npos) break;
    pos = cut + 1;
  }
  std::string out = head + (rooted ? "\\" : "");
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  if (!path.empty() && path.back() == '\\' && !parts.empty()) out += '\\';
  return out;
}

}  // namespace

BOOL PathAppendA(LPSTR path, LPCSTR more) {
  if (!path || !more) return FALSE;
  std::string result;
  std::string m = more;
  // A second part with its own drive replaces the first. Otherwise its leading backslashes are
  // skipped: "C:\a" and "\b" give "C:\a\b".
  if (m.size() >= 2 && m[1] == ':') {
    result = m;
  } else {
    result = path;
    size_t skip = 0;
    while (skip < m.size() && m[skip] == '\\') ++skip;
    if (!result.empty() && result.back() != '\\' && skip < m.size()) result += '\\';
    result += m.substr(skip);
  }
  result = canonical(result);
  // The caller's buffer must hold MAX_PATH characters, the NUL included. The result is built
  // apart, so a refusal leaves path unchanged.
  if (result.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return TRUE;
}
