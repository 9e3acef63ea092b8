// Lexicon files of the spelling engine, and suggestions from what was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ssce/QVLexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::ssce::QVLexicon lexicon;
  std::string error;
  if (!lexicon.Read(text, &error)) return 0;
  // The first entry, and the text's own first bytes, as words.
  std::vector<qv::ssce::QVFoldedChar> word;
  qv::ssce::QVSuggester suggester;
  std::vector<qv::ssce::QVSuggestion> best;
  const qv::ssce::QVSuggestOptions options{true, true, false};
  if (lexicon.Size() > 0 && qv::ssce::FoldText(lexicon.Entry(0), word))
    suggester.Collect(lexicon, 0, word, 0, options, 5, best);
  if (qv::ssce::FoldText(text.substr(0, 40), word)) suggester.Collect(lexicon, 1, word, 50, options, 5, best);
  for (const qv::ssce::QVSuggestion& s : best)
    if (s.entry >= lexicon.Size() || s.score < 0 || s.score > 100) __builtin_trap();
  return 0;
}
