#pragma once
// Every quotation of the base (CLSID_QVHabCitations), set as a quotation
// and its author, one after the other.

#include "CQVHabMonde.h"

class CQVHabCitations : public CQVHabMonde {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabCitations>(); }

 protected:
  CQVHabCitations() : CQVHabMonde("CITATION", 3475) {}
  CString EntryMarkup(const QVItemData& entry) const override;
  CString Separator() const override;
};
