#pragma once
// The list renderer (CLSID_QVHabListe): media documents given by
// LoadDocument as ids joined by "|", shown as a grid of thumbnails (from
// IQVViewerAutomation::GetThumbnail) with their titles; a click on one
// opens it in a popup (PopupWithIdl). The wheel scrolls the rows; the first
// row shown is the state ("ligne=<n>"). Pages hold whole rows.

#include <vector>

#include "CQVHabMedia.h"

class CQVHabListe : public CQVHabMedia {
 public:
  static constexpr int kCellWidth = 150;
  static constexpr int kCellHeight = 140;
  static constexpr int kThumbHeight = 96;
  // Documents shown at most.
  static constexpr size_t kMaxEntries = 1000;

  struct Entry {
    LONG id = 0;
    CString title;
    std::unique_ptr<CImage> picture;
  };

  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabListe>(); }

  void Paint(HDC dc, const CRect& rect) override;
  void OnClick(CPoint point) override;
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The entry under a point of the window (-1: none).
  int EntryAt(CPoint point) const;
  int FirstRow() const { return m_nFirstRow; }

 protected:
  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;
  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT PageCount(LONG width, LONG height, LONG& count) override;
  HRESULT DrawOnePage(HDC dc, LONG page, LONG width, LONG height) override;
  HRESULT CopyText(CString& text) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;
  CString Legend() const override { return CString(); }

 private:
  void Fetch();
  static int Columns(int width) { return width / kCellWidth > 0 ? width / kCellWidth : 1; }
  void DrawCells(HDC dc, const CRect& rect, size_t first);

  std::vector<LONG> m_ids;
  std::vector<Entry> m_entries;
  BOOL m_bFetched = FALSE;
  int m_nFirstRow = 0;
};
