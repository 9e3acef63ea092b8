/*
 * Reduces UTF-8 text to folded words (lower case, Latin accents removed) so that different
 * spellings compare equal, and measures how close two words are. NextChar decodes one character at
 * a time, IsWordChar tells whether it belongs to a word or separates two, and AppendFolded writes
 * its folded form; the word lists and keys are built on these three. Stop-words and lemmas expect
 * words that are already folded. Nothing is kept between calls.
 */
#include "contentserver/QVFold.h"

#include <algorithm>
#include <array>

namespace qv::contentserver {

namespace {

// Folded forms of U+00C0..U+00FF (lower case, no accent); "" for the two
// signs of the block (multiplication, division).
constexpr std::array<const char*, 64> kLatin1 = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",  // C0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",  // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};  // F0

}  // namespace

bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;  // feminine and masculine ordinals, micro
  if (c <= 0xFF) return c != 0xD7 && c != 0xF7;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  // Punctuation, symbols and the replacement character are separators;
  // other characters (letters of other scripts) make words.
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE30 && c <= 0xFE4F) return false;
  // U+FFF0 to U+FFFF separate words, among them the U+FFFD that NextChar gives for bad bytes;
  // characters above them make words.
  if (c >= 0xFFF0) return c > 0xFFFF;
  return c != 0x02C6 && c != 0x02DC;  // circumflex and tilde accents of cp1252
}

char32_t LowerChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x152:  // OE
    case 0x160:  // S caron
    case 0x17D:  // Z caron
      return c + 1;
    case 0x178:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

void AppendFolded(char32_t c, std::string& out) {
  c = LowerChar(c);
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (c >= 0xC0 && c <= 0xFF) {
    out += kLatin1[c - 0xC0];
    return;
  }
  switch (c) {
    case 0xAA:
      out += 'a';
      return;
    case 0xBA:
      out += 'o';
      return;
    case 0xB5:
      out += "mu";
      return;
    case 0x153:
      out += "oe";
      return;
    case 0x161:
      out += 's';
      return;
    case 0x17E:
      out += 'z';
      return;
    default:
      AppendUtf8(c, out);
  }
}

// Decodes the character at pos and moves pos past it; pos must be below text.size(), which is not
// checked. A malformed or truncated sequence gives U+FFFD and advances one byte only, so loops
// over the text still end and good characters after a bad byte are still read.
char32_t NextChar(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    if (pos + static_cast<size_t>(i) >= text.size() || (byte(pos + static_cast<size_t>(i)) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(pos + static_cast<size_t>(i)) & 0x3F);
  }
  // The minimum refuses overlong forms: the bytes C0 AF would decode to 0x2F, below the 0x80 that
  // a two-byte sequence must reach.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<size_t>(extra) + 1;
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendFoldedText(std::string_view text, std::string& out) {
  bool inWord = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = NextChar(text, pos);
    if (IsWordChar(c)) {
      // The blank goes in before a word, not after one, so no trailing blank is added, and text
      // appended to a filled string starts as a new word. "L'Été" gives "l ete".
      if (!inWord && !out.empty() && out.back() != ' ') out += ' ';
      AppendFolded(c, out);
      inWord = true;
    } else {
      inWord = false;
    }
  }
}

std::vector<std::string> FoldedWords(std::string_view text) {
  std::vector<std::string> words;
  std::string cur;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = NextChar(text, pos);
    if (IsWordChar(c)) {
      AppendFolded(c, cur);
    } else if (!cur.empty()) {
      words.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

std::string FoldedKey(std::string_view text) {
  std::string out;
  AppendFoldedText(text, out);
  return out;
}

bool IsStopWord(std::string_view w) {
  static constexpr std::string_view kStop[] = {
      "a",   "au",  "aux",  "avec", "ce",  "ces", "cet", "cette", "d",   "dans", "de", "des", "du",
      "en",  "et",  "l",    "la",   "le",  "les", "ou",  "par",   "pour", "qu",  "que", "qui", "s",
      "sa",  "sans", "se",  "ses",  "son", "sur", "un",  "une",   "y"};
  // The search needs kStop in ascending byte order: an entry put out of place could make words of
  // the list go unfound.
  return std::binary_search(std::begin(kStop), std::end(kStop), w);
}

std::string Lemma(std::string_view w) {
  const auto ends = [&](std::string_view s) { return w.size() >= s.size() && w.substr(w.size() - s.size()) == s; };
  if (w.size() < 4) return std::string(w);
  // The longer ending is tested first: "chateaux" gives "chateau" here, where the next rule, meant
  // for "chevaux" and "cheval", would make it "chateal".
  if (ends("eaux")) return std::string(w.substr(0, w.size() - 1));
  if (ends("aux")) return std::string(w.substr(0, w.size() - 3)) + "al";
  if (ends("oux")) return std::string(w.substr(0, w.size() - 1));
  if (ends("s") && !ends("ss") && !ends("us") && !ends("is") && !ends("as") && !ends("os"))
    return std::string(w.substr(0, w.size() - 1));
  return std::string(w);
}

namespace {

std::u32string Chars(std::string_view s) {
  std::u32string out;
  size_t pos = 0;
  while (pos < s.size()) out += NextChar(s, pos);
  return out;
}

}  // namespace

// Counts insertions, deletions, substitutions and swaps of neighbours, by characters rather than
// bytes. A distance over the limit comes back as limit + 1, so the result is exact only up to the
// limit.
int EditDistance(std::string_view a8, std::string_view b8, int limit) {
  const std::u32string a = Chars(a8), b = Chars(b8);
  const size_t n = a.size(), m = b.size();
  const int gap = static_cast<int>(n > m ? n - m : m - n);
  if (gap > limit) return limit + 1;
  // Three rows of the Damerau-Levenshtein table (optimal string alignment).
  std::vector<int> prev2(m + 1), prev(m + 1), cur(m + 1);
  for (size_t j = 0; j <= m; ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; ++i) {
    cur[0] = static_cast<int>(i);
    int rowMin = cur[0];
    for (size_t j = 1; j <= m; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int d = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      // Two swapped neighbours cost 1, counted from two rows back: "lopu" and "loup" are 1 apart,
      // not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, prev2[j - 2] + 1);
      cur[j] = d;
      rowMin = std::min(rowMin, d);
    }
    // Once a whole row is over the limit no later cell can come back under it. This holds for
    // swaps too: a cell two rows back, plus 1, is never less than the cell below it in this row.
    if (rowMin > limit) return limit + 1;
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  return std::min(prev[m], limit + 1);
}

int ApproximateLimit(size_t characters) {
  if (characters < 4) return 0;
  return characters < 8 ? 1 : 2;
}

size_t CharCount(std::string_view text) {
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    NextChar(text, pos);
    ++n;
  }
  return n;
}

// Gives the word with each character left out in turn, sorted and without repeats: "elle" gives
// "ele", "ell" and "lle". Cuts fall where characters start, so no UTF-8 sequence is split.
std::vector<std::string> Deletions(std::string_view word) {
  std::vector<size_t> starts;
  size_t pos = 0;
  while (pos < word.size()) {
    starts.push_back(pos);
    NextChar(word, pos);
  }
  starts.push_back(word.size());
  std::vector<std::string> out;
  out.reserve(starts.size());
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    std::string v(word.substr(0, starts[i]));
    v += word.substr(starts[i + 1]);
    if (out.empty() || out.back() != v) out.push_back(std::move(v));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace qv::contentserver
