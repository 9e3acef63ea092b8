#pragma once
// CQVCheckList: the owner-drawn list in the skin's colours and background,
// with a skinned scroll bar and, optionally, a mark in front of every row: a
// check box (multiple selection) or a radio mark (single selection) from a
// two-image strip of the skin folder ("coche.bmp" or "radio.bmp", 10 x 10
// images, 0 not marked and 1 marked, magenta transparent). In check-box mode
// the first row stands apart (a blank line follows it), every header row is
// preceded by a blank line and drawn in bold, and the other rows are
// indented. The list background is the skin's "font.bmp".

#include "lists/CQVList.h"

class CQVSkin;
class CQVSkinScrollBar;

class CQVCheckList : public CQVList {
 public:
  static constexpr int kMarkSize = 10;
  static constexpr int kIndent = 10;

  // A list with a skinned scroll bar; marks when bCheckMarks (multiple
  // selection), radio marks and single selection when bRadio.
  CQVCheckList(BOOL bCheckMarks, BOOL bRadio);
  // No marks; the scroll bar (skinned) only when bScrollBar.
  explicit CQVCheckList(BOOL bScrollBar);
  ~CQVCheckList() override;

  // Takes the skin's colours, marks and background; the skin (not owned)
  // must outlive its use here. Called again on every skin change.
  void SetSkin(CQVSkin* skin);
  CQVSkin* GetSkin() const { return m_pSkin; }

  // The current item's id, also in multiple selection.
  int GetCurSel() const { return m_nCurrent; }
  void CheckAll();
  void UncheckAll();
  BOOL IsAllChecked() const { return m_bAllChecked; }
  // TRUE also makes the selection single.
  void SetRadio(BOOL radio);
  BOOL IsRadio() const { return m_bRadio; }
  BOOL HasCheckMarks() const { return m_bCheckMarks; }
  // Move current by one row, scrolling when it leaves the page. The caller
  // keeps current within 2..count (up) or 1..count-1 (down).
  void MoveCurrentUp();
  void MoveCurrentDown();
  // Sorts by text in the locale's collation; the item with id 1 stays first.
  void SortItems();

  CQVSkinScrollBar* GetSkinScrollBar() const { return m_pSkinBar; }
  CImageList* GetMarks() const { return m_pMarks; }
  int GetHotRow() const { return m_nHotRow; }

  // ---- Virtual operations replaced ----
  void DrawItems(const CRect* client, CDC* dc) override;
  void DrawScrollArea(UINT ignored, CDC* dc) override;
  int DrawItemText(CDC* dc, LPCSTR text, CRect rect, int position, BOOL hot) override;
  CWnd* CreateTip(int x, int y, int height, LPCSTR text, CWnd* owner, BOOL renderer, int marginY, int marginX,
                  BOOL current) override;
  // One row at a visual row of its own (blank lines shift rows down); the
  // row rectangle and cut flag go to page row `row`.
  virtual void DrawCheckItem(CDC* dc, int position, int row, int visualRow);

 protected:
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  void ReplaceScrollBar();
  // Marks mode with check boxes (not radio marks).
  BOOL IsCheckBoxMode() const { return m_bCheckMarks && !m_bRadio; }
  BOOL HasMarkImages() const;
  BOOL IsItemSelected(int position) const;
  void DrawMark(CDC* dc, int image, int x, int y);

  CQVSkin* m_pSkin = nullptr;
  int m_bCheckMarks = 0;
  int m_bAllChecked = 0;
  int m_bRadio = 0;
  CImageList* m_pMarks = nullptr;
  int m_nHotRow = -1;
  // The same object as CQVList's scroll bar (which owns it), typed.
  CQVSkinScrollBar* m_pSkinBar = nullptr;
};
