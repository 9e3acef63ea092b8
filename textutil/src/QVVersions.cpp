#include "textutil/QVVersions.h"

#include <cstdlib>
#include <string_view>

namespace {

// The next field of a version text (up to '.' or ','), consumed.
std::string_view NextField(std::string_view& text) {
  const size_t cut = text.find_first_of(".,");
  std::string_view field = text.substr(0, cut);
  text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  return field;
}

// atoi's reading of a field: leading blanks, a sign, then digits; values
// beyond int are clamped instead of overflowing.
long long FieldValue(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    if (value < 10'000'000'000LL) value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

}  // namespace

int CompareVersions(const char* first, const char* second) {
  if (!first || !second) return -1;
  std::string_view a = first, b = second;
  for (;;) {
    if (a.empty() && b.empty()) return 2;
    if (a.empty()) return 1;
    if (b.empty()) return 0;
    const long long fa = FieldValue(NextField(a)), fb = FieldValue(NextField(b));
    if (fa != fb) return fa < fb ? 1 : 0;
  }
}
