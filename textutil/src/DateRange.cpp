// French historical date phrases: "fin du XVe siècle", "premier quart du
// XXe siècle", "IIIe millénaire &avJC;", "1515", "de 4,5 M à 65 M".

#include <string>
#include <vector>

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

const char kBeforeChrist[] = "&avJC;";

bool IsLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == 0x8A || u == 0x8C || u == 0x8E ||
         u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsRomanChar(char c) { return c == 'I' || c == 'V' || c == 'X'; }

// Right after a number, an ordinal ending ("e", "er", "re", "ème", "eme")
// that ends the word makes it an ordinal: "XVe", "Ier", "2ème".
bool OrdinalSuffix(std::string_view after) {
  static const char* const kEndings[] = {"\xE8me", "eme", "er", "re", "e"};
  for (const char* ending : kEndings) {
    std::string_view e(ending);
    if (after.substr(0, e.size()) == e && (after.size() == e.size() || !IsLetter(after[e.size()]))) return true;
  }
  return false;
}

struct Piece {
  std::string_view text;
  bool number = false;
};

// Texts and numbers in order. A number starts with a digit (then digits, and
// a ',' or '.' between digits) or with I, V or X standing at the start of a
// word (then I, V and X, ending the word or followed by an ordinal suffix).
std::vector<Piece> Split(std::string_view s) {
  std::vector<Piece> pieces;
  size_t textStart = 0;
  size_t i = 0;
  auto flushText = [&](size_t end) {
    if (end > textStart) pieces.push_back({s.substr(textStart, end - textStart), false});
  };
  while (i < s.size()) {
    char c = s[i];
    size_t j = i;
    if (IsDigit(c)) {
      while (j < s.size() &&
             (IsDigit(s[j]) || ((s[j] == ',' || s[j] == '.') && j + 1 < s.size() && IsDigit(s[j + 1]) && j > i))) {
        ++j;
      }
    } else if (IsRomanChar(c) && (i == 0 || !IsLetter(s[i - 1]))) {
      while (j < s.size() && IsRomanChar(s[j])) ++j;
      if (j < s.size() && IsLetter(s[j]) && !OrdinalSuffix(s.substr(j))) j = i;  // a word such as "Il"
    }
    if (j == i) {
      ++i;
      continue;
    }
    flushText(i);
    pieces.push_back({s.substr(i, j - i), true});
    i = j;
    textStart = j;
  }
  flushText(s.size());
  return pieces;
}

// The words of a folded phrase.
std::vector<std::string> FoldedWords(const CString& phrase) {
  CString folded = phrase;
  FoldAccents(folded);
  std::vector<std::string> words;
  std::string_view f = View(folded);
  size_t i = 0;
  while (i < f.size()) {
    while (i < f.size() && !(f[i] >= 'a' && f[i] <= 'z')) ++i;
    size_t j = i;
    while (j < f.size() && f[j] >= 'a' && f[j] <= 'z') ++j;
    if (j > i) words.emplace_back(f.substr(i, j - i));
    i = j;
  }
  return words;
}

bool HasWord(const std::vector<std::string>& words, std::string_view w) {
  for (const std::string& x : words) {
    if (x == w) return true;
  }
  return false;
}

bool HasWordStarting(const std::vector<std::string>& words, std::string_view prefix) {
  for (const std::string& x : words) {
    if (x.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Part k (1-based) of d equal parts of [first, last].
void NarrowTo(int k, int d, int* first, int* last) {
  long long span = static_cast<long long>(*last) - *first + 1;
  if (span < d) return;
  long long from = *first + (k - 1) * span / d;
  long long to = *first + k * span / d - 1;
  *first = static_cast<int>(from);
  *last = static_cast<int>(to);
}

// Which part of the period the phrase names: "début", "milieu", "fin", or a
// fraction ("moitié", "tiers", "quart") with its ordinal ("premier",
// "second", "deuxième", "troisième", "dernier").
void ApplyPosition(const std::vector<std::string>& words, int* first, int* last) {
  int d = 0;
  if (HasWord(words, "moitie")) d = 2;
  else if (HasWord(words, "tiers")) d = 3;
  else if (HasWord(words, "quart")) d = 4;
  if (d) {
    int k = 1;
    if (HasWordStarting(words, "dernier")) k = d;
    else if (HasWord(words, "second") || HasWord(words, "seconde") || HasWord(words, "deuxieme")) k = 2;
    else if (HasWord(words, "troisieme")) k = 3;
    if (k > d) k = d;
    NarrowTo(k, d, first, last);
    return;
  }
  if (HasWord(words, "debut")) NarrowTo(1, 3, first, last);
  else if (HasWord(words, "milieu")) NarrowTo(2, 3, first, last);
  else if (HasWord(words, "fin")) NarrowTo(3, 3, first, last);
}

// The value of a number of digits (',' or '.' as decimal point); false
// beyond nine digits before the point.
bool DecimalValue(std::string_view digits, double* value) {
  double v = 0;
  double scale = 0;
  int intDigits = 0;
  for (char c : digits) {
    if (c == ',' || c == '.') {
      if (scale != 0) break;
      scale = 1;
      continue;
    }
    if (scale == 0) {
      if (++intDigits > 9) return false;
      v = v * 10 + (c - '0');
    } else {
      scale /= 10;
      v += (c - '0') * scale;
    }
  }
  *value = v;
  return true;
}

bool MillennialToYears(int n, bool beforeChrist, int* first, int* last) {
  if (n < 1 || n > 100) return false;
  if (beforeChrist) {
    *first = 1 - n * 1000;
    *last = 1000 - n * 1000;
  } else {
    *first = n * 1000 - 999;
    *last = n * 1000;
  }
  return true;
}

}  // namespace

void SplitAtNumbers(const CString& phrase, CStringArray& parts, CByteArray& isNumber) {
  for (const Piece& p : Split(View(phrase))) {
    parts.Add(Make(p.text));
    isNumber.Add(p.number ? 1 : 0);
  }
}

BOOL CenturyToYears(int n, BOOL beforeChrist, int* firstYear, int* lastYear) {
  if (n < 1 || n > 100 || !firstYear || !lastYear) return FALSE;
  if (beforeChrist) {
    *firstYear = 1 - n * 100;
    *lastYear = 100 - n * 100;
  } else {
    *firstYear = n * 100 - 99;
    *lastYear = n * 100;
  }
  return TRUE;
}

int ParseDateRange(CString phrase, int* firstYear, int* lastYear) {
  std::string_view s = View(phrase);
  std::vector<Piece> pieces = Split(s);
  const bool beforeChrist = s.find(kBeforeChrist) != std::string_view::npos;
  const std::vector<std::string> words = FoldedWords(phrase);
  const bool millennium = HasWordStarting(words, "mill");
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].number) continue;
    std::string_view num = pieces[i].text;
    std::string_view after = i + 1 < pieces.size() ? pieces[i + 1].text : std::string_view();
    int first = 0;
    int last = 0;
    bool ordinal = false;
    int n = 0;
    if (IsRomanChar(num[0])) {
      if (!RomanValue(Make(num), &n)) continue;
      ordinal = true;
    } else {
      double v = 0;
      if (!DecimalValue(num, &v)) continue;
      n = static_cast<int>(v);
      ordinal = OrdinalSuffix(after);
    }
    if (ordinal) {
      bool ok = millennium ? MillennialToYears(n, beforeChrist, &first, &last)
                           : CenturyToYears(n, beforeChrist ? TRUE : FALSE, &first, &last) != FALSE;
      if (!ok) continue;
      ApplyPosition(words, &first, &last);
    } else {
      first = last = beforeChrist ? -n : n;
    }
    if (firstYear) *firstYear = first;
    if (lastYear) *lastYear = last;
    return 1;
  }
  return -1;
}

int ParseDateRange(CString phrase, double* firstDate, double* lastDate) {
  std::string_view s = View(phrase);
  std::vector<Piece> pieces = Split(s);
  double lo[2] = {0, 0};
  double hi[2] = {0, 0};
  int count = 0;
  for (size_t i = 0; i < pieces.size() && count < 2; ++i) {
    if (!pieces[i].number) continue;
    std::string_view num = pieces[i].text;
    std::string_view after = i + 1 < pieces.size() ? pieces[i + 1].text : std::string_view();
    // "&avJC;" anywhere after a date makes it a year before Christ.
    size_t end = static_cast<size_t>(num.data() - s.data()) + num.size();
    bool beforeChrist = s.find(kBeforeChrist, end) != std::string_view::npos;
    if (IsRomanChar(num[0])) {
      int n = 0;
      int first = 0;
      int last = 0;
      if (!RomanValue(Make(num), &n) || !CenturyToYears(n, beforeChrist ? TRUE : FALSE, &first, &last)) continue;
      lo[count] = first;
      hi[count] = last;
    } else {
      double v = 0;
      if (!DecimalValue(num, &v)) continue;
      size_t k = 0;
      while (k < after.size() && after[k] == ' ') ++k;
      if (k < after.size() && after[k] == 'M' && (k + 1 >= after.size() || !IsLetter(after[k + 1]))) v *= 1e6;
      if (beforeChrist) v = -v;
      lo[count] = hi[count] = v;
    }
    ++count;
  }
  if (count == 0) return -1;
  if (firstDate) *firstDate = lo[0];
  if (lastDate) *lastDate = hi[count - 1];
  return count;
}
