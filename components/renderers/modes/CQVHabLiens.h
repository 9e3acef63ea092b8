#pragma once
// Every web link of the base (CLSID_QVHabLiens): the site's name opening its
// document, and what the site offers.

#include "CQVHabMonde.h"

class CQVHabLiens : public CQVHabMonde {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabLiens>(); }

 protected:
  CQVHabLiens() : CQVHabMonde("URL", 2982) {}
  CString EntryMarkup(const QVItemData& entry) const override;
};
