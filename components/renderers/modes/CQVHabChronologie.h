#pragma once
// The whole chronology (CLSID_QVHabChronologie), in date order: each entry's
// year, its event opening the entry's document, and its text.

#include "CQVHabMonde.h"

class CQVHabChronologie : public CQVHabMonde {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabChronologie>(); }

 protected:
  CQVHabChronologie() : CQVHabMonde("CHRONO", 3382) {}
  CString EntryMarkup(const QVItemData& entry) const override;
};
