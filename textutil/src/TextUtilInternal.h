#pragma once
// Shared helpers of the text utilities: byte views of CStrings and the
// strtok-style token walk, without per-character allocation.

#include <cstring>
#include <string>
#include <string_view>

#include "textutil/TextUtil.h"

namespace qv::textutil {

inline std::string_view View(const CString& s) {
  return std::string_view(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
}

// A C string as its bytes up to the NUL; null counts as empty.
inline std::string_view CView(LPCSTR s) { return s ? std::string_view(s) : std::string_view(); }

inline CString Make(std::string_view v) {
  if (v.empty()) return CString();
  return CString(v.data(), static_cast<int>(v.size()));
}

inline bool IsIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Calls f(token) for each maximal run of characters not in delimiters, as
// strtok would give them. The text ends at its first NUL, as a C string.
template <class F>
void ForEachToken(std::string_view text, std::string_view delimiters, F&& f) {
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsIn(text[i], delimiters)) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !IsIn(text[j], delimiters)) ++j;
    f(text.substr(i, j - i));
    i = j;
  }
}

// Removes tags from text, counting nesting: a '<' opens a level, a '>' closes
// one; a '>' outside any tag is ordinary text. Calls keep(c) for each byte
// outside tags, in order.
template <class F>
void ForEachOutsideTags(std::string_view text, F&& keep) {
  int depth = 0;
  for (char c : text) {
    if (c == '<') {
      ++depth;
    } else if (c == '>' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      keep(c);
    }
  }
}

// atoi without undefined behaviour (values saturate at the int range).
int ParseInt(std::string_view s);

// Replaces the entities of a text without tags (MarkupToPlain and
// MarkupToSearchKey differ only in "hellip;").
std::string ReplaceEntities(std::string_view text, bool withEllipsis);

}  // namespace qv::textutil
