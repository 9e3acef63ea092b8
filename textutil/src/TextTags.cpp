// Removing tags and entities from markup.

#include <vector>

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

struct Entity {
  const char* name;  // including the ';'
  const char* text;
  bool exact;        // compared with case
};

// Looked up in this order; the first match wins.
const Entity kEntities[] = {
    {"amp;", "&", false},     {"oelig;", "oe", true},  {"OELIG;", "OE", true},  {"aelig;", "ae", true},
    {"AELIG;", "AE", true},   {"ensC;", "C", false},   {"ensD;", "D", false},   {"ensN;", "N", false},
    {"ensQ;", "Q", false},    {"ensR;", "R", false},   {"ensZ;", "Z", false},   {"nbsp;", " ", false},
    {"hellip;", "...", false}, {"apos;", "", false},   {"laquo;", "", false},   {"raquo;", "", false},
    {"rsquo;", "", false},    {"breve;", "", false},   {"deg;", "", false},
};

// An entity name runs from after '&' to its ';' and holds letters, digits
// and '#' only; a bare '&' in text is left alone.
size_t EntityNameLength(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size()) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c == ';') return i == 0 ? 0 : i + 1;
    bool nameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
    if (!nameChar) return 0;
    ++i;
  }
  return 0;
}

}  // namespace

namespace qv::textutil {

std::string ReplaceEntities(std::string_view text, bool withEllipsis) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    size_t len = c == '&' ? EntityNameLength(text.substr(i + 1)) : 0;
    if (len == 0) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::string_view name = text.substr(i + 1, len);
    const Entity* hit = nullptr;
    for (const Entity& e : kEntities) {
      if (!withEllipsis && std::string_view(e.name) == "hellip;") continue;
      if (e.exact ? name == e.name : EqualsNoCase(name, e.name)) {
        hit = &e;
        break;
      }
    }
    if (hit) {
      out.append(hit->text);
    } else {
      out.push_back(name[0]);
    }
    i += 1 + len;
  }
  return out;
}

}  // namespace qv::textutil

void StripTagsExcept(CString& text, const CString& name) {
  std::string_view t = View(text);
  std::string_view keepName = View(name);
  size_t first = t.find('<');
  if (first == std::string_view::npos) return;
  std::string result(t.substr(0, first));
  int depth = 1;
  bool removing = true;
  for (size_t i = first + 1; i < t.size(); ++i) {
    char c = t[i];
    if (c == '<') {
      ++depth;
      std::string_view after = t.substr(i + 1);
      bool kept = StartsWith(after, keepName) ||
                  (!after.empty() && after[0] == '/' && StartsWith(after.substr(1), keepName));
      removing = !kept;
    } else if (c == '>') {
      // A '>' outside any tag is text, not the end of a level.
      if (depth > 0) --depth;
    }
    if (!removing) result.push_back(c);
    if (depth == 0) removing = false;
  }
  text = Make(result);
}

void StripTags(CString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.GetLength()));
  ForEachOutsideTags(View(text), [&](char c) { out.push_back(c); });
  text = Make(out);
}

void StripNamedTags(CString& text, const CStringArray& names) {
  std::vector<std::string> upper;
  for (int i = 0; i < names.GetSize(); ++i) {
    std::string n(View(names[i]));
    for (char& c : n) c = AsciiUpper(c);
    if (!n.empty()) upper.push_back(std::move(n));
  }
  std::string_view t = View(text);
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '<') {
      size_t nameStart = i + 1;
      if (nameStart < t.size() && t[nameStart] == '/') ++nameStart;
      size_t close = t.find('>', i + 1);
      bool strip = false;
      if (close != std::string_view::npos) {
        for (const std::string& n : upper) {
          if (nameStart + n.size() >= t.size()) continue;
          bool same = true;
          for (size_t k = 0; k < n.size() && same; ++k) same = AsciiUpper(t[nameStart + k]) == n[k];
          char next = t[nameStart + n.size()];
          if (same && (next == ' ' || next == '>' || next == '=')) {
            strip = true;
            break;
          }
        }
      }
      if (strip) {
        i = close + 1;
        continue;
      }
    }
    out.push_back(t[i]);
    ++i;
  }
  text = Make(out);
}

void MarkupToPlain(CString& text) {
  std::string plain;
  plain.reserve(static_cast<size_t>(text.GetLength()));
  ForEachOutsideTags(View(text), [&](char c) { plain.push_back(c); });
  text = Make(ReplaceEntities(plain, true));
}

void MarkupToSearchKey(CString& text) {
  std::string_view t = View(text);
  if (!t.empty() && t[0] == '*') t.remove_prefix(1);
  std::string plain;
  plain.reserve(t.size());
  ForEachOutsideTags(t, [&](char c) { plain.push_back(c); });
  std::string replaced = ReplaceEntities(plain, false);
  std::string key;
  key.reserve(replaced.size());
  std::string_view separators = View(WORD_SEPARATORS);
  for (char c : replaced) {
    if (IsIn(c, separators) || c == '\'' || c == '/') continue;
    key.push_back(c);
  }
  text = Make(key);
  FoldAccents(text);
}

void RemoveLineControls(CString& text) {
  std::string out;
  std::string_view t = View(text);
  out.reserve(t.size());
  for (char c : t) {
    if (c == '\x85' || c == '\t' || c == '\n' || c == '\r') continue;
    out.push_back(c);
  }
  text = Make(out);
}
