#pragma once
// CQVDocRefArray: an ordered array of CQVDocRef pointers. The array never
// creates or deletes a record: whoever adds one allocates it with new, and
// whoever clears or destroys the array deletes the records first. Copying
// (CPtrArray::Copy) copies the pointers, so the copy shares the records.

#include "mfc/afxcoll.h"

#include "docref/QVDocRef.h"

class CQVDocRefArray : public CPtrArray {
  DECLARE_DYNAMIC(CQVDocRefArray)

 public:
  CQVDocRefArray();
  // Frees the array only; the records stay with their owners.
  ~CQVDocRefArray() override;
};
