// The associated documents' groups and merges.
#include "panes/QVAssocGrouping.h"

#include <unordered_set>

#include "panes/QVResultGrouping.h"
#include "shell/common/QVConstants.h"

namespace qv::panes {

QVAssocGroup QVAssocGroupOf(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= QV_DOCTYPE_COUNT) return kAssocDropped;
  // Folds a twin onto its base type. Index 68 is 33 plus the offset, so the offset is 35, and 47
  // becomes 12, an article.
  const int t = typeIndex % QV_DOCTYPE_ACTU_OFFSET;
  // ACTU-FLASHFIXE (68) is no media document.
  if (typeIndex == 33 + QV_DOCTYPE_ACTU_OFFSET) return kAssocDropped;
  if (t >= 2 && t <= 18) return kAssocArticles;
  switch (t) {
    case 25: return kAssocMotivia;
    case 20: case 21: case 22: case 23: case 24: case 26: case 27: case 33: case 34: return kAssocMedia;
    case 28: return kAssocAtlas;
    case 29: return kAssocChrono;
    case 31: return kAssocUrl;
    case 19: return kAssocChiffres;
    case 32: return kAssocCartes;
    case 30: return kAssocCitation;
    default: return kAssocDropped;  // COPILOTE, MINI and their twins
  }
}

// Sorts the records into groups and leaves the array empty; QVAppendGroupedOrder puts them back.
// Chrono, citation and numbered URL records are merged into one record per group, whose label
// lists their numbers.
void QVGroupAssociated(CQVDocRefArray& records, const QVTypeTable& types, QVAssocGroups& out) {
  CString number;
  std::unordered_set<CQVDocRef*> placeholders;
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    auto* record = static_cast<CQVDocRef*>(records[i]);
    if (!record) continue;
    if (record->IsGhost()) {
      placeholders.insert(record);
      continue;
    }
    const QVAssocGroup group = QVAssocGroupOf(types.IndexOf(record->m_nBase));
    if (group == kAssocDropped) {
      // The base is noted before the record is deleted, so the caller can still tell what was left
      // out.
      out.dropped.push_back(record->m_nBase);
      delete record;
      continue;
    }
    int* count = nullptr;
    if (group == kAssocChrono) count = &out.nChrono;
    if (group == kAssocCitation) count = &out.nCitation;
    // A URL record with article number 0 has nothing to add to a label and stays a record of its
    // own.
    if (group == kAssocUrl && record->m_nIdArticle != 0) count = &out.nUrl;
    if (!count) {
      out[group].push_back(record);
      continue;
    }
    number.Format("%ld", static_cast<long>(record->m_nIdArticle));
    // Numbers 12, 15 and 20 leave one record labelled "12|15|20" and a count of 3. The first
    // record is kept; the later ones are deleted once their number is added.
    if (*count == 0) {
      record->m_strLabel = number;
      out[group].push_back(record);
      out.merged[group] = record;
    } else {
      out.merged[group]->m_strLabel += "|" + number;
      delete record;
    }
    ++*count;
  }
  records.RemoveAll();
  for (CQVDocRef* placeholder : placeholders) delete placeholder;
}

void QVAppendGroupedOrder(const QVAssocGroups& groups, CQVDocRefArray& records) {
  // This list fixes the display order. Records are added behind whatever the array already holds.
  for (QVAssocGroup g : {kAssocArticles, kAssocMotivia, kAssocMedia, kAssocAtlas, kAssocChrono, kAssocUrl,
                         kAssocChiffres, kAssocCartes, kAssocCitation})
    for (CQVDocRef* record : groups[g]) records.Add(record);
}

}  // namespace qv::panes
