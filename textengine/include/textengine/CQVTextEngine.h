#pragma once
// The tagged-text engine: holds a markup text, a base font, colours and an
// area (a polygon cut into pages, or a rectangle that scrolls), lays the text
// out for a device context and draws it. Every walk over the text (layout,
// drawing, format replay) moves m_nPos through the characters and asks
// ParseTagAt what stands at each "<" or "&"; there is no tree.
//
// Status codes of every operation: 0 success, 1 nothing to do, 12 index out
// of range, 13 markup that cannot be read.

#include <memory>
#include <string>
#include <vector>

#include "base/bstr.h"
#include "base/windef.h"
#include "gdi/wingdi.h"
#include "mfc/afxcoll.h"
#include "mfc/CString.h"
#include "textengine/CQVFontCache.h"
#include "textengine/CQVTextFormat.h"
#include "textengine/QVInlineStack.h"
#include "textengine/QVTextTypes.h"

class CArchive;

#define QV_TE_OK 0
#define QV_TE_NOTHING 1
#define QV_TE_RANGE 12
#define QV_TE_BADMARKUP 13

// Tag kinds reported by ParseTagAt.
enum QVTagKind : WORD {
  QVTAG_SIMPLE = 0, QVTAG_ENTITY = 1, QVTAG_FONT = 2, QVTAG_FONT_END = 3, QVTAG_ABBREV = 4, QVTAG_IMG = 5,
  QVTAG_LINK = 6, QVTAG_A_END = 7, QVTAG_TABLE = 8, QVTAG_TABLE_END = 9, QVTAG_TR = 10, QVTAG_TR_END = 11,
  QVTAG_TD = 12, QVTAG_TD_END = 13, QVTAG_SPAN = 14, QVTAG_SPAN_END = 15, QVTAG_ESP = 16, QVTAG_DEFAULT = 17,
  QVTAG_FLASH = 18, QVTAG_DIV = 19, QVTAG_DIV_END = 20, QVTAG_ANCHOR = 21, QVTAG_NUMERIC = 22, QVTAG_HR = 23,
  QVTAG_BULLE = 24, QVTAG_BULLE_END = 25
};

// The registered "WM_HYPERLINK" message number (registered at start-up).
UINT QVGetHyperlinkMessage();

// A list of values stored as runs of equal values: the per-character
// measures of a line repeat the same height and descent for every character
// of a font.
struct QVValueRuns {
  struct Run {
    DWORD value;
    int count;
  };
  // A cell's line mostly has one font: one run.
  QVInlineStack<Run, 2> runs;
  int count = 0;

  void push_back(DWORD v) { push_back(v, 1); }
  void push_back(DWORD v, int n) {
    if (n <= 0) return;
    if (!runs.empty() && runs.back().value == v)
      runs.back().count += n;
    else
      runs.Add(Run{v, n});
    count += n;
  }
  void clear() {
    runs.RemoveAll();
    count = 0;
  }
  size_t size() const { return static_cast<size_t>(count); }
  // The value at index i (0 <= i < size()).
  DWORD operator[](int i) const {
    for (const Run& r : runs) {
      if (i < r.count) return r.value;
      i -= r.count;
    }
    return 0;
  }
};

class CQVTextEngine {
 public:
  CQVTextEngine(HDC hdc = nullptr, BOOL bCheckFace = FALSE);
  // An engine for pictures under dataFolder (as SetDataPath would make it),
  // which spares the registry read of the engine's own folder: lists make
  // one per entry they show. An empty folder reads it as the constructor
  // above does.
  CQVTextEngine(HDC hdc, BOOL bCheckFace, const CString& dataFolder);
  // A table-cell engine inheriting the parent's look.
  CQVTextEngine(const CQVTextEngine& parent);
  CQVTextEngine& operator=(const CQVTextEngine&) = delete;
  virtual ~CQVTextEngine();

  // Virtual slots 1 to 5.
  virtual int OnSelectionChange(int nPos, WORD nMode, int nParentAnchor);
  virtual int SerializeHighlights(CArchive& ar);
  virtual int AddHighlight(COLORREF cr);
  virtual int EnableHighlights(BOOL bEnable);
  virtual int RemoveHighlight();

  // ---- Object, text, font, colours, area (engine object) ----
  int SetText(const CString& strText);
  int SetTextW(BSTR bstrText);
  CString GetText() const { return m_strText; }
  int GetTextBstr(BSTR* pbstr) const;
  int SetTextColor(int red, int green, int blue);
  int SetFont(QV_FONTDESC desc);
  int SetVertexCount(WORD nCount);
  int SetVertex(WORD nIndex, int x, int y);
  int Layout(HDC hdc);
  int GetPageCount(WORD* pnCount) const;
  int GetCurrentPage(WORD* pnPage);
  int NextPage();

  // ---- Rectangles, measures, size steps ----
  int SetRect(int left, int top, int right, int bottom);
  int GetRect(int* left, int* top, int* right, int* bottom) const;
  int GetTextExtent(int* left, int* top, int* right, int* bottom) const;
  int GetLineCount(WORD* pnCount) const;
  int GetPageBottom(int* pnBottom) const;
  int GetPageAt(int y) const;
  int SetTextSizeStep(HDC hdc, WORD nStep);
  int MapFontSize(int* pnSize) const;
  void ResetBaseFont();
  int SetDataPath(BSTR bstrFolder);

  // ---- Parser ----
  int ParseTagAt(int nPos, int* pnIndex, WORD* pnKind) const;
  int ParseFontTag(CQVTextFormat& fmt);
  int ParseImgTag(char** ppszPath, int* pnHeight, int* pnWidth);
  int ParseFlashTag(char** ppszPath, int* pnHeight, int* pnWidth);
  int ParseLinkTag();
  int ParseAnchorTag(CString& strName);
  int ParseBubbleTag(BOOL bOpenZone);
  int ReadSpanTag(CQVTextFormat& fmt);
  int ReadSpaceTag(HDC hdc, int* pnWidth);
  int ReadDivTag(CQVTextFormat& fmt);
  int ReadRuleTag(COLORREF* pcr, int* pnThickness, int* pnLength);
  int GetAlignShift(const CQVTextFormat& fmt, int nWidth) const;
  static int IsTagStartChar(char c);
  static int IndexOfChar(LPCSTR psz, char c);
  int MatchAt(int nPos, int nLen, LPCSTR pszLiteral, int bCaseSensitive) const;
  int FindFrom(LPCSTR pszLiteral) const;
  // FindFrom for a match starting before nLimit only (-1 otherwise): a cell
  // looks for a nested table before its own end, not through the whole text.
  int FindFromBefore(LPCSTR pszLiteral, int nLimit) const;

  // ---- Layout ----
  int LayoutArea(HDC hdc);
  int LayoutText(HDC hdc);
  RECT* GetLineSpan(int nHeight, int nTop) const;
  void RestartLine(HDC hdc, HFONT* pSlot, int* pShift);
  int StartNewPage(HDC hdc, int nHeight, RECT** ppSpan);

  // ---- Drawing ----
  int Draw(HDC hdc);
  int SeekFormat(HDC hdc, int nPos, CQVTextFormat& fmt, int* pnPage);
  int DrawPicture(HDC hdc, LPCSTR pszPath, int x, int y, int nHeight, int nWidth, int nLineHeight);
  int DrawRule(HDC hdc, COLORREF cr, int x, int y, int nPenWidth, int nLength);
  static RECT CenterRectVertically(RECT rc, int nHeight);
  RECT GetRunRect(HDC hdc, int nPos, int nCount, RECT rc, int nLine);
  int DrawRun(HDC hdc, int nPos, int nCount, RECT rc, UINT nFormat, int nLine, SIZE* pSize);
  int DrawRunWithSelection(HDC hdc, int nPos, int nCount, RECT rc, UINT nFormat, SIZE* pSize);
  int GetDescent(HDC hdc) const;
  void DrawSelectedRun(HDC hdc, LPCSTR pszText, int nCount, RECT rc, UINT nFormat);

  // ---- Tables (CQVTextEngineTable*.cpp; read in rectangle mode only) ----
  int ReadTableTag(const RECT& rcLine);
  int ReadCellEnd(int nCellStart, int nCellEnd);
  int LayoutCell(HDC hdc, int nOriginX, int nOriginY);
  int IsTableText(BOOL* pb) const;
  // The table read at the "<TABLE" that starts at nPos (its index in
  // m_arrTables), or -1 when layout read none there. Walks and hit testing
  // find their table this way: nested tables belong to the cell engines and
  // are never counted by the outer text.
  int FindTableAt(int nPos) const;
  // Cell i of a table, or null when the cell lies outside the grid (it was
  // reported and is neither laid out nor drawn).
  static CQVTextEngine* GetTableCell(const QV_TABLE* pTable, int nCell);

  // ---- Selection ----
  int GetSelectionStart(int* pn) const { *pn = m_nSelAnchor; return 0; }
  int GetSelectionEnd(int* pn) const { *pn = m_nSelEnd; return 0; }
  int SetSelectionStart(int nPos);
  int SetSelectionEnd(int nPos);
  int SetSelectionColors(COLORREF crText, COLORREF crBack);

  // ---- Pictures ----
  int ExtractFormulas(const CString& strText);
  int ExtractFormulaPicture(const CString& strName);
  // Lists the picture of a full path once (case-insensitive), unless it is a
  // thumbnail and thumbnails are off.
  void AddPicture(const CString& strPath, int nNumber, int nType);
  int LoadPictures();
  int GetPictureSize(LPCSTR pszPath, int* pnWidth, int* pnHeight) const;
  int DrawPicturePlaceholder(HDC hdc, LPCSTR pszPath, int x, int y, int nHeight, int nWidth);

  // ---- Hit testing (CQVTextEngineHitTest.cpp) ----
  // Modes of HitTest and OnSelectionChange.
  enum { QV_HIT_ASK = 1, QV_HIT_START = 2, QV_HIT_EXTEND = 4 };
  int HitTest(HDC hdc, int x, int y, int* pnPos, WORD nMode);
  int GetLinkAt(HDC hdc, int x, int y, BSTR* pbstrTarget);
  // Kinds: 0 nothing, 1 picture, 2 Flash movie, 3 word, 4 hyperlink.
  int GetObjectAt(HDC hdc, int x, int y, BSTR* pbstr, int* pnKind, int* pnPos);
  int GetBubbleAt(POINT pt, CString& strText, int* pnIndex, RECT* prc);
  static int GetWordAt(CString& strWord, const CString& strText, int* pnPos);
  int LocatePosition(HDC hdc, int* pnX, int* pnY, int* pnLine, int nPos, WORD nMode);
  // The line LocatePosition gives for nPos, without measuring; -1 for none.
  int LineOfPosition(int nPos) const;
  // What LocatePosition gives for nStart in mode 0 and for nEnd in mode 1
  // (x and line each), in one walk when both lie on one line.
  void LocateRange(HDC hdc, int nStart, int nEnd, int* pnX0, int* pnLine0, int* pnX1, int* pnLine1);

  // ---- Highlights (CQVTextEngineHighlights.cpp) ----
  int GetRangeRegion(int nStart, int nEnd, HRGN hRgn);
  // Gives every highlight the region of its range (after each layout).
  void RebuildHighlightRegions();
  // Gives each table cell the part of the light that falls in its text, in
  // the cell's own positions, with its region (cells draw their own text).
  void HandLightToCells(const CQVLight& light);
  // Fills the highlights' regions moved by (dx, dy), inside rcClip only.
  void PaintHighlights(HDC hdc, int dx, int dy, const RECT& rcClip);

  // ---- Plain text and word search (CQVTextEnginePlainText.cpp) ----
  int MarkupToPlainText(BSTR* pbstr);
  static int FindWordPositions(const CString& strText, const CString& strWord, CDWordArray* pPositions);
  int GetSelectedText(BSTR* pbstr, int bPlain);

  // ---- Scrolling and paging measures (CQVTextEngineScroll.cpp) ----
  // Scrolling moves the tables and cells by a number kept in the engine
  // (m_nTablesDy, m_nCellsDy); a table takes it when the walks reach it
  // (AlignTable), so a scroll costs the same whatever the number of cells.
  // Readers of the tables' rectangles and cells outside the walks call
  // AlignTables first.
  int OffsetVertical(int dy);
  void AlignTable(QV_TABLE& table);
  void AlignTables();
  int ScrollLineDown();
  int ScrollLineUp();
  int SetScrollByLine(BOOL bByLine);
  int ScrollToLine(int nLine);
  int ScrollToCharPos(int nPos, int* pnTopLine);
  int ScrollToY(int y);
  int GetNextPageBreak(int y, int* pnBreak);

  // ---- Single-line markup (CQVTextEngineMarkup.cpp) ----
  int DrawMarkup(HDC hdc, BSTR bstrMarkup, int left, int top, int right, int bottom);
  int DrawMarkupInRect(HDC hdc, BSTR bstrMarkup, int* left, int* top, int* right, int* bottom);
  int MeasureMarkup(HDC hdc, BSTR bstrMarkup, int* left, int* top, int* right, int* bottom);
  // What DrawMarkupInRect draws once MeasureMarkup gave the rectangle: a
  // caller that keeps the measure of a markup (for the same font and
  // engine) draws it again without measuring.
  int DrawMeasuredMarkup(HDC hdc, BSTR bstrMarkup, int left, int top, int right, int bottom);

  // Number of living engines in the process.
  static int GetLivingCount();

  // ---- Members (declaration order of the engine) ----
  char* m_pszText;
  int m_startPosForTable;
  BOOL m_bFillTables;
  CString m_strText;
  BOOL m_bFaceMissing;
  int m_nCellPadding;
  BOOL m_bIsCell;
  int m_nRow, m_nCol;
  BOOL m_bUnderlineLinks;
  CPtrArray m_arrPictures;  // QV_PICTURE_ENTRY*
  // The engine's small arrays keep their first entries inside it: most
  // engines are table cells, with four vertices, a line or two and one page
  // (QVInlineStack.h).
  QVInlineStack<DWORD, 5> m_arrX, m_arrY;
  QVInlineStack<DWORD, 4> m_arrVertX, m_arrVertY;
  QVInlineStack<UINT, 8> m_arrSizes;
  QVInlineStack<UINT, 8> m_arrSizeBase;
  CString m_strThumbPrefix;
  CString m_strDataPath;
  double* m_pSlopes;
  double* m_pIntercepts;
  LOGFONT m_lfBase;
  QVInlineStack<WORD, 2> m_arrPageStarts;
  QVInlineStack<CQVTextFormat, 2> m_arrPageFormats;
  // The formats of the current layout's pages: the first ones of
  // m_arrPageFormats; those after them wait, with their storage, for the
  // next layout (a reused table cell lays out again at every layout).
  int m_nPageFormats = 0;
  using LineRectArray = QVInlineStack<void*, 2>;
  LineRectArray m_arrLineRects;  // RECT*
  QVInlineStack<DWORD, 2> m_arrLineTextHeight;
  QVInlineStack<DWORD, 2> m_arrLineStart, m_arrLineEnd;
  int m_nCurPage;
  int m_nMaxY, m_nMinY, m_nMaxX, m_nMinX;
  COLORREF m_crText;
  COLORREF m_crLink;
  COLORREF m_crCite;
  COLORREF m_crGrid;
  COLORREF m_crSelText;
  COLORREF m_crSelBack;
  BOOL m_bRectMode;
  int m_nScrollY;
  HBITMAP m_hbmBack;
  CPtrArray m_arrTables;  // QV_TABLE*
  // What scrolling moved the table rectangles and the cells by since the
  // layout (AlignTable).
  int m_nTablesDy = 0;
  int m_nCellsDy = 0;
  int m_nTableIndex;
  int m_nOffsetX, m_nOffsetY;
  BOOL m_bTableText;
  int m_nPos;
  int m_nBreakPos;
  int m_nLineStartPos;
  int m_nLineX;
  int m_nLineY;
  // Rectangle mode: how far the pages lie below their place in a column of
  // equal pages, each page after a line taller than a page starting where
  // that line ends.
  int m_nPageShift = 0;
  CQVTextFormat m_fmtCur;
  CQVTextFormat m_fmtBase;
  int m_nSelEnd, m_nSelAnchor;
  short m_nScrollStep;
  int m_nTopLine;
  BOOL m_bScrollByLine;
  BOOL m_bNoThumbnails;
  int m_nTextLen;
  CPtrArray m_arrBubbleZones;  // CQVBubbleZone*
  CQVBubbleZone* m_pCurBubble;
  CQVLinkZone* m_pCurLink;
  CPtrArray m_arrLinkZones;  // CQVLinkZone*
  CArray<CQVLight, const CQVLight&> m_arrLights;
  BOOL m_bHighlights;
  QVInlineStack<DWORD, 2> m_arrLineDescent, m_arrLineObject;

 protected:
  // A walk (layout, drawing) is running: a paint that re-enters the engine
  // from a modal message loop started inside the walk finds it busy.
  int m_nWalkDepth;

 private:
  // The fonts the walks use: the engine's own cache, or for a table cell the
  // cache of the engine that holds the table (a cell's walks run inside
  // that engine's walks, with the same fonts). Cells made by MakeCell have
  // no cache of their own.
  CQVFontCache* m_pFonts;
  std::unique_ptr<CQVFontCache> m_pOwnFonts;
  // A cell of parent's tables, sharing its fonts (MakeCell).
  CQVTextEngine(const CQVTextEngine& parent, CQVFontCache* pFonts);
  // Cell engines of the previous layout, kept for the tables of the next one
  // (a layout reads every table again: making and ending an engine per cell
  // cost more than laying out the cell). A kept cell is made equal to a new
  // one by ReuseAsCell before it is used.
  static constexpr size_t kCellPoolLimit = 2048;
  // Where this engine's cells live: blocks of engine-sized slots, side by
  // side in the order the cells were first made, and the slots of cells
  // ended since. A long article has tens of thousands of cells; one heap
  // block each kept the allocator busy sorting and merging large blocks, and
  // scattered the cells a layout walks one after the other.
  struct CellBlock {
    std::unique_ptr<unsigned char[]> bytes;
    size_t slots = 0;
  };
  void* NewCellSlot();
  // Ends a cell made by MakeCell.
  void EndCell(CQVTextEngine* pCell);
  // Table records of the previous layout, emptied keeping their arrays'
  // storage, for the tables of the next one (as the cells are kept above);
  // bounded in RecycleTable (CQVTextEngineTable.cpp).
  QV_TABLE* NewTable();
  void RecycleTable(QV_TABLE* pTable);
  // What a layout left in the pool beyond a few goes.
  void TrimTablePool();
  // The grid scans of the tables that follow a table at once, kept while
  // its own scan (whose extent runs on through them) passes them: each is
  // then read without scanning again, and a run of such tables costs one
  // scan instead of one per table. Emptied at every layout.
  struct TableScan {
    int pos;       // the table's "<TABLE"
    int rows;      // its grid, the rows of the tables after it included
    int cols;
    int ownRows;   // rows before the next table following at once
    bool ragged;   // a row with unequal cell tag counts: not a table
  };
  struct ScanFollower {
    int pos, rowsBefore, widestAfter;
  };
  // The grid of the table whose "<TABLE" is at first (attributes up to
  // attrEnd): rows, columns and the rows before a table following at once.
  // False for a ragged row.
  bool ScanTableGrid(int first, int attrEnd, int& rows, int& cols, int& ownRows);
  // Link zones of the previous layout, kept with their (emptied) regions for
  // the links of the next one: a new zone and its region per link, every
  // layout, cost more than reading the link.
  static constexpr size_t kLinkZonePoolLimit = 4096;
  CQVLinkZone* NewLinkZone();
  void DropLinkZone(CQVLinkZone* pZone);
  // The rectangles GetLineSpan hands out (a layout makes one per line) live
  // in the engine's own first few (a cell mostly has a line or two), then in
  // these blocks, side by side in line order, until the next layout starts
  // over from the first; a span given back at once is reused. Blocks double
  // from a few rectangles.
  static constexpr size_t kInlineRects = 2;
  mutable RECT m_inlineRects[kInlineRects] = {};
  mutable size_t m_nInlineRects = 0;  // handed out from m_inlineRects
  struct RectBlock {
    std::unique_ptr<RECT[]> rects;
    size_t size = 0;
  };
  RECT* NewRect(const RECT& rc) const;
  void ReleaseRect(RECT* pRect) const;
  void ReuseRects() {
    m_nInlineRects = 0;
    if (m_pExtras) m_pExtras->rectBlock = m_pExtras->rectInBlock = 0;
  }
  // A cell engine inheriting this engine's look and fonts, for the cell text
  // pszText (nLength bytes of this engine's text).
  CQVTextEngine* MakeCell(LPCSTR pszText, int nLength);
  // A pooled cell keeps the layout it had while nothing that decides it
  // changed: the same text (as layout trims it) and look from the same
  // engine, then the same rectangle, origin, device context and font
  // measures. A long article's tables are laid out again at every layout of
  // the article, and remaking and laying out every cell cost most of it.
  // Only cells whose layout made nothing the engine's callers change
  // afterwards (nested tables, pictures, link or bubble zones) are kept.
  struct CellMemo {
    const CQVTextEngine* parent = nullptr;  // null: no layout to keep
    unsigned lookVersion = 0;  // the parent's m_nLookVersion
    HDC hdc = nullptr;
    unsigned fontGeneration = 0;
    int left = 0, top = 0, right = 0, bottom = 0, originX = 0, originY = 0;
    // The walk's counters as that layout left them.
    int pos = 0, breakPos = 0, lineStartPos = 0, lineX = 0, lineY = 0, pageShift = 0, row = 0, col = 0;
    int extentBottom = 0;  // GetTextExtent's bottom
  };
  CellMemo m_cellMemo;
  // Taken from the pool with the same text and look: holds its previous
  // layout until its table is laid out (ReuseCellLayout), or is made new
  // (ResolvePendingCell) from the m_nPendingLength bytes of the text at
  // m_startPosForTable.
  bool m_bCellPending = false;
  int m_nPendingLength = 0;
  // Cells of this engine's tables still pending (none after a layout).
  int m_nPendingCells = 0;
  // The look this engine gives its cells (CopyLook), as it stood at its
  // walks; its version changes with it. Checked once a walk, at its first
  // cell (m_bLookChecked).
  struct CellLook {
    LOGFONT lf;
    COLORREF colors[6];
    BOOL flags[4];
    int padding;
    std::vector<UINT> sizes, sizeBase;
    CString dataPath, thumbPrefix;
  };
  std::unique_ptr<CellLook> m_pCellLook;
  unsigned m_nLookVersion = 0;
  bool m_bLookChecked = false;
  void CheckCellLook();
  bool SameCellInput(const CQVTextEngine& parent, LPCSTR pszText, int nLength) const;
  bool ReuseCellLayout(const CQVTextEngine& parent, HDC hdc, const RECT& rc, int nOriginX, int nOriginY);
  void ResolvePendingCell(const CQVTextEngine& parent);
  void RecordCellLayout(const CQVTextEngine& parent, HDC hdc, const RECT& rc, int nOriginX, int nOriginY);
  void ResolvePendingCells();
  // A layout of the same text keeps the tables of the previous one aside
  // (KeepTables); a table read again at the same place, in the same
  // rectangle, with the same look and fonts and cells no caller reached
  // since, takes back its cells as they stand (ClaimKeptTable,
  // TakeClaimedCell, FinishTable) without touching them: a long article has
  // tens of thousands of cells, and bringing each into the caches again
  // cost most of a layout of unchanged text. The others go to the pool as
  // the walk passes them.
  // Made at the first layout of an engine that is not a cell (cells, most
  // engines by far, stay as small as they were).
  struct KeptTables {
    std::string laidText;  // the text of the last layout
    std::vector<QV_TABLE*> tables;
    size_t next = 0;
    QV_TABLE* claimed = nullptr;
    int claimedCell = 0;  // cells taken from it so far
  };
  std::unique_ptr<KeptTables> m_pKept;
  void KeepTables();
  void ReleaseTable(QV_TABLE* pTable, int nFrom);
  void ReleaseKeptTables(int nBefore);
  void ClaimKeptTable(HDC hdc, const QV_TABLE& table);
  CQVTextEngine* TakeClaimedCell(int nStart, int nLength);
  void DropClaim();
  void NoteTableLayout(HDC hdc, QV_TABLE& tb) const;
  // A cell whose layout made tables, all kept, and nothing callers change.
  bool HoldsOnlyKeptTables() const;
  static bool NestedTablesUnreached(const QV_TABLE& table);
  // The bounds of the area and its working vertices, from the vertices.
  void PrepareArea();
  void PrefetchPooledCells() const;
  void PrefetchFormats() const;
  // A cell's text, from the text of the engine holding the table.
  void SetCellText(LPCSTR pszText, int nLength);
  // What a new text brings along: its pictures and formulas, no selection.
  void TextChanged();
  void CopyLook(const CQVTextEngine& parent);
  void ReuseAsCell(const CQVTextEngine& parent);

  void InitMembers();
  void ResetBaseFormat();
  void RefreshTextPointer();
  // The line arrays are emptied but keep their storage, for the next layout:
  // a long text's arrays would otherwise grow again from nothing, through
  // many copies, at every layout.
  void FreeLayoutResults();
  void FreeTables();
  void FreePictures();
  void FreeZones();
  // Layout of the elements of one line (CQVTextEngineLayout.cpp).
  struct LineWalk;
  int LayoutKind(HDC hdc, LineWalk& w, int nIndex, WORD nKind);
  int LayoutObject(HDC hdc, LineWalk& w, WORD nKind, int nWidth, int nHeight);
  int GrowLine(HDC hdc, LineWalk& w, int nHeight);
  // Gives back the tables read after the first nKeep (their cells to the pool).
  void DropTables(LineWalk& w, int nKeep);
  void LayoutPlainRun(LineWalk& w);
  void FinishLine(LineWalk& w);
  void BuildBubbleRegions();
  // Drawing of the elements of one line (CQVTextEngineDraw.cpp).
  struct DrawWalk;
  void DrawKind(HDC hdc, DrawWalk& w, int nIndex, WORD nKind);
  void DrawEntityChar(HDC hdc, DrawWalk& w, char ch, LPCSTR pszFace, int nCharset, bool bOwnFont);
  int ReadPictureTag(LPCSTR pszKeyword, char** ppszPath, int* pnHeight, int* pnWidth, bool bFlash);
  // The face ParseFontTag read last, as written and upper-cased.
  CString m_strFontFaceRaw, m_strFontFaceUpper;
  void ApplySimpleTag(CQVTextFormat& fmt, int nIndex) const;
  template <WORD Kind>
  int QuotedValueAt(int nPos) const;
  // Table steps shared by the walks (CQVTextEngineTable*.cpp).
  int FinishTable(HDC hdc, QV_TABLE* pTable);
  void ReportTableError(int nCellStart, int nCellEnd);
  void SkipCellContent();
  // The "</TABLE>" pairing with the "<TABLE" at nTableStart (m_nPos just
  // after that tag), or -1.
  int NestedTableEnd(int nTableStart) const;
  // Forward searches of the walks, remembered per literal while the text is
  // the same: a walk asks again from later positions, and a tag repeated
  // without its end tag would otherwise cost a scan of the rest of the text
  // each time. Forgotten at the start of every walk.
  struct FindMemo {
    LPCSTR literal = nullptr;
    LPCSTR text = nullptr;
    int len = -1;
    int from = -1;
    int found = -1;
    // No occurrence lies between the remembered start and answer: any start
    // in that range of the same text has the same answer.
    bool Answers(LPCSTR pszText, int nLen, int nPos) const {
      return text == pszText && len == nLen && nPos >= from && (found < 0 || nPos <= found);
    }
  };
  // What only some engines use: those holding tables (the cell pool and
  // slots, table records, grid scans), links, a polygon, more lines than
  // m_inlineRects holds, or searches of the walks. Made at first need
  // (Extra), so that a table cell, most engines by far, stays small: a fresh
  // article of tables makes some 21,000 cells a megabyte, and writing,
  // reading and ending their bytes cost most of its opening.
  struct Extras {
    std::vector<CQVTextEngine*> cellPool;
    std::vector<CellBlock> cellBlocks;
    size_t cellSlotsUsed = 0;  // handed out from the last block
    std::vector<void*> freeCellSlots;
    std::vector<std::unique_ptr<QV_TABLE>> tablePool;
    std::vector<TableScan> tableScans;
    std::vector<ScanFollower> scanFollowers;  // scratch of ScanTableGrid
    std::vector<std::unique_ptr<CQVLinkZone>> linkZonePool;
    std::vector<RectBlock> rectBlocks;
    size_t rectBlock = 0;    // the block being filled
    size_t rectInBlock = 0;  // rectangles handed out from it
    // Where the edge equations live: kept from one layout to the next.
    std::vector<double> edgeStore;
    FindMemo findMemo[8];
    int nextMemo = 0;
  };
  mutable std::unique_ptr<Extras> m_pExtras;
  Extras& Extra() const {
    if (!m_pExtras) m_pExtras = std::make_unique<Extras>();
    return *m_pExtras;
  }
  // The memo of a literal, or null; and remembering an answer found from
  // m_nPos (in the literal's memo, else in the next one in turn).
  FindMemo* MemoOf(LPCSTR pszLiteral) const;
  void Remember(FindMemo* pSlot, LPCSTR pszLiteral, int nFound) const;
  int FindFromMemo(LPCSTR pszLiteral) const;
  void ForgetFinds() const;
  void SkipToRow();
  void SkipToCell();
  void FillTable(HDC hdc, int nTable);
  int DrawTableCell(HDC hdc, int nTable, int nCell);
  void DrawCellFrame(HDC hdc, const QV_TABLE* pTable, int nCell);
  // The measuring walk of hit testing and position location
  // (CQVTextEngineHitTest.cpp), and the formats it keeps at line starts.
  struct MeasureWalk;
  void MeasureElement(HDC hdc, MeasureWalk& w);
  void StartLineWalk(HDC hdc, MeasureWalk& w, int nLine);
  void EndLineWalk(HDC hdc, MeasureWalk& w);
  int FindLineOf(int nPos, int nLines) const;
  std::shared_ptr<struct QVFormatMarks> m_pFormatMarks;
  // Single-line markup walk (CQVTextEngineMarkup.cpp).
  struct MarkupWalk;
  int WalkMarkup(HDC hdc, MarkupWalk& w);
};
