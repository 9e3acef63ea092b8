#pragma once
// The lexicons of the spelling engine and the search for suggestions.
//
// A lexicon file is Windows-1252 text: the line "QVLEX 1", then one line per
// entry, "<entry>\t<frequency>". Lines end with LF or CR LF; the last one may
// lack its end. An entry is 1 to kMaxEntryBytes bytes, none of them a
// control character (below 0x20, or 0x7F); it may hold blanks, apostrophes,
// full stops and slashes. The frequency is a decimal number from 1 to
// 2^31 - 1 (how often the entry occurs in the base). Entries may repeat.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ssce {

inline constexpr size_t kMaxEntryBytes = 255;
// A folded text is at most twice its bytes (ligatures give two letters).
inline constexpr size_t kMaxFoldedChars = 2 * kMaxEntryBytes;
inline constexpr std::string_view kLexiconHeader = "QVLEX 1";

// Edit costs.
inline constexpr int kEditCost = 10;
inline constexpr int kSoftCost = 1;

struct QVSuggestOptions {
  bool ignoreCase = false;
  bool ignoreAccents = false;
  bool splitWords = false;
};

// A folded character: base letter (bits 0-7), lower-case form (8-15),
// upper-case flag (16).
using QVFoldedChar = uint32_t;

// Folds a Windows-1252 text; false when it is longer than kMaxEntryBytes.
bool FoldText(std::string_view text, std::vector<QVFoldedChar>& out);
// The cost of putting b in the place of a (0, kSoftCost or kEditCost).
int CharCost(QVFoldedChar a, QVFoldedChar b, const QVSuggestOptions& options);
// The score of entry for word (see ssce5232.h), or -1 when either is longer
// than kMaxEntryBytes or empty.
int ScoreOf(std::string_view word, std::string_view entry, const QVSuggestOptions& options);

class QVLexicon {
 public:
  // Reads a lexicon text. On bad input: false, the lexicon left empty, and
  // a message naming the line.
  bool Read(std::string_view text, std::string* error);

  size_t Size() const { return m_entries.size(); }
  std::string_view Entry(size_t i) const {
    return std::string_view(m_bytes).substr(m_entries[i].offset, m_entries[i].bytes);
  }
  uint32_t Frequency(size_t i) const { return m_entries[i].frequency; }
  // Bytes held, for the memory budget.
  size_t MemoryUse() const;

 private:
  friend class QVSuggester;
  struct Item {
    uint32_t offset;    // of the entry's bytes in m_bytes
    uint32_t folded;    // of its folded characters in m_folded
    uint32_t frequency;
    uint32_t mask;      // which classes of base letters it holds
    uint16_t bytes;
    uint16_t chars;     // folded characters
  };
  std::string m_bytes;
  std::vector<QVFoldedChar> m_folded;
  std::vector<uint8_t> m_classes;  // the class (0 to 31) of each folded character
  std::vector<Item> m_entries;
  // Entry indexes by folded length: m_byLength[m_lengthStart[n] ..
  // m_lengthStart[n + 1]) have n characters.
  std::vector<uint32_t> m_byLength;
  std::vector<uint32_t> m_lengthStart;
};

struct QVSuggestion {
  uint32_t lexicon;  // the caller's number for the lexicon (its order)
  uint32_t entry;
  uint32_t frequency;
  int score;
};

// The search for suggestions; keeps its work rows from one word to the next.
class QVSuggester {
 public:
  // Adds the suggestions for word from one lexicon to best: entries scoring
  // at least minScore. best stays sorted, best first (score, then
  // frequency, then lexicon number, then place in the lexicon), and holds at
  // most max. word is folded by the caller (FoldText).
  void Collect(const QVLexicon& lexicon, uint32_t lexiconNumber, const std::vector<QVFoldedChar>& word,
               int minScore, const QVSuggestOptions& options, size_t max, std::vector<QVSuggestion>& best);

 private:
  // The cost of entry for word when it is at most limit; limit + 1 otherwise.
  int BoundedCost(const QVFoldedChar* word, size_t n, const QVFoldedChar* entry, size_t m, int limit,
                  const QVSuggestOptions& options);

  std::vector<int> m_rows[3];
};

// The class bits of a folded text (QVLexicon::Item::mask).
uint32_t ClassMask(const QVFoldedChar* text, size_t n);

}  // namespace qv::ssce
