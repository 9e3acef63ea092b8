#pragma once
// The grouping of a document's associated documents for the associated-
// documents panel: the group of each document type, and the merging of the
// chronology, quotation and web-link records into one record per group
// (the first one's label lists every merged IdArticle, joined by "|").

#include <array>
#include <vector>

#include "docref/QVDocRefArray.h"

namespace qv::panes {

class QVTypeTable;

enum QVAssocGroup {
  kAssocArticles,
  kAssocMotivia,
  kAssocMedia,
  kAssocAtlas,
  kAssocChrono,
  kAssocUrl,
  kAssocChiffres,
  kAssocCartes,
  kAssocCitation,
  kAssocGroupCount,
  kAssocDropped = kAssocGroupCount
};

// The group of a type index (0 to 69; -1 for an id of no type).
QVAssocGroup QVAssocGroupOf(int typeIndex);

struct QVAssocGroups {
  std::array<std::vector<CQVDocRef*>, kAssocGroupCount> groups;
  // How many records each merged group took in (chronology, quotations,
  // web links with an IdArticle).
  int nChrono = 0;
  int nCitation = 0;
  int nUrl = 0;
  // The bases of the records dropped, in order.
  std::vector<LONG> dropped;
  // The record each merged group keeps (null until its first).
  std::array<CQVDocRef*, kAssocGroupCount> merged{};

  BOOL Empty(QVAssocGroup g) const { return groups[static_cast<size_t>(g)].empty(); }
  const std::vector<CQVDocRef*>& operator[](QVAssocGroup g) const { return groups[static_cast<size_t>(g)]; }
  std::vector<CQVDocRef*>& operator[](QVAssocGroup g) { return groups[static_cast<size_t>(g)]; }
};

// Takes every record of records into its group, in array order, and empties
// the array. Merged records after the first of their group and dropped
// records are deleted; placeholders ("Ghost") left in the array by an
// earlier filling are deleted once each and go nowhere.
void QVGroupAssociated(CQVDocRefArray& records, const QVTypeTable& types, QVAssocGroups& out);

// The records of the groups in the order of a refilled array: articles,
// MOTIVIA, media, ATLAS, CHRONO, URL, CHIFFRES, CARTES, CITATION.
void QVAppendGroupedOrder(const QVAssocGroups& groups, CQVDocRefArray& records);

}  // namespace qv::panes
