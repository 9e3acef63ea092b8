// Helpers for the record arrays beside the result lists.
#include "navcontrols/QVResultRecords.h"

#include <unordered_set>
#include <vector>

void QVDeleteRecords(CQVDocRefArray& records) {
  std::unordered_set<CQVDocRef*> seen;
  std::vector<CQVDocRef*> ghosts;
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    auto* record = static_cast<CQVDocRef*>(records[i]);
    if (!record || !seen.insert(record).second) continue;
    if (record->IsGhost())
      ghosts.push_back(record);
    else
      delete record;
  }
  for (CQVDocRef* ghost : ghosts) delete ghost;
  records.RemoveAll();
}

CQVDocRef* QVRecordAtLine(const CQVDocRefArray& records, int line) {
  if (line < 0 || line >= records.GetSize()) return nullptr;
  auto* record = static_cast<CQVDocRef*>(records[line]);
  return record && !record->IsGhost() ? record : nullptr;
}
