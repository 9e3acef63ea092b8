// Helpers for the record arrays beside the result lists.
#include "navcontrols/QVResultRecords.h"

#include <algorithm>
#include <vector>

void QVDeleteRecords(CQVDocRefArray& records) {
  // Each record once, however often it is listed (a placeholder stands at
  // every title line); placeholders last.
  std::vector<CQVDocRef*> all;
  all.reserve(static_cast<size_t>(records.GetSize()));
  for (INT_PTR i = 0; i < records.GetSize(); ++i)
    if (auto* record = static_cast<CQVDocRef*>(records[i])) all.push_back(record);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::vector<CQVDocRef*> ghosts;
  for (CQVDocRef* record : all) {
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
