#pragma once
// The atlas mode's renderer (CLSID_QVHabAtlas): the whole health atlas, each
// country with its definition and text, its name opening its page.

#include "CQVHabMonde.h"

class CQVHabAtlas : public CQVHabMonde {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabAtlas>(); }

 protected:
  CQVHabAtlas() : CQVHabMonde("ATLAS", 68569) {}
  CString EntryMarkup(const QVItemData& entry) const override;
};
