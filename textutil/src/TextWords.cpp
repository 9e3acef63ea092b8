// Words: whole-word tests, codes, Roman numerals, combinations, assignments.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

bool IsBoundary(char c) { return IsIn(c, View(WORD_BOUNDARIES)); }

// The occurrence at pos of a word of length len stands alone: the text's
// start or a boundary before it, the text's end or a boundary after it.
bool StandsAlone(std::string_view text, size_t pos, size_t len) {
  bool before = pos == 0 || IsBoundary(text[pos - 1]);
  bool after = pos + len >= text.size() || IsBoundary(text[pos + len]);
  return before && after;
}

// The character at i, or NUL past the end (as a C string reads).
char At(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

bool RomanValueOf(std::string_view text, int* value) {
  int v = 0;
  *value = 0;
  for (size_t k = text.size(); k-- > 0;) {
    char c = AsciiUpper(text[k]);
    char right = k + 1 < text.size() ? AsciiUpper(text[k + 1]) : '\0';
    if (c == 'I') {
      v += (right == 'V' || right == 'X') ? -1 : 1;
    } else if (c == 'V') {
      v += 5;
    } else if (c == 'X') {
      v += 10;
    } else {
      *value = v;
      return false;
    }
    // A word of I, V and X cannot overflow in practice; stop long runs anyway.
    if (v > 1000000) {
      *value = v;
      return false;
    }
  }
  *value = v;
  return true;
}

bool IsIer(std::string_view w) {
  return w.size() == 3 && AsciiUpper(w[0]) == 'I' && AsciiUpper(w[1]) == 'E' && AsciiUpper(w[2]) == 'R';
}

}  // namespace

BOOL ContainsWholeWord(const CString& text, const CString& word) {
  std::string_view t = View(text);
  std::string_view w = View(word);
  size_t pos = t.find(w);
  if (pos == std::string_view::npos) return FALSE;
  return StandsAlone(t, pos, w.size()) ? TRUE : FALSE;
}

BOOL MatchCode(const CString& pattern, const CString& code) {
  std::string_view p = View(pattern);
  std::string_view c = View(code);
  if (At(p, 0) != At(c, 0)) return FALSE;
  if (At(p, 1) == '?') return TRUE;
  if (At(p, 1) != At(c, 1)) return FALSE;
  if (At(p, 2) == '?') return TRUE;
  if (At(p, 2) != At(c, 2)) return FALSE;
  return At(p, 3) == At(c, 3) ? TRUE : FALSE;
}

BOOL RomanValue(CString text, int* value) {
  int local = 0;
  bool ok = RomanValueOf(View(text), &local);
  if (value) *value = local;
  return ok ? TRUE : FALSE;
}

BOOL MarkRomanNumerals(CString& text) {
  CStringArray words;
  SplitWords(text, words);
  bool any = false;
  std::string work(View(text));
  for (int i = 0; i < words.GetSize(); ++i) {
    std::string word(View(words[i]));
    int value = 0;
    bool qualifies = false;
    if (IsIer(word)) {
      qualifies = true;
      value = 1;
    } else if (RomanValueOf(word, &value) && value != 1) {
      qualifies = true;
    }
    if (!qualifies) continue;
    any = true;
    size_t from = 0;
    for (;;) {
      size_t pos = work.find(word, from);
      if (pos == std::string::npos) break;
      if (!StandsAlone(work, pos, word.size())) {
        from = pos + 1;
        continue;
      }
      std::string before = work.substr(0, pos);
      while (!before.empty() && (before.back() == ' ' || (before.back() >= '\t' && before.back() <= '\r'))) {
        before.pop_back();
      }
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03ld", static_cast<long>(value));
      std::string after = work.substr(pos + word.size());
      work = before + digits + after;
      from = before.size() + std::char_traits<char>::length(digits);
    }
  }
  text = Make(work);
  return any ? TRUE : FALSE;
}

void WordCombinations(const CString& text, CStringArray& out) {
  std::vector<std::string_view> words;
  ForEachToken(View(text), " ", [&](std::string_view w) { words.push_back(w); });
  struct Run {
    size_t start;
    size_t count;
  };
  std::vector<Run> runs;
  const size_t n = words.size();
  for (size_t start = 0; start < n; ++start) {
    for (size_t count = 2; start + count <= n; ++count) {
      if (count == n) continue;  // all the words: the text itself
      runs.push_back({start, count});
    }
  }
  for (size_t start = 0; start < n; ++start) runs.push_back({start, 1});
  // More words first; among equal counts, by position.
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.start < b.start;
  });
  for (const Run& r : runs) {
    std::string joined;
    for (size_t k = 0; k < r.count; ++k) {
      if (k) joined.push_back(' ');
      joined.append(words[r.start + k]);
    }
    out.Add(Make(joined));
  }
}

void SplitAssignments(CString& text, CStringArray& names, CStringArray& others) {
  names.RemoveAll();
  others.RemoveAll();
  std::vector<std::string_view> tokens;
  ForEachToken(View(text), "\" ", [&](std::string_view t) { tokens.push_back(t); });
  std::string current;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    if (t.back() == '=' && i + 1 < tokens.size()) {
      current.assign(t.substr(0, t.size() - 1));
      names.Add(Make(current));
    } else {
      std::string item = current;
      item.push_back('|');
      item.append(t);
      others.Add(Make(item));
    }
  }
}

int TruncateAtWord(CString& text, int maxLength) {
  std::string_view t = View(text);
  bool cut = false;
  while (static_cast<long long>(t.size()) > maxLength) {
    size_t space = t.rfind(' ');
    if (space == std::string_view::npos) break;
    t = t.substr(0, space);
    cut = true;
  }
  if (!cut) return 0;
  std::string result(t);
  result.append("...");
  text = Make(result);
  return 1;
}
