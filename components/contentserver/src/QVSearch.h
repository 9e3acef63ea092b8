#pragma once
// The searches of the content server over an open base. Each fills a result
// set with the documents found and their flags word (IQVContentServer.h
// gives its layout).

#include <cstdint>
#include <string>
#include <vector>

#include "QVBase.h"
#include "QVQuery.h"

namespace qv::contentserver {

class CQVResultSet;

// The flags word.
namespace flags {
inline constexpr int32_t kPrefix = 0x2;
inline constexpr int32_t kAlternate = 0x4;
inline constexpr int32_t kHomonyms = 0x3;
inline constexpr int32_t kMapped = 0x1;  // keyword search: the document has maps
inline constexpr int32_t kMentioned = 0x80;
inline constexpr int32_t kApproximate = 0x100;
inline constexpr int32_t kBandThematic = 4 << 9;
inline constexpr int32_t kBandNews = 6 << 9;
// A score of n (0 to 8): n bits set from bit 16.
constexpr int32_t Score(int n) { return ((1 << n) - 1) << 16; }
constexpr int ScoreOf(int32_t f) { return __builtin_popcount(static_cast<uint32_t>(f >> 16) & 0xFF); }
}  // namespace flags

// The world mask of the keyword search.
inline constexpr uint32_t kKeywordMask = 1u << 6;

struct QVHit {
  int64_t row;
  int32_t flags;
};

class QVSearcher {
 public:
  // cap: the most items a set receives.
  QVSearcher(const CQVBase& base, size_t cap) : m_base(base), m_cap(cap) {}

  // Headwords, alternate titles and definitions (see Search in
  // IQVContentServer.h); keyword: the keyword search (no world filter).
  void Simple(const QVQuery& q, uint32_t mask, bool keyword, CQVResultSet& out) const;
  void Thematic(const QVQuery& q, uint32_t mask, CQVResultSet& out) const;
  void FullText(const QVQuery& q, uint32_t mask, CQVResultSet& out) const;
  // The chronology entries whose title holds every query word, in date order.
  std::vector<QVDocRow> Chronology(const QVQuery& q) const;

  // Adds a document row to a set as a result (no flags filter); whole: the
  // row has every column of a document read (the set then keeps what its
  // label needs).
  void AddRow(const QVDocRow& row, int32_t flags, CQVResultSet& out, bool whole = true) const;

  // The FTS5 expression of a query: every word (or its lemma) as a quoted
  // term, all of them required.
  static std::string MatchExpression(const QVQuery& q);

 private:
  std::vector<QVHit> SimpleHits(const QVQuery& q) const;
  void Fill(std::vector<QVHit>& hits, uint32_t mask, bool keyword, CQVResultSet& out) const;

  const CQVBase& m_base;
  size_t m_cap;
};

}  // namespace qv::contentserver
