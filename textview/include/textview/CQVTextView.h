#pragma once
// CQVTextView: the scrolling rich-text window of the control library. One
// object is both a skinnable child window and a tagged-text engine: it holds
// the markup, lays it out in its own client area, draws it double-buffered
// over a brush or a background picture, scrolls it line by line with a
// skinned scroll bar in a 30-pixel column at its left edge, selects text with
// the mouse, reports hyperlink clicks to its parent, shows bubble texts in a
// CQVBubble, copies its text with a notice line appended and prints itself
// page by page through a CQVHtmlPager.
//
// Areas (client coordinates): whole, header (no height), scroll column
// (30 pixels, or none), footer (no height) and text. Each text, size or
// highlight change sets m_bLayoutPending; the next paint lays out again.
//
// The scroll bar's unit is one engine scroll step: one laid-out line with
// line scrolling (the default), 10 pixels without it (the bubble). Its range
// is counted in those units, so its last position shows the end of the text
// and no blank space after it. (A line taller than the text area, a long
// table, is one engine step: the bar stops with its top shown.)
//
// CQVTextView.cpp: construction, setters, areas, painting, scrolling, copy
// and print. CQVTextViewMouse.cpp: the block "mouse, selection and links".

#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
#include "skin/CQVSkinWnd.h"
#include "textengine/CQVTextEngine.h"

class CArchive;
class CDC;
class CQVBubble;
class CQVHtmlPager;
class CQVSkin;
class CQVSkinScrollBar;
struct IQVViewerAutomation;

class CQVTextView : public CQVSkinWnd, public CQVTextEngine {
 public:
  // Width of the scroll column and thickness of the bar in it.
  static constexpr int kScrollColumnWidth = 30;
  static constexpr int kScrollBarThickness = 15;
  static constexpr UINT kScrollBarId = 56000;
  // The auto-scroll timer of a selection drag, its flag in m_wTimers and
  // its period.
  static constexpr UINT_PTR kAutoScrollTimer = 8;
  static constexpr WORD kAutoScrollFlag = 8;
  static constexpr UINT kAutoScrollMs = 50;
  // Height of the bands above and below the text area in which a held
  // button scrolls.
  static constexpr int kAutoScrollBand = 50;

  // Reads DATA_PATH and GUI_PATH of the engine key (default or given).
  CQVTextView();
  explicit CQVTextView(CString key);
  // Deletes the scroll bar, brush, picture and pager, destroys and deletes
  // the bubble, then the engine part and the window go.
  ~CQVTextView() override;

  CQVTextView(const CQVTextView&) = delete;
  CQVTextView& operator=(const CQVTextView&) = delete;

  // ---- Setters ----
  // A copy of the font becomes the view's font and the engine's base font.
  void SetFont(CFont* font);
  // Text colour of the view and of the engine.
  void SetTextColor(COLORREF colour);
  // A new background brush of that colour; also the scroll bar's.
  void SetBkColor(COLORREF colour);
  // Accepted and ignored.
  void SetFrameColor(COLORREF colour);
  // Colours 28, 29, 33 and 32 of the skin; the scroll bar gets the skin.
  // Null is ignored.
  void SetSkin(CQVSkin* skin) override;
  int GetTextBstr(BSTR* pbstr);
  // Copies GetCopyText (plain) to the clipboard as CF_TEXT; FALSE when there
  // is nothing to copy or the clipboard cannot be opened.
  BOOL CopyToClipboard();

  // ---- Virtual operations of painting, scrolling, copy and print ----
  // The whole paint: layout when pending, then the four areas through a
  // memory bitmap.
  virtual void Draw(CDC* dc, int l, int t, int r, int b);
  // The pending layout done now in the client area, without painting: for
  // callers that need the lines (to scroll to a place) before the paint.
  void LayoutNow();
  // The engine's SetTextW, layout pending, full repaint.
  virtual int SetText(BSTR text);
  virtual void GetTextAreaSize(int* cx, int* cy);
  // Page numbered from 1; the pager is freed after its last page.
  virtual void PrintPage(HDC hdc, int page, int cx, int cy);
  virtual void PreparePrint(int width, int height, int* pageCount);
  virtual void GetNotice(CString* notice);
  // The selection, or the whole text; "\n\n" and the notice appended.
  virtual void GetCopyText(CString* text, BOOL plain);
  virtual void SetAreas(CDC* dc, int l, int t, int r, int b);
  virtual void DrawHeader(CDC* dc, int l, int t, int r, int b);
  virtual void DrawTextArea(CDC* dc, int l, int t, int r, int b);
  virtual void DrawScrollArea(CDC* dc, int l, int t, int r, int b);
  virtual void DrawFooter(CDC* dc, int l, int t, int r, int b);
  virtual void FillBackground(CDC* dc, int l, int t, int r, int b, int srcX, int srcY, CBrush* brush);
  virtual BOOL ScrollDownTo(int position);
  virtual BOOL ScrollUpTo(int position);
  virtual void PageDownTo(int position);
  virtual void PageUpTo(int position);
  // Empties the five areas, zeroes page count and tenths, layout pending.
  virtual void OnResize(UINT type, int cx, int cy);

  // ---- Accessors ----
  CQVSkinScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CBrush* GetBkBrush() const { return m_pBkBrush; }
  CFont* GetViewFont() { return &m_font; }
  CQVHtmlPager* GetPager() const { return m_pPager; }
  // Scroll bar range in its units: the number of steps of the whole text,
  // and the steps that fit in the text area at its end.
  int GetScrollTotal() const { return m_nScrollTotal; }
  int GetScrollPage() const { return m_nScrollPage; }

  // ---- Members ----
  IQVViewerAutomation* m_pAutomation = nullptr;  // not owned; set by an owner
  CString m_strDataFolder;
  CString m_strGuiFolder;
  CQVSkinScrollBar* m_pScrollBar = nullptr;  // owned
  CFont m_font;
  COLORREF m_crTextColor = 0x02000000;
  COLORREF m_crSelBackground = 0x023CA000;
  CBrush* m_pBkBrush = nullptr;  // owned
  HBITMAP m_hBkPicture = nullptr;  // owned once set by an owner
  BOOL m_bLayoutPending = TRUE;
  BOOL m_bTextFits = TRUE;
  CRect m_rcWhole;
  CRect m_rcText;
  CRect m_rcHeader;
  CRect m_rcScroll;
  CRect m_rcFooter;
  int m_nPageCount = 0;
  int m_nTotalTenths = 0;
  int m_nVisibleTenths = 0;
  int m_nScrollPos = 0;  // steps scrolled, equal to the scroll bar's position
  int m_nMinLayoutWidth = -1;
  CString m_strKey;
  CQVHtmlPager* m_pPager = nullptr;  // owned
  CQVBubble* m_pBubble = nullptr;    // owned once set by an owner
  int m_nCurBubble = -1;
  BOOL m_bSelecting = FALSE;
  WORD m_wTimers = 0;
  BOOL m_bScrollColumn = TRUE;
  HCURSOR m_hCursorNormal = nullptr;
  HCURSOR m_hCursorLink = nullptr;  // set by an owner
  HCURSOR m_hCursorBusy = nullptr;
  HCURSOR m_hCursorCurrent = nullptr;
  // The scroll bar's range (see above).
  int m_nScrollTotal = 0;
  int m_nScrollPage = 0;

 protected:
  // ---- Messages ----
  void OnPaint() override;
  // WM_USER_CHANGEPOS, WM_USER_CHANGEPAGE, WM_USER_START, WM_USER_END.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;

  // WM_USER_CHANGEPOS (bPage FALSE) and WM_USER_CHANGEPAGE (bPage TRUE).
  void ScrollToBarPos(BOOL bPage);
  // Counts the scroll range and places, sizes and ranges the scroll bar
  // after a layout.
  void UpdateScrollBar();
  // Enlarges the background picture to the whole area by tiling it.
  void TileBackgroundPicture();

 private:
  // Draw's layout step: SetAreas, then the layout when there is room.
  void LayOutPending(CDC* dc, int l, int t, int r, int b);
  void Init(const CString& key);

 public:
  // mouse, selection and links
  // (defined in CQVTextViewMouse.cpp)

  // Hook called after a double-click selected a word; empty here.
  virtual void OnWordDoubleClick(CString& word, POINT& screenPoint);
  // Link activation: WM_HYPERLINK to the parent, PopupWithIdl for a numeric
  // target when an automation interface is set.
  virtual void OnClick(int x, int y);
  virtual void OnDoubleClickAt(UINT flags, int x, int y);
  // Keyboard hook; empty here.
  virtual void OnKeyAt(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnMouseMoveAt(UINT flags, int x, int y);
  virtual void OnButtonDownAt(UINT flags, int x, int y);
  virtual void OnButtonUpAt(UINT flags, int x, int y);
  virtual BOOL IsOverLink(int x, int y);
  // The link zones' regions in engine coordinates, after each layout.
  void BuildLinkRegions();

  // Engine-part overrides, in the engine's slot order (the deleting
  // destructor is the view's).
  int OnSelectionChange(int nPos, WORD nMode, int nParentAnchor) override;
  int SerializeHighlights(CArchive& ar) override;
  int AddHighlight(COLORREF cr) override;
  int EnableHighlights(BOOL bEnable) override;
  int RemoveHighlight() override;

 protected:
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnTimer(UINT_PTR nIDEvent) override;

  // The button held now pressed for a double-click: the double-click has
  // acted, so its release is no click.
  BOOL m_bDoubleClickPress = FALSE;
  // end of mouse, selection and links
};
