/*
 * Splits one basket line into its fields, passing the title alone through the tag stripper.
 */
#include "QVBasketLine.h"

namespace qv::companions {

bool ParseBasketLine(std::string_view line, QVBasketLine* out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t first = line.find('|');
  const size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
  // Also catches a line with no bar, as second is then npos too; out stays untouched.
  if (second == std::string_view::npos) return false;
  out->file.assign(line.substr(0, first));
  out->world.assign(line.substr(first + 1, second - first - 1));
  out->title = PlainTitle(line.substr(second + 1));
  return true;
}

std::string PlainTitle(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  bool tag = false;
  for (char c : title) {
    if (c == '<') tag = true;
    else if (c == '>' && tag) tag = false;
    else if (!tag) out += c;
  }
  // An unclosed "<" drops the rest: "a<b" gives "a".
  return out;
}

}  // namespace qv::companions
