#pragma once
// CQVList: the owner-drawn list of the skinned controls. One column of text
// rows (tagged text drawn through the text-drawing component QVText, plain
// GDI text without it), each with an optional 16 x 15 icon, a custom-drawn
// vertical scroll bar, a hover tip for rows that do not fit, single or
// multiple selection, header rows, drag-to-reorder and an item drop message.
//
// Items live in a fixed-capacity array (SetItemCount reserves it; AddItem
// fails once it is full) and are addressed by 1-based position; an item's id
// equals its position until the items are sorted.
//
// The parent hears of clicks through WM_NOTIFY (NM_CLICK when click notify
// is on, NM_DBLCLK, the registered code WM_MINIMIZE_LIST, and code 1135 with
// a QV_LIST_DROPPED record after a drop) and of an item dragged off through
// WM_USER+100 (wParam 76, lParam the QV_LIST_ITEM of the current item).

#include <utility>
#include <vector>

#include "mfc/CImageList.h"
#include "mfc/CollectionArrays.h"
#include "mfc/afxwin.h"

struct IQVtexte;
class CQVScrollBar;
class CQVTextLabel;

// One item of the list.
struct QV_LIST_ITEM {
  int id;
  BYTE kind;   // QVLI_* bits
  BYTE icon1;  // index in the icon strip, QVLI_NO_ICON for none
  BYTE icon2;  // drawn instead of icon1 when kind has QVLI_ICON2
  char* text;  // never null for an item in use; an empty text is " "
  char* text2;
  int data;
  int data2;
};

#define QVLI_ICON2 0x01
#define QVLI_HEADER 0x04
#define QVLI_DISABLED 0x08
#define QVLI_NO_ICON 0xFF

// What the dropping code passes with WM_USER+103 (owned by the sender).
struct QV_LIST_DROP {
  BYTE kind;
  CString text;
  CString text2;
  int data;
};

// The item-dropped notification (code QVLN_ITEMDROPPED).
struct QV_LIST_DROPPED {
  NMHDR hdr;
  int position;
};

#define QVLN_ITEMDROPPED 1135
#define QVLM_DRAGOUT (WM_USER + 100)
#define QVLM_SELECTAT (WM_USER + 102)
#define QVLM_DROPITEM (WM_USER + 103)
#define QVL_DRAGOUT_WPARAM 76
#define QVL_SCROLLBAR_ID 56000
#define QVL_SCROLL_COMMAND_ID 522

class CQVList : public CWnd {
 public:
  static constexpr UINT_PTR kTipDelayTimer = 4;
  static constexpr UINT_PTR kTipWatchTimer = 8;
  static constexpr UINT kTipWatchMs = 100;
  static constexpr int kScrollColumn = 22;
  static constexpr int kScrollBarWidth = 15;
  static constexpr int kGapWidth = 7;

  explicit CQVList(BOOL bScrollBar);
  // key: registry key (under HKEY_LOCAL_MACHINE) holding GUI_PATH; iconFile
  // and shapeFile: bitmaps of the GUI folder (null for none). Always has a
  // scroll bar.
  CQVList(LPCSTR key, LPCSTR iconFile, LPCSTR shapeFile);
  ~CQVList() override;
  CQVList(const CQVList&) = delete;
  CQVList& operator=(const CQVList&) = delete;

  // ---- Virtual operations ----
  virtual void OnBeforeNotify() {}
  // 0 when id > count, -1 when no item has that id, else its 0-based position.
  virtual int DeleteItem(UINT id);
  virtual void SetBkColor(COLORREF colour);
  virtual void SetSelBkColor(COLORREF colour);
  virtual void SetBkBitmap(CString file);
  virtual void SetTopItem(UINT index);
  virtual void SetSel(BOOL select, UINT index, BOOL redraw);
  virtual void EnsureVisible(UINT index);
  virtual void SaveSelection(BOOL save);
  virtual void Paint(const CRect* client, CDC* dc);
  virtual void DrawItems(const CRect* client, CDC* dc);
  virtual void DrawScrollArea(UINT ignored, CDC* dc);
  virtual void DrawBackground(CDC* dc, CRect r, int xSrc, int ySrc);
  virtual void DrawItem(CDC* dc, int position, int row);
  virtual int DrawItemText(CDC* dc, LPCSTR text, CRect rect, int position, BOOL hot);
  virtual void DrawExtra(CDC*, int) {}
  virtual void DrawFrame(CDC* dc, CRect r);
  virtual void RecalcLayout(CDC* dc, CRect client);
  virtual void UpdateLayout(CDC* dc, CRect client);
  virtual void DoSize(UINT type, int cx, int cy);
  virtual void DoRButtonDown(UINT flags, CPoint point);
  // From position start on, writes the id of the first match into *id while
  // *id is 0 (the caller zeroes it first).
  virtual void FindItem(UINT start, LPCSTR text, int* id, BOOL exact);
  virtual void DoLButtonDblClk(UINT flags, CPoint point);
  virtual void DoLButtonDown(UINT flags, CPoint point);
  virtual void DoLButtonUp(UINT flags, CPoint point);
  virtual void DoMouseMove(UINT flags, CPoint point);
  virtual void TrackItemTip(const CPoint* point);
  virtual CWnd* NewTipWindow();
  virtual CWnd* CreateTip(int x, int y, int height, LPCSTR text, CWnd* owner, BOOL renderer, int marginY, int marginX,
                          BOOL current);
  virtual void UpdateShape();

  // ---- Items ----
  void SetItemCount(UINT n);
  // The new position (= count), 0 when the list is full.
  int AddItem(LPCSTR text, BYTE icon1, BYTE icon2, int data, LPCSTR text2, BYTE kind, int data2);
  void DeleteAllItems();
  // A batch of n items inserted after position; the n-th InsertItem commits.
  void BeginInsert(UINT n, UINT position, int flag);
  int InsertItem(LPCSTR text, BYTE icon1, BYTE icon2, int data, LPCSTR text2, BYTE kind, int data2);
  int FindItemId(LPCSTR text, BOOL exact);
  void SortItems();
  void SwapItems(UINT a, UINT b);
  int ItemFromPoint(int x, int y);

  void SetItemText(UINT position, LPCSTR text);
  void SetItemText2(UINT position, LPCSTR text);
  void SetItemData(UINT position, int data);
  void SetItemData2(UINT position, int data);
  LPCSTR GetItemText(UINT position) const;
  LPCSTR GetItemText2(UINT position) const;
  int GetItemData(UINT position) const;
  int GetItemData2(UINT position) const;
  int GetItemId(UINT position) const;
  int FindItemPos(int id) const;
  BOOL IsHeaderItem(UINT position) const;
  UINT GetItemCount() const { return m_nCount; }
  UINT GetCapacity() const { return m_nCapacity; }

  // ---- Selection ----
  void SelectItem(UINT index);
  void DeselectItem(UINT index);
  int GetCurSel() const { return m_bMultiSelect ? -1 : m_nCurrent; }
  int GetCurrent() const { return m_nCurrent; }
  void SetMultiSelect(BOOL multi) { m_bMultiSelect = multi ? 1 : 0; }
  BOOL GetMultiSelect() const { return m_bMultiSelect; }
  CUIntArray& GetSelection() { return m_selection; }
  void ClearSelection() { m_selection.RemoveAll(); }
  int GetTopIndex() const { return m_nTop; }
  int GetRowsPerPage() const { return m_nRows; }

  // ---- Appearance and behaviour ----
  void SetTextColor(COLORREF colour) { m_crText = colour; }
  void SetSelTextColor(COLORREF colour) { m_crSelText = colour; }
  void SetLineColor(COLORREF colour);
  void SetFont(CFont* font);
  CFont* GetFont() const { return m_pFont; }
  HRESULT CreateRenderer();
  void SetLayoutFlags(BYTE flags);
  BOOL EnableClickNotify() {
    m_bClickNotify = 1;
    return TRUE;
  }
  void SetDragReorder(BOOL on) { m_bDragReorder = on ? 1 : 0; }
  void SetDragFlags(BYTE flags) { m_dragFlags = flags; }
  void SetBoldSelection(BOOL on) { m_bBoldSelection = on ? 1 : 0; }
  void SetDrawLines(BOOL on) { m_bDrawLines = on ? 1 : 0; }
  void SetTipDelay(int ms) { m_nTipDelay = ms; }
  void EnableTip(BOOL on) { m_bTipEnabled = on ? 1 : 0; }
  CQVScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CString GetGuiFolder() const { return m_strGuiFolder; }
  // Makes the icon image list from a strip of 16 x 15 images.
  void SetIconBitmap(CBitmap* bitmap, COLORREF mask);
  // Loads the GUI folder followed by file as the icon strip.
  void LoadIconStrip(LPCSTR file);
  CImageList* GetIconStrip() const { return m_pIcons; }
  HBITMAP GetBkBitmap() const { return m_hBkBitmap; }
  CWnd* GetTipWindow() const { return m_pTip; }
  int GetHoveredRow() const { return m_nHoveredRow; }
  // Layout results of the last paint (client coordinates).
  CRect GetItemArea() const { return m_rcItems; }
  CRect GetScrollArea() const { return m_rcScroll; }
  int GetRangeTotal() const { return m_nRangeTotal; }
  const RECT* GetRowRect(int row) const;
  int GetRowCut(int row) const;

 protected:
  // Window messages.
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnScrollCommand();
  LRESULT OnSelectAt(LPARAM lParam);
  LRESULT OnDropItem(WPARAM wParam, LPARAM lParam);

  // Helpers shared with derived lists.
  void Init(LPCSTR key);
  void FreeItems();
  void ForgetLayout();
  void FreeRowArrays();
  void DestroyTip();
  void KillTipTimers();
  BOOL IsSelectedId(int id) const;
  BOOL HasSelectionId(UINT id) const;
  void AddSelectionId(UINT id);
  BOOL RemoveSelectionId(UINT id);
  void Notify(UINT code);
  void NotifyDragOut(int position);
  void TileBackground(CDC* dc, const CRect& client);
  void ScrollBarChangePos(int pos);
  // Highest top the scroll range allows.
  int MaxTop() const;
  void InvalidateIfCreated(BOOL erase = TRUE);
  BOOL IsEmptyOrMinimized() const { return m_nCount == 0 || m_bMinimized; }
  void ApplyClickSelection(int position);
  QV_LIST_ITEM* ItemAt(UINT position) const;
  void FreeBatch();
  void CommitBatch();
  // Position after which a batch goes (never past the count).
  int BatchAnchor() const;
  // Gives selected ids their items' new ids (moves: old id -> new id) and
  // drops the removed id (0: none).
  void RenumberSelection(const std::vector<std::pair<int, int>>& moves, int removed);
  // The row arrays sized for the current rows per page.
  void AllocRowArrays();

  IQVtexte* m_pRenderer = nullptr;
  HBITMAP m_hShape = nullptr;
  int m_nTipDelay = 1500;
  CString m_strGuiFolder;
  QV_LIST_ITEM* m_pItems = nullptr;
  UINT m_nCapacity = 0;
  UINT m_nCount = 0;
  UINT m_nScrollTotal = 0;
  int m_nTop = 0;
  int m_nRows = 0;
  int m_nRangeTotal = 0;
  int m_nCurrent = 1;
  int m_bOwnsStrings = 0;
  BYTE m_nRowHeight = 15;
  BYTE m_nTextInset = 0;
  HBITMAP m_hBkBitmap = nullptr;
  CImageList* m_pIcons = nullptr;
  RECT* m_pRowRects = nullptr;
  COLORREF m_crBk = 0x02000000;
  COLORREF m_crText = 0x02FFFFFF;
  COLORREF m_crSelBk = 0x023CA000;
  COLORREF m_crSelText = 0x02FFFFFF;
  CPen* m_pLinePen = nullptr;
  CBrush* m_pSelBrush = nullptr;
  CBrush* m_pBkBrush = nullptr;
  int m_nTopMargin = 0;
  CRect m_rcItems, m_rcCorner, m_rcScroll, m_rcMinimize, m_rcClient, m_rcGap;
  int* m_pRowCut = nullptr;
  CSize m_sizeLetter{10, 0};
  CFont* m_pFont = nullptr;
  int m_bLayoutDirty = 1;
  int m_nTextWidth = 10;
  CWnd* m_pTip = nullptr;
  int m_nHoveredRow = -1;
  BYTE m_timers = 0;
  CQVScrollBar* m_pScrollBar = nullptr;
  BYTE m_layoutFlags = 0;
  int m_bMinimized = 0;
  int m_bClickNotify = 0;
  int m_bDragReorder = 0;
  BYTE m_dragFlags = 0;
  int m_nPressedItem = -1;
  int m_nBatchSize = 0;
  int m_nBatchPos = 0;
  QV_LIST_ITEM* m_pBatch = nullptr;
  int m_nBatchFill = 0;
  int m_bHasHeaders = 0;
  int m_bMultiSelect = 0;
  CUIntArray m_selection;
  CUIntArray m_savedSelection;
  int m_nSavedCurrent = -1;
  int m_bBoldSelection = 1;
  int m_bDrawLines = 0;
  int m_bButtonDown = 0;
  int m_bTipEnabled = 1;
  int m_nRowArraySize = 0;  // entries in the row rectangles and cut flags
};
