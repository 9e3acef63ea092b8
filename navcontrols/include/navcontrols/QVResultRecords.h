#pragma once
// The record arrays that stand beside a result list: line i of the list shows
// record i of the array, and every title line (band or sub-band header) holds
// the same placeholder record ("Ghost", CQVDocRef::MakeGhost). Helpers for
// their owners, so that a shared placeholder is never deleted twice and a
// title line never passes for a document.

#include "docref/QVDocRefArray.h"

// Deletes every distinct record of the array once (a record that stands at
// several indexes, such as the shared placeholder, is deleted once, after the
// others) and empties the array.
void QVDeleteRecords(CQVDocRefArray& records);

// The record shown at a list line: null for an index outside the array, an
// empty slot or a placeholder.
CQVDocRef* QVRecordAtLine(const CQVDocRefArray& records, int line);
