// Outline to plan file.
#include "navcontrols/tools/QVPlanOutline.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/codepage.h"

namespace qv::navtools {

namespace {

// Decodes one UTF-8 character at s[i]; 0 bytes for an invalid sequence.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  // The length check comes before the loop, so a sequence cut off by the end of the field is
  // refused without reading past it.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts with c = 2, becomes 0x82, then 0x20AC.
    c = (c << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by the sequence length, so C0 80, which decodes to 0 in two bytes, fails
  // against 0x80.
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// A field of the line in Windows-1252; false with a message.
bool ToCp1252(std::string_view field, const char* what, std::string& out, std::string& message) {
  out.clear();
  for (size_t i = 0; i < field.size();) {
    char32_t c = 0;
    const size_t n = DecodeUtf8(field, i, c);
    if (n == 0) {
      message = std::string("invalid UTF-8 in the ") + what;
      return false;
    }
    const int byte = qv::unicode_to_cp1252(c);
    // Control characters are refused whatever byte the conversion gives; this also keeps NUL out
    // of the fields, which PutString relies on.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || byte < 0) {
      char code[16];
      std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(c));
      message = std::string("the ") + what + " holds " + code + ", which Windows-1252 cannot represent here";
      return false;
    }
    out.push_back(static_cast<char>(byte));
    i += n;
  }
  return true;
}

// The terminating NUL is all that separates strings in the plan, so s must not hold one itself.
void PutString(std::string& plan, const std::string& s) {
  plan += s;
  plan.push_back('\0');
}

}  // namespace

bool OutlineToPlan(std::string_view outline, std::string& plan, OutlineError& error) {
  // Reserves four bytes for the entry count, which is known only after the loop.
  plan.assign(4, '\0');
  error = OutlineError{};
  if (outline.substr(0, 3) == "\xEF\xBB\xBF") outline.remove_prefix(3);
  // The keys of the open entries, one per level.
  std::vector<std::string> open;
  uint32_t count = 0;
  int number = 0;
  const auto fail = [&](const std::string& message) {
    error.line = number;
    error.message = message;
    plan.clear();
    return false;
  };
  size_t start = 0;
  // The bound is inclusive so that an empty outline still makes one pass; it ends at the break
  // below and gives a plan of four zero bytes.
  while (start <= outline.size()) {
    size_t end = outline.find('\n', start);
    if (end == std::string_view::npos) end = outline.size();
    std::string_view line = outline.substr(start, end - start);
    const bool last = end == outline.size();
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() && last) break;
    // Only a "#" in the first column marks a comment; after indentation it is part of a key.
    if (line.empty() || line.front() == '#' || line.find_first_not_of(" \t") == std::string_view::npos) continue;

    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent < line.size() && line[indent] == '\t')
      return fail("a TAB right after the indentation: an empty key, or a tab in the indentation (use two spaces a level)");
    if (indent % 2 != 0) return fail("an odd indentation (use two spaces a level)");
    const size_t level = indent / 2;
    // open.size() is the previous entry's level plus one, or 0 before the first entry, which must
    // therefore be unindented.
    if (level > open.size()) return fail("the indentation goes more than one level deeper than the entry above");

    const std::string_view body = line.substr(indent);
    const size_t tab = body.find('\t');
    if (tab == std::string_view::npos) return fail("no TAB between the key and the label");
    const std::string_view keyText = body.substr(0, tab);
    const std::string_view labelText = body.substr(tab + 1);
    if (keyText.empty()) return fail("an empty key");
    if (labelText.find('\t') != std::string_view::npos) return fail("more than one TAB (the label holds a TAB)");
    std::string key, label, message;
    if (!ToCp1252(keyText, "key", key, message) || !ToCp1252(labelText, "label", label, message))
      return fail(message);
    if (count == UINT32_MAX) return fail("too many entries");

    // Cutting to the new level leaves the parent last, so this must precede open.back(). With A,
    // B, C open at levels 0 to 2, a new level 1 entry D leaves only A, its parent, and the list
    // becomes A, D.
    open.resize(level);
    PutString(plan, key);
    PutString(plan, label);
    PutString(plan, level > 0 ? open.back() : std::string());
    open.push_back(key);
    ++count;
  }
  // The count goes in low byte first: 258 entries give 02 01 00 00.
  for (int i = 0; i < 4; ++i) plan[static_cast<size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return true;
}

}  // namespace qv::navtools
