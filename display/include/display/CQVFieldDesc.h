#pragma once
// CQVFieldDesc: one field of a record table's records (CQVRecordTable.h).

#include "mfc/CObject.h"

class CQVFieldDesc : public CObject {
 public:
  enum { kString = 1, kBytes = 2 };
  CQVFieldDesc(LONG offset, LONG length, LONG kind) : m_nOffset(offset), m_nLength(length), m_nKind(kind) {}

  LONG m_nOffset;  // place of the field in a record
  LONG m_nLength;  // its length in the stored form
  LONG m_nKind;    // kString or kBytes
};
