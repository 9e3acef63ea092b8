// Accent folding, separator trimming and folded comparison.

#include "TextUtilInternal.h"

using namespace qv::textutil;

const CString WORD_SEPARATORS(" .,;-()");
const CString TRIM_SEPARATORS(" '.,:;!?[]\"<>()=+/_-");
const CString WORD_BOUNDARIES(" '.,;");
const char WORD_DELIMITERS[] = " ,;.(<[]{}'&-:?!>)\t\n";

namespace {

// What each Windows-1252 byte folds to: null keeps the byte, "" drops it.
struct FoldTable {
  const char* to[256] = {};
  constexpr FoldTable() {
    to[0x8C] = to[0x9C] = "oe";
    for (int c = 0xC0; c <= 0xC2; ++c) to[c] = "a";
    for (int c = 0xE0; c <= 0xE5; ++c) to[c] = "a";
    to[0xC6] = to[0xE6] = "ae";
    to[0xC7] = to[0xE7] = "c";
    for (int c = 0xC8; c <= 0xCB; ++c) to[c] = "e";
    for (int c = 0xE8; c <= 0xEB; ++c) to[c] = "e";
    for (int c = 0xCD; c <= 0xCF; ++c) to[c] = "i";
    for (int c = 0xEC; c <= 0xEF; ++c) to[c] = "i";
    to[0xD1] = to[0xF1] = "n";
    to[0xD3] = to[0xD4] = to[0xD6] = "o";
    to[0xF0] = to[0xF8] = "o";
    for (int c = 0xF2; c <= 0xF6; ++c) to[c] = "o";
    for (int c = 0xD9; c <= 0xDC; ++c) to[c] = "u";
    for (int c = 0xF9; c <= 0xFC; ++c) to[c] = "u";
    to[0xDE] = "th";
    to[0xDF] = "ss";
    to[0xFD] = "y";
    to[static_cast<unsigned char>('~')] = "";
  }
};

constexpr FoldTable kFold;

// Folds into out (which may grow to twice the input); true when any byte was
// folded or dropped.
bool FoldInto(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size() * 2);
  bool changed = false;
  for (char c : in) {
    const char* to = kFold.to[static_cast<unsigned char>(c)];
    if (to) {
      out.append(to);
      changed = true;
    } else {
      out.push_back(c);
    }
  }
  for (char& c : out) c = AsciiLower(c);
  return changed;
}

std::string_view TrimSet(std::string_view text, std::string_view set) {
  size_t b = 0;
  while (b < text.size() && IsIn(text[b], set)) ++b;
  size_t e = text.size();
  while (e > b && IsIn(text[e - 1], set)) --e;
  return text.substr(b, e - b);
}

std::string SearchForm(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  std::string_view separators = View(WORD_SEPARATORS);
  for (char c : text) {
    if (!IsIn(c, separators)) stripped.push_back(c);
  }
  std::string folded;
  FoldInto(stripped, folded);
  return folded;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

BOOL FoldAccents(CString& text) {
  std::string folded;
  bool changed = FoldInto(View(text), folded);
  text = Make(folded);
  return changed ? TRUE : FALSE;
}

int CompareFolded(LPCSTR a, LPCSTR b, int whole) {
  std::string fa = SearchForm(CView(a));
  std::string fb = SearchForm(CView(b));
  // Byte order, as strcmp and strncmp give it.
  if (whole == 1) return Sign(fa.compare(fb));
  std::string_view head = std::string_view(fb).substr(0, fa.size());
  return Sign(std::string_view(fa).compare(head));
}

CString TrimSeparators(const CString& text) {
  return Make(TrimSet(View(text), View(TRIM_SEPARATORS)));
}

CString TrimSeparatorsAfterElision(const CString& text) {
  std::string_view t = View(text);
  if (t.size() > 2 && t[1] == '\'' && t != "I'm") t.remove_prefix(2);
  return Make(TrimSet(t, View(TRIM_SEPARATORS)));
}
