#pragma once
// CQVTree: the owner-drawn tree of the search panes. Its items are fixed-size
// records in one array, linked by 1-based index (0 = none), so that a whole
// plan is loaded with one allocation and a branch's children are inserted as
// one block with one copy of the array. The window lays out rows lazily at
// paint time, paints off-screen, scrolls with its own scroll bar, follows the
// mouse and the keyboard, shows a tip over labels that do not fit, shrinks to
// a small square on request and reports to its parent with WM_NOTIFY
// (wParam = control id, lParam = a QV_TREE_NOTIFY).
//
// Items are expected in depth-first order (a parent before its children, a
// subtree before the next sibling): sibling links are made by level. The
// skinned subclass CQVSkinTree draws the items; the base versions of the
// drawing operations it overrides draw a plain tree.

#include <memory>
#include <vector>

#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/afxwin.h"

class CQVScrollBar;
class CQVTextLabel;
class CQVTreePlanFile;
struct IQVtexte;

// State bits of an item.
#define QVTI_EXPANDED 0x01
#define QVTI_HASCHILDREN 0x02
#define QVTI_DISPLAYED 0x08  // among the lines that can be shown
#define QVTI_LOADED 0x10     // children loaded: set and read by the owner only

// One item; the item with index i is the record at position i - 1.
struct QV_TREEITEM {
  int nIndex;        // always position + 1
  int nParent;       // 0 for a top-level item
  int nFirstChild;   // 0 when none
  int nNextSibling;  // 0 when none
  BYTE nState;       // QVTI_ bits
  signed char nImage;          // -1 none
  signed char nSelectedImage;  // while selected or expanded; -1 none
  char* pszLabel;    // never null for items added through AddItem
  char* pszKey;      // the caller's key (plan-file or server node key), or null
  int nLevel;        // 0 for a top-level item, else the parent's level + 1
  DWORD_PTR dwData;  // the caller's value
};

// What every notification of the tree points to (lParam of WM_NOTIFY): the
// header and the world field behind it, which receivers read and fill
// before passing the record on. The tree sends 0 there.
struct QV_TREE_NOTIFY {
  NMHDR hdr;
  int nWorld;
};

// One laid-out row: the item it shows (position, -1 none) and where its
// glyph and label were drawn (client coordinates).
struct QV_TREEROW {
  int nItem;
  CRect rcGlyph;
  CRect rcLabel;
  BOOL bTruncated;  // the label does not fit: it gets a tip
};

class CQVTree : public CWnd {
 public:
  static constexpr UINT kScrollBarId = 56000;
  static constexpr UINT_PTR kTipTimer = 4;
  static constexpr UINT_PTR kTipWatchTimer = 8;
  static constexpr UINT kTipWatchMs = 5;
  static constexpr int kMinimizedSize = 20;

  // bWithScrollBar: makes a plain CQVScrollBar object (its window comes with
  // the first layout).
  explicit CQVTree(BOOL bWithScrollBar = TRUE);
  ~CQVTree() override;
  CQVTree(const CQVTree&) = delete;
  CQVTree& operator=(const CQVTree&) = delete;

  // ---- Items ----
  // Only while the capacity is 0: allocates count zero-filled records.
  void AllocateItems(int count);
  // Opens a batch of count children for parent (1..count of items), put
  // before its existing children with atFront. count 0 discards a pending
  // batch. On an empty tree it allocates count records instead.
  void BeginInsert(int count, int parent, BOOL atFront);
  // The next child of the open batch (on an empty tree, or after a batch
  // opened on one: a top-level item).
  // 0 without an open batch, with a null label or once the batch is
  // complete. The child that completes the batch merges it and answers its
  // own final index.
  int InsertChild(LPCSTR label, int image, int selectedImage, DWORD_PTR data, LPCSTR key);
  // Merges a batch that received fewer children than announced.
  void EndInsert();
  // Expands every ancestor of index and shows what that opens.
  void ExpandAncestors(int index);
  // Depth-first search of the keys: equal text, or (not exact) a key that
  // begins with key. A null key finds nothing.
  int FindItemByKey(LPCSTR key, BOOL exact);
  // The selected item, -1 when none.
  int GetSelectedItem() const { return m_nSelection < 0 ? -1 : m_nSelection + 1; }
  // Selects without expanding or collapsing and repaints at once.
  void SetSelection(int index);
  void SetLoaded(int index, BOOL bLoaded);
  BOOL IsLoaded(int index) const;
  // The records themselves; owners may write an item's state (the lines
  // are counted again at the next paint).
  QV_TREEITEM* GetItemArray() const {
    m_bCountDue = TRUE;
    return m_pItems;
  }
  LPCSTR GetItemText(int index) const;
  void SetItemText(int index, LPCSTR text);
  LPCSTR GetItemKey(int index) const;
  void SetItemKey(int index, LPCSTR key);
  DWORD_PTR GetItemData(int index) const;
  void SetItemData(int index, DWORD_PTR data);
  int GetItemLevel(int index) const;
  int GetParentItem(int index) const;
  int GetChildItem(int index) const;
  int GetNextSiblingItem(int index) const;
  BOOL HasChildren(int index) const;
  BOOL IsItemExpanded(int index) const;

  // Empties the tree and fills it from a plan file (depth-first entries of
  // key, label and parent key). FALSE when the file is missing or cannot
  // be read as a plan (the tree stays empty; GetPlanFile tells why).
  BOOL LoadPlanFile(LPCSTR path);
  CQVTreePlanFile* GetPlanFile() const { return m_pPlanFile; }

  // ---- Set-up ----
  // The plain tree outlines its background with it; the skinned tree draws
  // no frame.
  void SetFrame(BOOL bFrame) { m_bFrame = bFrame; }
  // Creates the text-drawing component when there is none.
  HRESULT CreateTextObject();
  BOOL HasTextObject() const { return m_pText != nullptr; }
  CQVScrollBar* GetScrollBar() const { return m_pScrollBar; }

  // ---- What the window shows (for owners and tests) ----
  int GetFirstLine() const { return m_nFirstLine; }
  int GetDisplayedCount() const { return m_nDisplayed; }
  int GetRowCount() const { return m_nRows; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  int GetSelectedRow() const { return m_nSelectedRow; }
  // Null outside the laid-out rows.
  const QV_TREEROW* GetRow(int row) const;
  CRect GetTreeArea() const { return m_rcTree; }
  CRect GetMinimizeButton() const { return m_rcMinimize; }
  BOOL IsMinimized() const { return m_bMinimized; }
  CQVTextLabel* GetTip() const { return m_pTip; }
  BOOL IsTipShown() const { return m_bTipShown; }
  int GetHoverRow() const { return m_nHoverRow; }
  // The ancestors of the selected item, nearest first, as of the last rows.
  const std::vector<int>& GetSelectionPath() const { return m_selectionPath; }

  // ---- Virtual operations, in their order ----
  // Copies label (empty: " ") and key and adds the item; the tree owns its
  // strings from then on. 0 when full or parent is not an item.
  virtual int AddItem(LPCSTR label, int image, int selectedImage, int parent, DWORD_PTR data, LPCSTR key);
  // Adds an item that refers to the caller's buffers.
  virtual int LinkItem(LPSTR label, int image, int selectedImage, int parent, DWORD_PTR data, LPSTR key);
  virtual void DeleteAllItems();
  // Toggles index, selects it and rebuilds the rows; with notify a branch it
  // opened is reported as WM_EXPAND. FALSE for an invalid index.
  virtual BOOL ActivateItem(int index, BOOL notify);
  virtual void SetBkColor(COLORREF colour);
  virtual void SetSelectionColor(COLORREF colour);
  // The labels' font (not owned), also handed to the text object.
  virtual void SetFont(CFont* pFont);
  virtual CQVTextLabel* NewTipLabel();
  virtual CQVTextLabel* CreateTipLabel(int x, int y, int height, const CString& text, CWnd* pOwner,
                                       BOOL useTextObject, int marginX, int marginY, BOOL selected);
  virtual int FindItemByLabel(LPCSTR label, BOOL exact);
  // 1 when a collapsed branch was expanded, 0 otherwise (collapsed, a leaf,
  // or the rows are not laid out yet: nothing changes then).
  virtual int ToggleItem(int index);
  // Expands index and every branch below it.
  virtual void ExpandSubtree(int index);
  // Scrolls so that index heads the view where the lines allow it.
  virtual void ScrollToItem(int index);
  virtual void SelectItem(int index);
  // Opens the ancestors and scrolls the item before index to the top (index
  // itself when that one is hidden), so that index is shown.
  virtual void EnsureVisible(int index);
  virtual void HandleLButtonDown(UINT flags, CPoint point);
  virtual void HandleLButtonDblClk(UINT flags, CPoint point);
  virtual void HandleMouseMove(UINT flags, CPoint point);
  virtual void DrawItem(CDC* pDC, int position, int y, int row);
  // The label search from start (its subtree and later siblings).
  virtual BOOL FindItemByLabelFrom(int start, LPCSTR label, int* pResult, BOOL exact);
  virtual void TrackHover(UINT flags, CPoint point);
  // Answers the drawn width.
  virtual int DrawLabel(CDC* pDC, LPCSTR text, CRect rect, int position, BOOL bold);
  virtual int AfterRowsDrawn(CDC* pDC);
  virtual void EmptyHook();
  virtual void DrawExpandedGlyph(CDC* pDC, int row, CPoint point);
  virtual void DrawCollapsedGlyph(CDC* pDC, int row, CPoint point);
  virtual void DrawMinimizeButton(CDC* pDC, int width);
  virtual void DrawFolderOutline(CDC* pDC, CRect rect);
  virtual void FillBackground(CDC* pDC, CRect rect, CPoint source);
  virtual void LayoutAreas(CDC* pDC);
  virtual void RecalcLayout(CDC* pDC, CRect client);
  virtual void Draw(CRect client, CDC* pDC);
  virtual void DrawFrameArea(CRect client, CDC* pDC);
  virtual void DrawRows(CRect client, CDC* pDC);
  virtual void PlaceScrollBar(CRect client, CDC* pDC);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // Milliseconds between the pointer resting on a cut label and its tip.
  UINT m_nTipDelay = 800;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL bShow, UINT status) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ---- Helpers of the model ----
  BOOL IsValid(int index) const { return index >= 1 && index <= m_nCount; }
  QV_TREEITEM& Item(int index) const { return m_pItems[index - 1]; }
  // A line of the rows: a displayed top-level item, or an item whose
  // parent is expanded and displayed.
  BOOL IsListed(int position) const;
  // The most recent record at a level (what a backward scan would find).
  int LastAtLevel(int level);
  void NoteLevel(int level, int index);
  // Marks displayed what expanding p shows (p must be displayed); answers
  // how many lines appeared.
  int ShowDescendants(int index);
  // Clears the displayed bit of every descendant; answers how many.
  int HideDescendants(int index);
  BOOL IsDescendant(int index, int ancestor) const;
  // The generic depth-first search of labels or keys.
  int SearchFrom(int start, LPCSTR text, BOOL exact, BOOL byKey);
  int MergeBatch();
  void DiscardBatch();
  void FreeItems();
  // Copies into the tree's string pool (freed with the items).
  char* CopyText(LPCSTR text);
  char* CopyLabel(LPCSTR label);
  // Makes room for that many bytes of strings in one chunk; FALSE when the
  // memory cannot be had.
  BOOL ReserveStrings(size_t bytes);
  // An image number as stored: -1 (none) for what the byte cannot hold.
  static signed char ImageByte(long image);

  // ---- Helpers of the window ----
  void FreeRows();
  // Lists the items on the rows from the first line; rebuilds the
  // selection path first, and counts the lines again when that is due.
  void RebuildRows();
  // Counts the listed items, marks them displayed and sets the scroll range.
  void RecountDisplayed();
  void RebuildSelectionPath();
  BOOL InSelectionPath(int index) const;
  // The row showing position, -1 when none.
  int RowOf(int position) const;
  // The row whose label rectangle holds point, -1 when none.
  int RowAt(CPoint point) const;
  // Text height of "A" with the font, in a DC of the window or the screen.
  int MeasureTextHeight(CDC* pDC);
  // Rows a page holds: the laid-out rows, or what the client area holds.
  int RowsPerPage();
  // The line of position among the listed items, -1 when not listed.
  int ListedLine(int position) const;
  // Row height, indent, scroll bar strip, tree area and label width for
  // the client rectangle.
  void PlaceAreas(CDC* pDC, int indent);
  // Moves the scroll bar's window into the strip, or creates it there.
  void PlaceScrollBarWindow(BOOL bCreate);
  // What the keys do once the tip is gone.
  void HandleKey(UINT key);
  // The first line moves while the selected row stays (page keys, arrows).
  void ScrollKeepingRow(int line);
  // The scroll bar's range from rows and displayed lines; its position
  // follows the first line.
  void UpdateScrollRange();
  // First line, clamped to the lines; the selected row follows.
  void MoveFirstLine(int line);
  // Invalidates and paints now, or once the outermost PaintHold ends.
  void Repaint();
  // While one lives, the repaints the steps of an operation ask for come
  // down to one paint when the operation ends.
  class PaintHold {
   public:
    explicit PaintHold(CQVTree& tree) : m_tree(tree) { ++m_tree.m_nPaintHold; }
    ~PaintHold();
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

   private:
    CQVTree& m_tree;
  };
  // Stops the tip's timers, forgets the hovered row and destroys the tip.
  void RemoveTip();
  // Destroys the tip (its window and object) and repaints.
  void DestroyTip();
  void Notify(int code);
  void ToggleMinimized();
  // The previous item (Up) and the next item in tree order (Down).
  int PreviousItem(int position) const;
  int NextItem(int position) const;
  void TileBackground(CRect client);
  // The background picture at the same coordinates, or the background brush.
  void PaintBackground(CDC* pDC, CRect rect, CPoint source);
  void ClearUncovered(CDC* pDC, CRect rect, CPoint source);
  void DrawGlyph(CDC* pDC, int glyph, CPoint topLeft);
  void DeleteGdiObjects();

  // ---- Model ----
  QV_TREEITEM* m_pItems = nullptr;  // owned
  int m_nCapacity = 0;
  int m_nCount = 0;
  int m_nDisplayed = 0;
  // m_nDisplayed may differ from the listed items: a child was added under
  // an open branch, or the records were handed out for writing.
  mutable BOOL m_bCountDue = FALSE;
  int m_nFirstLine = 0;
  int m_nSelection = -1;  // position of the selected item
  std::vector<int> m_selectionPath;
  BOOL m_bOwnsStrings = FALSE;
  // The strings the tree copied: chunks, the last one being filled.
  std::vector<std::unique_ptr<char[]>> m_pool;
  size_t m_nPoolSize = 0;
  size_t m_nPoolUsed = 0;
  struct Batch {
    int nCount = 0;  // announced
    int nParent = 0;
    int nGiven = 0;
    BOOL bAtFront = FALSE;
    BOOL bTopLevel = FALSE;  // opened on an empty tree: children are added as top-level items
    QV_TREEITEM* pItems = nullptr;  // owned
  } m_batch;
  CQVTreePlanFile* m_pPlanFile = nullptr;  // owned
  std::vector<int> m_lastAtLevel;  // index of the last record of each level
  BOOL m_bLevelsKnown = FALSE;
  std::vector<int> m_stack;  // scratch of the walks

  // ---- Window ----
  CQVScrollBar* m_pScrollBar = nullptr;  // owned
  CString m_strGuiFolder;
  HBITMAP m_hBackground = nullptr;  // owned
  CSize m_szBackground;
  COLORREF m_crBk;
  COLORREF m_crText;
  COLORREF m_crSel;
  COLORREF m_crSelText;
  CBrush* m_pBkBrush = nullptr;   // owned
  CBrush* m_pSelBrush = nullptr;  // owned
  CPen* m_pLinePen = nullptr;     // owned
  CFont* m_pFont = nullptr;       // not owned
  IQVtexte* m_pText = nullptr;
  int m_nSpacing = 4;
  int m_nTextHeight = 0;
  int m_nRowHeight = 0;
  int m_nIndent = 10;
  int m_nTopMargin = 2;
  int m_nLabelWidth = 0;
  int m_nRows = 0;
  std::vector<QV_TREEROW> m_rows;
  BOOL m_bRowsMade = FALSE;  // the row tables exist
  int m_nSelectedRow = 0;
  CRect m_rcClient;
  CRect m_rcTree;
  CRect m_rcFrame;
  CRect m_rcScrollStrip;
  BOOL m_bScrollRight = FALSE;
  BOOL m_bMinimized = FALSE;
  CRect m_rcSaved;
  CRect m_rcMinimize;
  int m_nHoverRow = -1;
  CQVTextLabel* m_pTip = nullptr;  // owned
  BOOL m_bTipShown = FALSE;
  BOOL m_bTipTimer = FALSE;
  BOOL m_bWatchTimer = FALSE;
  CImageList* m_pGlyphs = nullptr;  // owned
  BOOL m_bFrame = FALSE;
  BOOL m_bPainting = FALSE;
  int m_nPaintHold = 0;
  BOOL m_bRepaintDue = FALSE;
};
