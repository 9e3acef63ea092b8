#pragma once
// CQVOutline: the skinned list that shows the heading outline of the
// document on display: its title, its section headings at four depths and
// thin separators, each entry with the bullet of its kind (CQVOutlineItem).
// It shares CQVScrollList's layout, scrolling and scroll bar with the result
// list; its entries are built from the document's markup by SelectTagSet and
// BuildOutline.
//
// The owner creates the window with CWnd::Create (style WS_CHILD, control id
// 3004) and hears of a chosen entry through WM_NOTIFY sent to the direct
// parent: wParam = the control id, lParam = an NMHDR whose code field holds
// the entry's index (not a notification code). A click notifies entries 1
// to count - 1 that are not separators; a double-click and Enter notify the
// selection whatever it is (-1 included): the owner checks the index before
// reading the entry's anchor.

#include "mfc/CGdiObject.h"
#include "navcontrols/CQVOutlineItem.h"
#include "navcontrols/CQVScrollList.h"

class CQVOutline : public CQVScrollList {
 public:
  static constexpr UINT kControlId = 3004;
  static constexpr int kLineSize = 6;
  static constexpr int kLevelCount = 6;

  CQVOutline();
  ~CQVOutline() override;

  // Ignored for NULL. Keeps the skin (not owned), passes it to the scroll
  // bar, takes the colours and recolours every entry.
  void SetSkin(CQVSkin* pSkin);

  // ---- Entries ----
  void AddItem(CString text, int kind, int inset, CString anchor);
  // The same, inserted before index (clamped to 0..count).
  void InsertItem(CString text, int kind, int inset, CString anchor, int index);
  // Deletes every entry; the selection and the display are the owner's to
  // reset (it rebuilds and refreshes).
  void DeleteAllItems();
  // The caller keeps the index in range.
  CQVOutlineItem* GetItem(int index) const { return static_cast<CQVOutlineItem*>(m_arItems.GetAt(index)); }

  // ---- Building from document markup ----
  // Chooses the family of heading tags the text uses (always TRUE).
  BOOL SelectTagSet(LPCSTR text);
  // Appends the entries of the text's titles, headings, separators and
  // spacers (NULL adds nothing). Pieces are cut by index from the text, once
  // each: the work is linear in the text.
  void BuildOutline(LPCSTR text);
  // The level 0 to 5 whose tag equals tag exactly; -1 for an empty tag or
  // none.
  int FindLevel(CString tag) const;

  // ---- Selection ----
  // Every entry under the client point is selected (separators only become
  // the current index); all others are cleared; repaints at once.
  void SelectAt(int x, int y);

  // ---- Export and printing ----
  // All entries as one markup text, indented by kind, each followed by "<BR>".
  CString GetHtmlText();
  // Paginates markup (tabs become "<ESP=20>") for pages of cx x cy.
  void PreparePrint(int cx, int cy, int* pPageCount, CString markup);

  // ---- Virtual operations (CQVScrollList's row) ----
  void Paint(CDC* pDC, CRect client) override;
  void DrawItems(CDC* pDC, CRect client) override;
  void DoLButtonDblClk(UINT flags, CPoint point) override;
  void DoKeyDown(UINT key, UINT repeat, UINT flags) override;
  void DoMouseMove(UINT flags, CPoint point) override;
  void DoLButtonDown(UINT flags, CPoint point) override;
  void DoLButtonUp(UINT flags, CPoint point) override;
  void DoSize(UINT type, int cx, int cy) override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  UINT OnGetDlgCode() override;
  // Sends the chosen index to the direct parent.
  void NotifyParent(int index);
  // Measures every entry and sets up scrolling when a layout is pending.
  void LayoutItems(CDC* pDC, CRect client);
  // Scrolls through the bar's ChangePos (reported at once).
  void ChangePos(int pos);
  void RecolorItem(CQVOutlineItem* pItem) const;
  CQVOutlineItem* MakeItem(const CString& text, int kind, int inset, const CString& anchor) const;

  // ---- Fields of the outline (CQVScrollList holds the entries, layout,
  // scrolling, selection, skin, press flag and pager) ----
 public:
  CFont m_font;
  COLORREF m_crText = 0;
  COLORREF m_crSelText = 0xFFFFFF;
  COLORREF m_crSelBk = 0;
  COLORREF m_crHeadingText = 0;
  COLORREF m_crBand = 0;
  COLORREF m_crHeadingSelText = 0xFFFFFF;
  COLORREF m_crBandSel = 0;
  CString m_strLevelTag[kLevelCount];  // the level-0 tag begins with "<"
  CString m_strAltTag[kLevelCount];    // each begins with "<" ("<T1" ...)
  CString m_strTitle;
};
