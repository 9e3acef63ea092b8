#pragma once
// The picture renderer (CLSID_QVHabImage): the element's picture (BMP, JPEG
// or GIF of the data folder) fitted to the window above its legend; a
// picture that cannot be read shows its title instead.

#include "CQVHabMedia.h"

class CQVHabImage : public CQVHabMedia {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabImage>(); }

  void Paint(HDC dc, const CRect& rect) override;
  CImage* Picture() const { return m_picture.get(); }

 protected:
  void OnItemChanged() override;
  void PreferredSize(LONG& width, LONG& height) override;

 private:
  std::unique_ptr<CImage> m_picture;
};
