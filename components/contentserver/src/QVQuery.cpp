/*
 * Turns a typed query into five text forms, and turns such forms back into what a search uses.
 * AnalyseQueryText splits and lower-cases the query, then derives the folded, stop-word-free and
 * lemma forms from the same words. MakeQuery does not rely on the forms it receives being clean:
 * it splits and folds them again, and fills in a missing key, word list or lemma list from the
 * others.
 */
#include "QVQuery.h"

#include <algorithm>

#include "base/codepage.h"
#include "contentserver/QVFold.h"

namespace qv::contentserver {

namespace {

// Words kept for the search: stop-words left out unless all are, repeats
// left out, at most kMaxSearchWords.
std::vector<std::string> SearchWords(const std::vector<std::string>& folded) {
  // A query made of stop-words alone, such as "la une", keeps them; otherwise it would have no
  // words to search.
  const bool allStop = std::all_of(folded.begin(), folded.end(), [](const std::string& w) { return IsStopWord(w); });
  std::vector<std::string> out;
  for (const std::string& w : folded) {
    if (!allStop && IsStopWord(w)) continue;
    if (std::find(out.begin(), out.end(), w) != out.end()) continue;
    out.push_back(w);
    if (out.size() == kMaxSearchWords) break;
  }
  return out;
}

// Ends each word with a slash, which is not a word character, so MakeQuery can split the form
// again.
std::u16string Closed(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) {
    s += w;
    s += '/';
  }
  return qv::utf8_to_utf16(s);
}

}  // namespace

std::vector<std::string> JoinLetterRuns(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < words.size()) {
    size_t j = i;
    while (j < words.size() && CharCount(words[j]) == 1) ++j;
    if (j - i >= 2) {
      std::string joined;
      for (size_t k = i; k < j; ++k) joined += words[k];
      out.push_back(std::move(joined));
      i = j;
    } else {
      out.push_back(words[i]);
      ++i;
    }
  }
  return out;
}

QVForms AnalyseQueryText(std::u16string_view query) {
  if (query.size() > kMaxQueryChars) query = query.substr(0, kMaxQueryChars);
  const std::string text = qv::utf16_to_utf8(query);
  // The words as they stand in the lower-cased query.
  std::vector<std::string> raw;
  std::string cur;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = NextChar(text, pos);
    if (IsWordChar(c)) {
      AppendUtf8(LowerChar(c), cur);
    } else if (!cur.empty()) {
      raw.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) raw.push_back(std::move(cur));

  // For "Les Châteaux de la Loire", form 1 is "les châteaux de la loire", form 2
  // "les/châteaux/de/la/loire/", form 3 "chateau/loire/", form 4 "les chateaux de la loire" and
  // form 5 "chateaux/loire/". A query without words leaves all five empty.
  QVForms f;
  if (raw.empty()) return f;

  std::vector<std::string> seen;
  for (const std::string& w : raw)
    if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
  f.form2 = Closed(seen);

  const std::vector<std::string> joined = JoinLetterRuns(raw);
  std::string form1, form4;
  std::vector<std::string> folded;
  for (const std::string& w : joined) {
    if (!form1.empty()) form1 += ' ';
    form1 += w;
    std::string fw;
    size_t p = 0;
    while (p < w.size()) AppendFolded(NextChar(w, p), fw);
    if (!form4.empty()) form4 += ' ';
    form4 += fw;
    folded.push_back(std::move(fw));
  }
  f.form1 = qv::utf8_to_utf16(form1);
  f.form4 = qv::utf8_to_utf16(form4);
  const std::vector<std::string> words = SearchWords(folded);
  f.form5 = Closed(words);
  std::vector<std::string> lemmas;
  for (const std::string& w : words) lemmas.push_back(Lemma(w));
  f.form3 = Closed(lemmas);
  return f;
}

QVQuery MakeQuery(std::u16string_view form1, std::u16string_view wordsForm, std::u16string_view form3,
                  std::u16string_view form4) {
  QVQuery q;
  q.words = SearchWords(JoinLetterRuns(FoldedWords(qv::utf16_to_utf8(wordsForm.substr(0, kMaxQueryChars)))));
  std::string key = FoldedKey(qv::utf16_to_utf8(form4.substr(0, kMaxQueryChars)));
  if (key.empty()) {
    for (const std::string& w : JoinLetterRuns(FoldedWords(qv::utf16_to_utf8(form1.substr(0, kMaxQueryChars))))) {
      if (!key.empty()) key += ' ';
      key += w;
    }
  }
  q.key = std::move(key);
  if (q.words.empty() && !q.key.empty()) q.words = SearchWords(FoldedWords(q.key));
  std::vector<std::string> lemmas = FoldedWords(qv::utf16_to_utf8(form3.substr(0, kMaxQueryChars)));
  // Searches read lemmas[i] beside words[i], so the lists must have the same length; when the
  // given lemmas differ in number, they are made anew from the words.
  if (lemmas.size() == q.words.size()) {
    q.lemmas = std::move(lemmas);
  } else {
    for (const std::string& w : q.words) q.lemmas.push_back(Lemma(w));
  }
  return q;
}

}  // namespace qv::contentserver
