#pragma once
// The poster renderer (CLSID_QVHabAffiche): animations (Flash and Director
// documents, animated plates) and 3D scenes, shown by their poster, the
// thumbnail the viewer hands out (IQVViewerAutomation::GetThumbnail, which
// leaves it in the data folder's cache), with the kind of document, its
// title and its legend. Without a poster it shows the rest.

#include "CQVHabMedia.h"

class CQVHabAffiche : public CQVHabMedia {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabAffiche>(); }

  void Paint(HDC dc, const CRect& rect) override;
  CImage* Poster() const { return m_poster.get(); }
  // "Animation" or "Modèle en 3D" for a type word.
  static CString KindOf(const CString& typeWord);

 protected:
  void OnItemChanged() override;
  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;

 private:
  void FetchPoster();
  std::unique_ptr<CImage> m_poster;
};
