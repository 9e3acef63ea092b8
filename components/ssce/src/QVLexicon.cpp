#include "ssce/QVLexicon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace qv::ssce {

namespace {

// How one Windows-1252 byte folds: one or two base letters, its lower-case
// form and whether it is upper case.
struct FoldRule {
  uint8_t base1;
  uint8_t base2;  // 0 unless a ligature
  uint8_t lower;
  uint8_t upper;
};

constexpr uint8_t LowerOf(unsigned c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    // The masks callers put for separators.
    case 1: return '/';
    case 2: return '.';
    case 3: return '\'';
    case 4: return ' ';
    default: return static_cast<uint8_t>(c);
  }
}

// Base letter of a lower-case character; second letter of a ligature in b2.
constexpr uint8_t BaseOf(uint8_t l, uint8_t& b2) {
  b2 = 0;
  if (l >= 0xE0 && l <= 0xE5) return 'a';
  if (l >= 0xE8 && l <= 0xEB) return 'e';
  if (l >= 0xEC && l <= 0xEF) return 'i';
  if ((l >= 0xF2 && l <= 0xF6) || l == 0xF8) return 'o';
  if (l >= 0xF9 && l <= 0xFC) return 'u';
  switch (l) {
    case 0x9A: return 's';
    case 0x9E: return 'z';
    case 0xFF:
    case 0xFD: return 'y';
    case 0xE7: return 'c';
    case 0xF0: return 'd';
    case 0xF1: return 'n';
    case 0x9C: b2 = 'e'; return 'o';
    case 0xE6: b2 = 'e'; return 'a';
    case 0xDF: b2 = 's'; return 's';
    default: return l;
  }
}

constexpr std::array<FoldRule, 256> MakeRules() {
  std::array<FoldRule, 256> rules{};
  for (unsigned c = 0; c < 256; ++c) {
    const uint8_t l = LowerOf(c);
    uint8_t b2 = 0;
    const uint8_t b1 = BaseOf(l, b2);
    const bool upper = l != c && c > 4;
    rules[c] = FoldRule{b1, b2, l, static_cast<uint8_t>(upper ? 1 : 0)};
  }
  return rules;
}

constexpr std::array<FoldRule, 256> kRules = MakeRules();

constexpr QVFoldedChar Pack(uint8_t base, const FoldRule& r) {
  return static_cast<QVFoldedChar>(base) | (static_cast<QVFoldedChar>(r.lower) << 8) |
         (static_cast<QVFoldedChar>(r.upper) << 16);
}

// The class (0 to 31) of a base letter: a to z, digits, separators, and
// four classes shared by the other characters.
constexpr int ClassOf(uint8_t base) {
  if (base >= 'a' && base <= 'z') return base - 'a';
  if (base >= '0' && base <= '9') return 26;
  if (base == ' ' || base == '\'' || base == '.' || base == '/') return 27;
  return 28 + (base & 3);
}

constexpr uint32_t ClassBit(uint8_t base) { return 1u << ClassOf(base); }

bool ParseFrequency(std::string_view s, uint32_t& out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v < 1 || v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// 100 - ceil(10 * cost / length).
int ScoreOfCost(int cost, size_t length) {
  const int loss = static_cast<int>((10 * static_cast<size_t>(cost) + length - 1) / length);
  return std::max(0, 100 - loss);
}

// The largest cost that still scores at least minScore at this length.
int CostLimit(int minScore, size_t length) {
  return static_cast<int>(static_cast<size_t>(100 - minScore) * length / 10);
}

// CharCost's rule, inlined in the inner loop.
inline int Cost(QVFoldedChar a, QVFoldedChar b, const QVSuggestOptions& options) {
  if (a == b) return 0;
  if ((a & 0xFF) != (b & 0xFF)) return kEditCost;
  if (((a ^ b) & 0xFF00) == 0) return options.ignoreCase ? kSoftCost : kEditCost;  // only the case differs
  const bool sameCase = ((a ^ b) & 0x10000) == 0;
  return options.ignoreAccents && (sameCase || options.ignoreCase) ? kSoftCost : kEditCost;
}

// True when a ranks before b.
bool Before(const QVSuggestion& a, const QVSuggestion& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.frequency != b.frequency) return a.frequency > b.frequency;
  if (a.lexicon != b.lexicon) return a.lexicon < b.lexicon;
  return a.entry < b.entry;
}

}  // namespace

bool FoldText(std::string_view text, std::vector<QVFoldedChar>& out) {
  out.clear();
  if (text.size() > kMaxEntryBytes) return false;
  for (char ch : text) {
    const FoldRule& r = kRules[static_cast<uint8_t>(ch)];
    out.push_back(Pack(r.base1, r));
    if (r.base2) out.push_back(Pack(r.base2, r));
  }
  return true;
}

int CharCost(QVFoldedChar a, QVFoldedChar b, const QVSuggestOptions& options) { return Cost(a, b, options); }

uint32_t ClassMask(const QVFoldedChar* text, size_t n) {
  uint32_t mask = 0;
  for (size_t i = 0; i < n; ++i) mask |= ClassBit(static_cast<uint8_t>(text[i] & 0xFF));
  return mask;
}

int ScoreOf(std::string_view word, std::string_view entry, const QVSuggestOptions& options) {
  std::vector<QVFoldedChar> a, b;
  if (word.empty() || entry.empty() || !FoldText(word, a) || !FoldText(entry, b)) return -1;
  QVLexicon lexicon;
  std::string text = std::string(kLexiconHeader) + "\n" + std::string(entry) + "\t1\n";
  if (!lexicon.Read(text, nullptr)) return -1;
  QVSuggester suggester;
  std::vector<QVSuggestion> best;
  suggester.Collect(lexicon, 0, a, 0, options, 1, best);
  return best.empty() ? 0 : best[0].score;
}

// ---- Lexicon ----------------------------------------------------------------

bool QVLexicon::Read(std::string_view text, std::string* error) {
  m_bytes.clear();
  m_folded.clear();
  m_classes.clear();
  m_entries.clear();
  m_byLength.clear();
  m_lengthStart.clear();
  size_t line = 1;
  auto fail = [&](const char* what) {
    m_bytes.clear();
    m_folded.clear();
    m_classes.clear();
    m_entries.clear();
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  auto nextLine = [&text](size_t& pos) {
    const size_t eol = text.find('\n', pos);
    std::string_view l = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  };

  size_t pos = 0;
  if (nextLine(pos) != kLexiconHeader) return fail("not a lexicon (no \"QVLEX 1\" header)");
  m_bytes.reserve(text.size());
  m_folded.reserve(text.size());
  m_classes.reserve(text.size());
  size_t longest = 0;
  while (pos < text.size()) {
    ++line;
    const std::string_view l = nextLine(pos);
    const size_t tab = l.find('\t');
    if (tab == std::string_view::npos) return fail("no tab between the entry and its frequency");
    const std::string_view entry = l.substr(0, tab);
    if (entry.empty()) return fail("empty entry");
    if (entry.size() > kMaxEntryBytes) return fail("entry longer than 255 bytes");
    for (char c : entry)
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return fail("control character in the entry");
    uint32_t frequency = 0;
    if (!ParseFrequency(l.substr(tab + 1), frequency)) return fail("frequency not a number from 1 to 2147483647");
    if (m_bytes.size() + entry.size() > std::numeric_limits<uint32_t>::max()) return fail("lexicon too large");
    Item item{};
    item.offset = static_cast<uint32_t>(m_bytes.size());
    item.folded = static_cast<uint32_t>(m_folded.size());
    item.frequency = frequency;
    item.bytes = static_cast<uint16_t>(entry.size());
    // Folded in place, with each character's class and the classes' mask.
    for (char ch : entry) {
      const FoldRule& r = kRules[static_cast<uint8_t>(ch)];
      for (uint8_t base : {r.base1, r.base2}) {
        if (!base) continue;
        m_folded.push_back(Pack(base, r));
        m_classes.push_back(static_cast<uint8_t>(ClassOf(base)));
        item.mask |= ClassBit(base);
      }
    }
    item.chars = static_cast<uint16_t>(m_folded.size() - item.folded);
    m_bytes.append(entry);
    m_entries.push_back(item);
    longest = std::max(longest, static_cast<size_t>(item.chars));
  }

  // Entries by folded length (a counting sort keeps the lexicon's order
  // within a length).
  m_lengthStart.assign(longest + 2, 0);
  for (const Item& e : m_entries) ++m_lengthStart[e.chars + 1];
  for (size_t n = 1; n < m_lengthStart.size(); ++n) m_lengthStart[n] += m_lengthStart[n - 1];
  m_byLength.resize(m_entries.size());
  std::vector<uint32_t> fill(m_lengthStart.begin(), m_lengthStart.end() - 1);
  for (uint32_t i = 0; i < m_entries.size(); ++i) m_byLength[fill[m_entries[i].chars]++] = i;
  return true;
}

size_t QVLexicon::MemoryUse() const {
  return m_bytes.capacity() + m_folded.capacity() * sizeof(QVFoldedChar) + m_classes.capacity() +
         m_entries.capacity() * sizeof(Item) +
         (m_byLength.capacity() + m_lengthStart.capacity()) * sizeof(uint32_t);
}

// ---- Suggestions --------------------------------------------------------------

int QVSuggester::BoundedCost(const QVFoldedChar* a, size_t n, const QVFoldedChar* b, size_t m, int limit,
                             const QVSuggestOptions& options) {
  for (auto& row : m_rows)
    if (row.size() < m + 1) row.resize(m + 1);
  int* before = m_rows[0].data();  // row i - 2
  int* prev = m_rows[1].data();    // row i - 1
  int* cur = m_rows[2].data();
  // A cell d places off the diagonal costs at least d insertions or
  // deletions: only the band of cells that can stay within the limit is
  // worked out; the cells around it hold a value above the limit.
  const size_t band = static_cast<size_t>(limit / kEditCost);
  const int over = limit + 1;
  for (size_t j = 0; j <= m; ++j) prev[j] = j <= band ? static_cast<int>(j) * kEditCost : over;
  for (size_t i = 1; i <= n; ++i) {
    const size_t from = i > band ? i - band : 1;
    const size_t to = std::min(m, i + band);
    if (from > to) return over;
    cur[from - 1] = from == 1 && i <= band ? static_cast<int>(i) * kEditCost : over;
    if (to < m) cur[to + 1] = over;
    int rowMin = over;
    for (size_t j = from; j <= to; ++j) {
      int v = prev[j - 1] + Cost(a[i - 1], b[j - 1], options);
      v = std::min(v, prev[j] + kEditCost);
      v = std::min(v, cur[j - 1] + kEditCost);
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, before[j - 2] + kEditCost);
      cur[j] = std::min(v, over);
      rowMin = std::min(rowMin, cur[j]);
    }
    if (rowMin > limit) return over;
    int* spare = before;
    before = prev;
    prev = cur;
    cur = spare;
  }
  return prev[m] <= limit ? prev[m] : over;
}

void QVSuggester::Collect(const QVLexicon& lexicon, uint32_t lexiconNumber, const std::vector<QVFoldedChar>& word,
                          int minScore, const QVSuggestOptions& options, size_t max, std::vector<QVSuggestion>& best) {
  const size_t n = word.size();
  if (n == 0 || max == 0 || lexicon.m_entries.empty()) return;
  const uint32_t wordMask = ClassMask(word.data(), n);
  int wordCounts[32] = {};
  for (QVFoldedChar c : word) ++wordCounts[ClassOf(static_cast<uint8_t>(c & 0xFF))];
  const size_t lengths = lexicon.m_lengthStart.size() - 1;
  // Lengths nearest the word's first: good suggestions come early and raise
  // the floor, which then rules out more of the rest.
  for (size_t step = 0; step <= 2 * std::max(n, lengths); ++step) {
    const size_t gap = (step + 1) / 2;
    const bool shorter = step % 2 == 1;
    if (shorter && gap >= n) continue;
    const size_t m = shorter ? n - gap : n + gap;
    if (m == 0 || m >= lengths) continue;
    const size_t longer = std::max(n, m);
    for (uint32_t k = lexicon.m_lengthStart[m]; k < lexicon.m_lengthStart[m + 1]; ++k) {
      // Once best is full only entries at least as good as its last count.
      const int floor = best.size() >= max ? std::max(minScore, best.back().score) : minScore;
      const int limit = CostLimit(floor, longer);
      if (static_cast<int>(gap) * kEditCost > limit) break;
      const uint32_t index = lexicon.m_byLength[k];
      const QVLexicon::Item& e = lexicon.m_entries[index];
      // Every class of letters one text has and the other lacks needs an edit.
      const int missing = std::max(std::popcount(wordMask & ~e.mask), std::popcount(e.mask & ~wordMask));
      if (missing * kEditCost > limit) continue;
      // Nor can the characters of one that the other lacks (by count) be
      // matched without an edit each.
      const QVFoldedChar* entry = lexicon.m_folded.data() + e.folded;
      const uint8_t* classes = lexicon.m_classes.data() + e.folded;
      int left[32];
      std::copy(std::begin(wordCounts), std::end(wordCounts), left);
      int extra = 0;
      for (size_t j = 0; j < m; ++j) {
        int& c = left[classes[j]];
        extra += c <= 0;
        c -= c > 0;
      }
      const int unmatched = static_cast<int>(n) - (static_cast<int>(m) - extra);
      if (std::max(extra, unmatched) * kEditCost > limit) continue;
      const int cost = BoundedCost(word.data(), n, entry, m, limit, options);
      if (cost > limit) continue;
      const QVSuggestion s{lexiconNumber, index, e.frequency, ScoreOfCost(cost, longer)};
      if (s.score < floor) continue;
      if (best.size() >= max) {
        if (!Before(s, best.back())) continue;
        best.pop_back();
      }
      best.insert(std::upper_bound(best.begin(), best.end(), s, Before), s);
    }
  }
}

}  // namespace qv::ssce
