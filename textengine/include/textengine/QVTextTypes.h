#pragma once
// The records a tagged-text engine owns beside its lines: the font
// description of SetFont, tables with their cell engines, loaded pictures,
// highlights, and the zones of bubble texts and hyperlinks. Regions are
// region handles owned by their record.

#include "base/bstr.h"
#include "base/windef.h"
#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "mfc/afxcoll.h"
#include "textengine/QVInlineStack.h"
#include "mfc/CString.h"

class CQVTextEngine;
class CArchive;

struct QV_FONTDESC {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  LONG lfItalic;
  LONG lfUnderline;
  LONG lfStrikeOut;
  LONG lfCharSet;
  LONG lfOutPrecision;
  LONG lfClipPrecision;
  LONG lfQuality;
  LONG lfPitchAndFamily;
  BSTR bstrFaceName;
};

// The description SetFont takes for a LOGFONT (a face without terminator is
// read to its 32nd character); the caller frees bstrFaceName.
inline QV_FONTDESC QVFontDescFromLogFont(const LOGFONT& lf) {
  QV_FONTDESC desc{};
  desc.lfHeight = lf.lfHeight;
  desc.lfWidth = lf.lfWidth;
  desc.lfEscapement = lf.lfEscapement;
  desc.lfOrientation = lf.lfOrientation;
  desc.lfWeight = lf.lfWeight;
  desc.lfItalic = lf.lfItalic;
  desc.lfUnderline = lf.lfUnderline;
  desc.lfStrikeOut = lf.lfStrikeOut;
  desc.lfCharSet = lf.lfCharSet;
  desc.lfOutPrecision = lf.lfOutPrecision;
  desc.lfClipPrecision = lf.lfClipPrecision;
  desc.lfQuality = lf.lfQuality;
  desc.lfPitchAndFamily = lf.lfPitchAndFamily;
  int n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  desc.bstrFaceName = CString(lf.lfFaceName, n).AllocSysString();
  return desc;
}

// A table of the text (read by layout in rectangle mode). Grid slot of row r
// and column c: r * nCols + c; the grid never holds more than
// QV_TABLE_MAX_SLOTS slots, so a slot fits the 16-bit slot arrays.
#define QV_TABLE_MAX_SLOTS 65535
// arrCellSlot value of a cell that lies outside the grid.
#define QV_TABLE_NO_SLOT 0xFFFF
// The cell engines of a table (CQVTextEngine*, owned by the engine holding
// the table), in the order of their "</TD". Handing a cell out marks the
// table as reached: the caller may change the cell, and the next layout then
// lays the table out again instead of keeping its cells as they stand.
class QVTableCells {
 public:
  int GetSize() const { return m_cells.GetSize(); }
  void* operator[](int i) const {
    m_bReached = true;
    return m_cells[i];
  }
  // For readers that leave the cell as it is.
  const void* Peek(int i) const { return m_cells[i]; }
  // For the engine holding the table, which makes, lays out and ends cells.
  void* Held(int i) const { return m_cells[i]; }
  void Add(void* pCell) { m_cells.Add(pCell); }
  void RemoveAll() {
    m_cells.RemoveAll();
    m_bReached = false;
  }
  bool Reached() const { return m_bReached; }
  void Settle() { m_bReached = false; }

 private:
  QVInlineStack<void*, 16> m_cells;
  mutable bool m_bReached = false;
};

struct QV_TABLE {
  RECT rcTable{};
  // A record's arrays hold a small table's entries inside it (an article
  // of tables made a dozen heap blocks per table).
  QVTableCells arrCells;
  QVInlineStack<WORD, 16> arrOccupied;
  int nRows = 0;
  int nCols = 0;
  // Row height of each slot; during layout also the bottom edge of a
  // row-spanning cell (an absolute position, hence 32 bits).
  QVInlineStack<DWORD, 16> arrSlotHeight;
  QVInlineStack<WORD, 4> arrColWidth;
  int nBorder = 0;
  QVInlineStack<WORD, 4> arrColWidthSet;
  QVInlineStack<WORD, 16> arrCellSlot;
  QVInlineStack<WORD, 16> arrColSpan;
  QVInlineStack<WORD, 16> arrRowSpan;
  int nTextPos = -1;      // position of the table's "<TABLE" in the engine's text
  BOOL bFinished = FALSE;  // its "</TABLE>" was laid out
  BOOL bErrorShown = FALSE;  // the table error was reported (once a table)
  // What the next layout compares to keep this table's cells as they stand:
  // the rectangle the table was placed in, each cell's text (start and
  // length in the engine's text), and what its last layout depended on.
  RECT rcPlaced{};
  QVInlineStack<int, 32> arrCellText;
  BOOL bKeepable = FALSE;  // every cell kept its layout (nothing callers change)
  BOOL bNestedTables = FALSE;  // some cells hold tables of their own (kept alike)
  HDC hdcLaid = nullptr;
  unsigned nLookVersion = 0;
  unsigned nFontGeneration = 0;
  int nHeight = 0;  // what FinishTable gave
  // How much of the engine's scrolling (CQVTextEngine::AlignTable) the
  // rectangle and the cells have taken.
  int nRectDy = 0;
  int nCellsDy = 0;

  // Makes the record equal to a new one, its arrays emptied keeping their
  // storage (records are reused from one layout to the next).
  void Reset();
  // The slot arrays (occupation, heights, spans) cover the first StoredRows
  // rows: the rows a table's own cells reach. The grid of a table followed
  // at once by another also counts that table's rows, which none of its
  // cells fill unless a row span runs into them; their slots stay as new
  // (empty, no height, spans of 1) until CoverRows adds them.
  int StoredRows() const { return nCols > 0 ? static_cast<int>(arrSlotHeight.GetSize()) / nCols : 0; }
  void CoverRows(int rows);
};

// A picture of the engine's list: a device-independent bitmap read from its
// file, known by its full path.
class CQVEnginePicture {
 public:
  CQVEnginePicture() = default;
  ~CQVEnginePicture();
  CQVEnginePicture(const CQVEnginePicture&) = delete;
  CQVEnginePicture& operator=(const CQVEnginePicture&) = delete;

  // Reads a BMP file (the path goes through the prefix). FALSE when it cannot
  // be read; the object then has width 0.
  BOOL LoadBmp(LPCSTR path);
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  HBITMAP GetBitmap() const { return m_hBitmap; }
  const CString& GetFileName() const { return m_strFileName; }
  void SetFileName(LPCSTR name) { m_strFileName = name; }
  // Stretches the whole picture to (x, y, cx, cy).
  BOOL StretchDraw(HDC hdc, int x, int y, int cx, int cy) const;

 private:
  HBITMAP m_hBitmap = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  CString m_strFileName;
};

// A picture of the engine's list (GIF, JPEG or BMP), known by the full path
// its CImage was loaded from.
struct QV_PICTURE_ENTRY {
  int nNumber = 0;
  CImage* pPicture = nullptr;  // owned
  CString strName;
};

class CQVLight : public CObject {
  DECLARE_SERIAL(CQVLight)
 public:
  CQVLight();
  CQVLight(int nStart, int nEnd, COLORREF cr);
  CQVLight(const CQVLight& src);
  CQVLight& operator=(const CQVLight& src);
  ~CQVLight() override;

  void Serialize(CArchive& ar) override;
  // Deletes the own region; keeps a copy of the given one when it exists.
  void SetRegion(HRGN hRgn);
  // Fills the region moved up by nScrollY with the colour.
  void Fill(HDC hdc, int nScrollY) const;

  int m_nStart;
  int m_nEnd;
  COLORREF m_crColor;
  HRGN m_hRegion;  // owned, may be null
};

class CQVBubbleZone {
 public:
  CQVBubbleZone() = default;
  virtual ~CQVBubbleZone();
  CQVBubbleZone(const CQVBubbleZone&) = delete;
  CQVBubbleZone& operator=(const CQVBubbleZone&) = delete;

  void SetTextSpan(LPCSTR pFirst, LPCSTR pEnd);
  void SetLeft(int x) { m_nLeft = x; }
  void SetRight(int x) { m_nRight = x; }
  // Takes a copy of the region when it exists and both lines and both x are
  // set; 1 then, else 0 (the layout drops the zone).
  int SetRegion(HRGN hRgn, int nTop, int nBottom);
  BOOL HitTest(POINT pt) const;
  CString GetText() const;

  HRGN m_hRegion = nullptr;
  int m_nTextLen = 0;
  // A copy of the bubble text: the engine's text can be replaced (SetText,
  // the single-line walks) while the zone lives.
  CString m_strText;
  int m_nEndLine = 0;
  int m_nStartLine = 0;
  int m_nRight = -1;
  int m_nBottom = -1;
  int m_nLeft = -1;
  int m_nTop = -1;
};

class CQVLinkZone {
 public:
  CQVLinkZone();
  virtual ~CQVLinkZone();
  CQVLinkZone(const CQVLinkZone&) = delete;
  CQVLinkZone& operator=(const CQVLinkZone&) = delete;

  HRGN m_hRegion;
  int m_nEndLine = 0;
  int m_nStartLine = 0;
  int m_nEndX = 0;
  DWORD m_dwReserved1 = 0;
  int m_nStartX = 0;
  DWORD m_dwReserved2 = 0;
};
