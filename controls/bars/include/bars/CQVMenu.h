#pragma once
// CQVMenu: turns a popup menu into a skinned one while it is shown. Attach
// makes every item owner-drawn (recursively through the submenus), the
// items are measured and drawn in the skin's menu colours on its menu
// picture "monvorna_fd.bmp", and Detach gives the items back unchanged.
//
// Each item it wraps carries a record of this menu as item data; records
// are recognised by address among the ones this class made, so that items
// owner-drawn by someone else keep their data and are never touched.

#include <map>
#include <set>

#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/CMenu.h"

class CQVSkin;

class CQVMenu : public CMenu {
 public:
  CQVMenu();
  ~CQVMenu() override;

  void SetSkin(CQVSkin* skin);
  void SetBackground(CString path);
  void SetImageList(CImageList* images) { m_pImages = images; }
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The wrapper of a submenu, null for one it does not wrap.
  CQVMenu* GetSubWrapper(HMENU submenu) const;
  int GetRows() const { return m_nRows; }
  CSize GetBackgroundSize() const { return m_sizeBackground; }
  // Does this item data belong to a live record of a CQVMenu?
  static bool IsRecord(ULONG_PTR data);

 private:
  struct Record;
  static std::set<const Record*>& Records();
  static const Record* RecordOf(ULONG_PTR data);
  void DetachAll();
  COLORREF Colour(int index, int fallback) const;

  std::map<HMENU, CQVMenu*> m_submenus;
  CString m_strBackground;
  HBITMAP m_hBackground = nullptr;
  CSize m_sizeBackground{0, 0};
  CFont m_menuFont;
  CQVSkin* m_pSkin = nullptr;
  CImageList* m_pImages = nullptr;
  int m_nRows = 0;
  std::set<Record*> m_records;  // the records this menu made
};
