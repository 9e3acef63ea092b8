#pragma once
// Query analysis: the five forms of AnalyseQuery (IQVContentServer.h says
// what each holds), and what a search derives from the forms it is given.

#include <string>
#include <string_view>
#include <vector>

namespace qv::contentserver {

// Queries longer than this are analysed on their first characters.
inline constexpr size_t kMaxQueryChars = 1024;
// Searches use at most this many words.
inline constexpr size_t kMaxSearchWords = 16;

struct QVForms {
  std::u16string form1, form2, form3, form4, form5;
  bool HasWords() const { return !form1.empty(); }
};

QVForms AnalyseQueryText(std::u16string_view query);

// What a search works with.
struct QVQuery {
  std::string key;                  // the folded query, words joined by blanks
  std::vector<std::string> words;   // folded, without stop-words, no repeats
  std::vector<std::string> lemmas;  // one per word
  bool Empty() const { return words.empty() && key.empty(); }
};

// From the search arguments: form 1, the words' form (form 5, or form 2 for
// full text), form 3 (lemmas) and form 4 (key); each folded again.
QVQuery MakeQuery(std::u16string_view form1, std::u16string_view wordsForm, std::u16string_view form3,
                  std::u16string_view form4);

// Folded words with every run of two or more one-character words joined
// into one ("s i d a" -> "sida").
std::vector<std::string> JoinLetterRuns(const std::vector<std::string>& words);

}  // namespace qv::contentserver
