/*
 * Runs a query against the base in four ways: by title, by domain, in the full text, and for
 * chronology entries. The title and domain searches collect one set of flags per document row,
 * then hand them to Fill, which sorts by score, filters, caps and passes each document to AddRow.
 * The full-text search skips Fill and adds rows in the order its statement returns them, while the
 * chronology search returns plain document rows. The statements belong to the base and are shared,
 * so each run holds a QVStatement::Use that resets them at the end of its scope.
 */
#include "QVSearch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "CQVResultSet.h"
#include "contentserver/QVFold.h"

namespace qv::contentserver {

namespace {

// How one query word matched a document, best last.
enum Kind : uint8_t {
  // The numeric order matters: Better keeps the highest kind one word reached in a document, and
  // SimpleHits keeps the lowest across the words. kNone must stay 0, the value a new map slot
  // starts with.
  kNone = 0,
  kApproxAlt,
  kApproxTitle,
  kPrefixAlt,
  kPrefixTitle,
  kExactAlt,
  kExactTitle,
};

using KindMap = std::unordered_map<int64_t, uint8_t>;

// Above any UTF-8 text that begins with a given prefix (no character's
// first byte goes past 0xF4, nor its second past 0x8F after 0xF4).
constexpr std::string_view kRangeEnd = "\xF4\x90";

// Rows examined at most for one prefix or approximate word.
constexpr int kRangeLimit = 20000;

void Better(KindMap& m, int64_t row, uint8_t kind) {
  uint8_t& slot = m[row];
  if (kind > slot) slot = kind;
}

// SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must stay alive and
// unchanged until the statement's Use ends.
void Bind(sqlite3_stmt* s, int i, std::string_view text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Title (field 0) and alternate-title (field 1) rows of an exact word.
void AddExactWord(const CQVBase& base, std::string_view word, uint8_t title, uint8_t alt, KindMap& m) {
  QVStatement::Use u(base.WordExact());
  Bind(*u, 1, word);
  while (sqlite3_step(*u) == SQLITE_ROW) Better(m, sqlite3_column_int64(*u, 0), sqlite3_column_int(*u, 1) ? alt : title);
}

// Every document row with a match for one query word.
KindMap WordMatches(const CQVBase& base, const std::string& word, const std::string& lemma) {
  KindMap m;
  AddExactWord(base, word, kExactTitle, kExactAlt, m);
  // A match on the lemma counts as exact: "chevaux" finds "cheval" with the same kind as "chevaux"
  // itself.
  if (lemma != word) AddExactWord(base, lemma, kExactTitle, kExactAlt, m);
  const size_t chars = CharCount(word);
  if (chars >= 3) {
    // Declared before the Use, so that it outlives the binding. For "chat" this bound sorts after
    // "chatons" but before "chau".
    const std::string end = word + std::string(kRangeEnd);
    QVStatement::Use u(base.WordRange());
    Bind(*u, 1, word);
    Bind(*u, 2, end);
    sqlite3_bind_int(*u, 3, kRangeLimit);
    while (sqlite3_step(*u) == SQLITE_ROW)
      Better(m, sqlite3_column_int64(*u, 1), sqlite3_column_int(*u, 2) ? kPrefixAlt : kPrefixTitle);
  }
  const int limit = ApproximateLimit(chars);
  if (limit > 0) {
    // Words one edit apart can meet in a shortened form: "chat" and "chut" both give "cht". The
    // word itself is added for candidates that have one character more.
    std::vector<std::string> probes = Deletions(word);
    probes.push_back(word);
    std::unordered_set<std::string> candidates;
    for (const std::string& v : probes) {
      QVStatement::Use u(base.VariantWords());
      Bind(*u, 1, v);
      while (sqlite3_step(*u) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(*u, 0));
        if (p) candidates.emplace(p, static_cast<size_t>(sqlite3_column_bytes(*u, 0)));
      }
    }
    for (const std::string& c : candidates) {
      // These were dealt with above as exact or prefix matches; a limit above 0 implies at least 4
      // characters, so the prefix search has run.
      if (c == word || c == lemma || c.starts_with(word)) continue;
      // A shared shortened form does not prove closeness: "abcd" and "bcda" share "bcd" but are 2
      // edits apart, over the limit of 1 for four characters.
      if (EditDistance(word, c, limit) > limit) continue;
      AddExactWord(base, c, kApproxTitle, kApproxAlt, m);
    }
  }
  return m;
}

int32_t FlagsOfKind(uint8_t kind) {
  switch (kind) {
    case kExactTitle:
      return flags::Score(5);
    case kExactAlt:
      return flags::kAlternate | flags::Score(4);
    case kPrefixTitle:
      return flags::kPrefix | flags::Score(4);
    case kPrefixAlt:
      return flags::kPrefix | flags::kAlternate | flags::Score(3);
    default:
      return flags::kApproximate | flags::Score(2);
  }
}

// Makes the term a string of SQLite's full-text syntax, where an inner double quote is written
// twice, so that nothing in it is read as an operator.
std::string Quoted(std::string_view term) {
  std::string out = "\"";
  for (char c : term) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Exactly, as a prefix, or approximately, in a list of words.
enum class Near { None, Approximate, Prefix, Exact };

// An exact match ends the search at once; a prefix match goes on looking for an exact one and is
// never lowered to approximate. Thematic relies on the order of the Near values to take the
// weakest.
Near NearIn(const std::vector<std::string>& list, const std::string& word, const std::string& lemma) {
  Near best = Near::None;
  const size_t chars = CharCount(word);
  const int limit = ApproximateLimit(chars);
  for (const std::string& w : list) {
    if (w == word || w == lemma) return Near::Exact;
    if (chars >= 3 && w.starts_with(word)) {
      best = Near::Prefix;
    } else if (best == Near::None && limit > 0 && EditDistance(word, w, limit) <= limit) {
      best = Near::Approximate;
    }
  }
  return best;
}

}  // namespace

// Words "chevaux" and "noir" give ("chevaux" OR "cheval") AND "noir". Without words the result is
// empty, and the callers then run no match.
std::string QVSearcher::MatchExpression(const QVQuery& q) {
  std::string expr;
  for (size_t i = 0; i < q.words.size(); ++i) {
    if (!expr.empty()) expr += " AND ";
    const std::string& w = q.words[i];
    const std::string& l = i < q.lemmas.size() ? q.lemmas[i] : w;
    if (l != w && !l.empty()) {
      expr += "(" + Quoted(w) + " OR " + Quoted(l) + ")";
    } else {
      expr += Quoted(w);
    }
  }
  return expr;
}

std::vector<QVHit> QVSearcher::SimpleHits(const QVQuery& q) const {
  std::unordered_map<int64_t, int32_t> found;
  // Title words: every word must match, the weakest match decides.
  if (!q.words.empty()) {
    KindMap all = WordMatches(m_base, q.words[0], q.lemmas[0]);
    for (size_t i = 1; i < q.words.size() && !all.empty(); ++i) {
      const KindMap next = WordMatches(m_base, q.words[i], q.lemmas[i]);
      for (auto it = all.begin(); it != all.end();) {
        auto n = next.find(it->first);
        if (n == next.end()) {
          it = all.erase(it);
        } else {
          // One weak word lowers the whole document: an exact title match and an approximate one
          // leave the approximate kind, hence score 2 instead of 5.
          it->second = std::min(it->second, n->second);
          ++it;
        }
      }
    }
    found.reserve(all.size());
    for (const auto& [row, kind] : all) found.emplace(row, FlagsOfKind(kind));
  }
  // The whole query as a title or an alternate title.
  if (!q.key.empty()) {
    {
      QVStatement::Use u(m_base.TitleKey());
      Bind(*u, 1, q.key);
      while (sqlite3_step(*u) == SQLITE_ROW) found[sqlite3_column_int64(*u, 0)] = flags::Score(8);
    }
    QVStatement::Use u(m_base.AltKey());
    Bind(*u, 1, q.key);
    while (sqlite3_step(*u) == SQLITE_ROW) {
      // A row not found before starts with flags 0. A whole-title match keeps its score of 8,
      // while word matches, at most 5, are replaced.
      int32_t& f = found[sqlite3_column_int64(*u, 0)];
      if (flags::ScoreOf(f) < 7) f = flags::kAlternate | flags::Score(7);
    }
  }
  // Documents whose definition holds the words.
  const std::string expr = MatchExpression(q);
  // Comes last, and try_emplace leaves rows already found untouched, so a mention never replaces a
  // title match.
  if (!expr.empty()) {
    QVStatement::Use u(m_base.DefinitionMatch());
    Bind(*u, 1, expr);
    sqlite3_bind_int64(*u, 2, static_cast<sqlite3_int64>(m_cap));
    while (sqlite3_step(*u) == SQLITE_ROW) found.try_emplace(sqlite3_column_int64(*u, 0), flags::kMentioned | flags::Score(1));
  }
  std::vector<QVHit> hits;
  hits.reserve(found.size());
  for (const auto& [row, f] : found) hits.push_back({row, f});
  return hits;
}

void QVSearcher::Simple(const QVQuery& q, uint32_t mask, bool keyword, CQVResultSet& out) const {
  if (q.Empty()) return;
  std::vector<QVHit> hits = SimpleHits(q);
  Fill(hits, mask, keyword, out);
}

void QVSearcher::Fill(std::vector<QVHit>& hits, uint32_t mask, bool keyword, CQVResultSet& out) const {
  // Equal scores are ordered by row, since the hits come out of an unordered map and would
  // otherwise have no fixed order.
  std::sort(hits.begin(), hits.end(), [](const QVHit& a, const QVHit& b) {
    const int sa = flags::ScoreOf(a.flags), sb = flags::ScoreOf(b.flags);
    return sa != sb ? sa > sb : a.row < b.row;
  });
  out.Reserve(std::min(hits.size(), m_cap), std::min(hits.size(), m_cap) * 40);
  QVDocRow row;
  for (const QVHit& h : hits) {
    // Counts what the result set holds, including results from before this call; documents skipped
    // below do not use up the cap.
    if (out.Items().size() >= m_cap) break;
    if (!m_base.DocByRow(h.row, row)) continue;
    int32_t f = h.flags;
    if (keyword) {
      // Keyword results keep bits 16 to 23 and the approximate mark, drop the other flags, and
      // ignore the mask.
      f = (f & 0xFF0000) | (f & flags::kApproximate) | (m_base.HasMaps(row.idl, row.type) ? flags::kMapped : 0);
    } else {
      if (mask != 0 && (row.worlds & mask) == 0) continue;
      if ((f & (7 << 9)) == 0) {
        // The homonym mark replaces the flags outside bits 16 to 23, so it must come before the
        // news mark, which is added to what is left.
        if (m_base.IsHomonymType(row.type)) f = (f & 0xFF0000) | flags::kHomonyms;
        if (m_base.IsNewsType(row.type)) f |= flags::kBandNews;
      }
    }
    AddRow(row, f, out);
  }
}

// Label-fed types carry the article number as their text in place of the title. With whole set,
// row.label and row.ord must have been read; the base's generation is kept with them.
void QVSearcher::AddRow(const QVDocRow& row, int32_t f, CQVResultSet& out, bool whole) const {
  const LONG base = CQVBase::TypeIdOfIndex(row.type);
  if (m_base.IsLabelFed(row.type)) {
    out.AddResult(std::to_string(row.idArticle), row.idl, row.idArticle, f, base, row.row);
  } else {
    out.AddResult(row.title, row.idl, row.idArticle, f, base, row.row);
  }
  if (whole) out.KeepDocument(row.label.empty() ? row.title : row.label, row.ord, m_base.Generation());
}

void QVSearcher::Thematic(const QVQuery& q, uint32_t mask, CQVResultSet& out) const {
  if (q.words.empty()) return;
  const auto& domains = m_base.Domains();
  std::vector<int32_t> domainFlags(domains.size(), 0);
  for (size_t d = 0; d < domains.size(); ++d) {
    const QVDomain& dom = domains[d];
    if (!q.key.empty() && dom.labelKey == q.key) {
      domainFlags[d] = flags::Score(3);
      continue;
    }
    // Starts at the best value and sinks to the weakest word: for a label "histoire france", the
    // query "histoire franc" gives exact, then prefix, so the domain scores 2. Keywords count only
    // if every word is found exactly.
    Near label = Near::Exact;
    bool inKeywords = true;
    for (size_t i = 0; i < q.words.size(); ++i) {
      label = std::min(label, NearIn(dom.labelWords, q.words[i], q.lemmas[i]));
      if (inKeywords) inKeywords = NearIn(dom.keywordWords, q.words[i], q.lemmas[i]) == Near::Exact;
    }
    if (label == Near::Exact) {
      domainFlags[d] = flags::Score(3);
    } else if (label == Near::Prefix) {
      domainFlags[d] = flags::kPrefix | flags::Score(2);
    } else if (label == Near::Approximate) {
      domainFlags[d] = flags::kApproximate | flags::Score(2);
    } else if (inKeywords) {
      domainFlags[d] = flags::kMentioned | flags::Score(1);
    }
  }
  // A domain's flags reach its sub-domains (the better flags win).
  std::vector<int32_t> reach = domainFlags;
  std::vector<size_t> stack;
  for (size_t d = 0; d < domains.size(); ++d) {
    if (!domainFlags[d]) continue;
    stack.assign(domains[d].children.begin(), domains[d].children.end());
    while (!stack.empty()) {
      const size_t c = stack.back();
      stack.pop_back();
      // Stops where the sub-domain already has flags as good; those below it are reached from
      // there or from its own turn in the loop. It also ends the walk if the domains form a loop.
      if (flags::ScoreOf(reach[c]) >= flags::ScoreOf(domainFlags[d])) continue;
      reach[c] = domainFlags[d];
      stack.insert(stack.end(), domains[c].children.begin(), domains[c].children.end());
    }
  }
  std::unordered_map<int64_t, int32_t> found;
  for (size_t d = 0; d < domains.size(); ++d) {
    if (!reach[d]) continue;
    for (int64_t row : m_base.MembersOf(domains[d].key)) {
      // A document in several domains keeps the flags with the highest score.
      int32_t& f = found[row];
      if (flags::ScoreOf(reach[d]) > flags::ScoreOf(f)) f = reach[d];
    }
  }
  std::vector<QVHit> hits;
  hits.reserve(found.size());
  for (const auto& [row, f] : found) hits.push_back({row, f | flags::kBandThematic});
  Fill(hits, mask, false, out);
}

void QVSearcher::FullText(const QVQuery& q, uint32_t mask, CQVResultSet& out) const {
  const std::string expr = MatchExpression(q);
  if (expr.empty()) return;
  QVStatement::Use u(m_base.BodyMatch());
  Bind(*u, 1, expr);
  sqlite3_bind_int64(*u, 2, mask);
  sqlite3_bind_int64(*u, 3, static_cast<sqlite3_int64>(m_cap));
  double best = 0;
  bool first = true;
  QVDocRow row;
  while (sqlite3_step(*u) == SQLITE_ROW) {
    // The sign is turned so that larger is better, and the first row sets the scale: with a best
    // of 8.0, a row at 2.0 gets relevance 25. If the first score is not above 0, each row gets
    // 100.
    const double score = -sqlite3_column_double(*u, 5);
    if (first) {
      best = score;
      first = false;
    }
    int relevance = 100;
    if (best > 0) relevance = static_cast<int>(std::lround(100.0 * score / best));
    relevance = std::clamp(relevance, 1, 100);
    row.row = sqlite3_column_int64(*u, 0);
    row.type = sqlite3_column_int(*u, 1);
    row.idArticle = sqlite3_column_int(*u, 2);
    row.idl = sqlite3_column_int(*u, 3);
    const auto* title = reinterpret_cast<const char*>(sqlite3_column_text(*u, 4));
    row.title.assign(title ? title : "", title ? static_cast<size_t>(sqlite3_column_bytes(*u, 4)) : 0);
    // Only the columns the search needs: the label is read when asked.
    AddRow(row, relevance, out, false);
  }
}

std::vector<QVDocRow> QVSearcher::Chronology(const QVQuery& q) const {
  std::vector<QVDocRow> out;
  if (q.words.empty()) return out;
  std::unordered_set<int64_t> rows;
  for (size_t i = 0; i < q.words.size(); ++i) {
    KindMap m;
    // Alternate titles are recorded as kNone and dropped by the test below; a row matched both
    // ways keeps the title kind.
    AddExactWord(m_base, q.words[i], kExactTitle, kNone, m);
    if (q.lemmas[i] != q.words[i]) AddExactWord(m_base, q.lemmas[i], kExactTitle, kNone, m);
    std::unordered_set<int64_t> next;
    for (const auto& [row, kind] : m)
      if (kind == kExactTitle && (i == 0 || rows.count(row))) next.insert(row);
    rows = std::move(next);
    if (rows.empty()) return out;
  }
  QVDocRow row;
  for (int64_t r : rows)
    if (m_base.DocByRow(r, row) && m_base.IsChronologyType(row.type)) out.push_back(row);
  // The rows come from an unordered set, so the article number settles equal ord values to keep
  // the order fixed.
  std::sort(out.begin(), out.end(), [](const QVDocRow& a, const QVDocRow& b) {
    return a.ord != b.ord ? a.ord < b.ord : a.idArticle < b.idArticle;
  });
  return out;
}

}  // namespace qv::contentserver
