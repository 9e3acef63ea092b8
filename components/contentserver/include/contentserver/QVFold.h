#pragma once
// Text folding shared by the content server and the base builder: the base
// indexes folded text and the server folds query words the same way, so
// that "coeur" finds "cœur" and "Œdème" finds "oedeme".
//
// Folding lower-cases, removes accents and spells the ligatures out ("œ"
// "oe", "æ" "ae", "ß" "ss"). A word is a run of letters and digits; every
// other character separates words. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace qv::contentserver {

// True for the characters words are made of.
bool IsWordChar(char32_t c);
// The lower-case form of a character (Latin letters of Windows-1252 and
// their Unicode forms; others unchanged).
char32_t LowerChar(char32_t c);
// Appends the folded form of a word character (UTF-8).
void AppendFolded(char32_t c, std::string& out);

// Decodes one UTF-8 character at text[pos] and advances pos; invalid bytes
// give U+FFFD and advance by one.
char32_t NextChar(std::string_view text, size_t& pos);
void AppendUtf8(char32_t c, std::string& out);

// The folded words of a text, in order (repeats kept).
std::vector<std::string> FoldedWords(std::string_view text);
// The folded words joined by single blanks: the key compared with titles.
std::string FoldedKey(std::string_view text);
// The folded words of a text appended to out, separated by blanks (the
// text the full-text index holds); markup tags are not removed here.
void AppendFoldedText(std::string_view text, std::string& out);

// Articles, prepositions and the like, which the searches leave out.
bool IsStopWord(std::string_view folded);
// A folded word with a French plural ending taken off ("coeurs" "coeur",
// "chevaux" "cheval", "genoux" "genou"); the word itself when it has none.
std::string Lemma(std::string_view folded);

// The Damerau-Levenshtein distance (adjacent transpositions count one) of
// two folded words, by characters; stops early and answers limit + 1 once
// the distance passes limit.
int EditDistance(std::string_view a, std::string_view b, int limit);
// The furthest distance an approximate match may be for a query word of
// this many characters: 0 below 4, 1 from 4 to 7, 2 from 8 on.
int ApproximateLimit(size_t characters);
// The number of characters of a UTF-8 text.
size_t CharCount(std::string_view text);
// The word with one character removed, for each position (the deletion
// neighbourhood the approximate search looks up); repeats removed.
std::vector<std::string> Deletions(std::string_view word);

}  // namespace qv::contentserver
