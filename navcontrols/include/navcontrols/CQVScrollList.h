#pragma once
// CQVScrollList: what the result list and the outline share. An owner-drawn
// list window whose entries stack, without gaps, in a content area beside a
// 15-pixel scroll strip along its left edge (the entries always start 15
// pixels from the left, whether or not the bar shows); its own skinned
// vertical scroll bar appears when the entries do not fit. Entries are
// measured lazily, at the next paint after a change, and all painting is
// double-buffered.
//
// The message handlers only call the row of virtual operations below, so
// that a derived control changes behaviour by overriding them. The derived
// control owns, measures and draws its entries (kept in m_arItems); this
// class owns the layout rectangles, the scrolling state, the scroll bar, the
// background brush and the print pager.

#include "mfc/CGdiObject.h"
#include "mfc/CollectionArrays.h"
#include "mfc/afxwin.h"

class CQVSkin;
class CQVSkinScrollBar;
class CQVHtmlPager;

class CQVScrollList : public CWnd {
 public:
  static constexpr UINT kScrollBarId = 56000;
  static constexpr int kScrollWidth = 15;

  ~CQVScrollList() override;
  CQVScrollList(const CQVScrollList&) = delete;
  CQVScrollList& operator=(const CQVScrollList&) = delete;

  int GetItemCount() const { return static_cast<int>(m_arItems.GetSize()); }
  int GetCurSel() const { return m_nCurSel; }
  CQVSkin* GetSkin() const { return m_pSkin; }
  // Height of all displayed entries stacked, as last measured.
  int GetContentHeight() const { return m_nTotalHeight; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  CQVSkinScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CRect GetContentRect() const { return m_rcContent; }

  // For owners' wheel handlers (screen coordinates): two line steps of the
  // scroll bar per notch of 120. Nothing without entries, without the bar's
  // window, or for a point outside the window.
  void HandleMouseWheel(UINT flags, short delta, int x, int y);

  // Draws page (counted from 1) of the last print preparation on a white
  // page of cx x cy; the last page ends the preparation.
  void DrawPrintPage(HDC hdc, int page, int cx, int cy);
  BOOL HasPager() const { return m_pPager != nullptr; }

  // ---- Virtual operations (the message handlers only call these) ----
  virtual void Paint(CDC* pDC, CRect client) = 0;
  // Client, header (zero height at the top), scroll strip (x 0 to 15),
  // footer (zero height at the bottom) and content rectangles.
  virtual void CalcLayout(CDC* pDC, CRect client);
  virtual void DrawHeader(CDC* pDC, CRect client);
  virtual void DrawItems(CDC* pDC, CRect client) = 0;
  // Fills the strip and hides the bar when everything fits; otherwise fills
  // what lies right of the bar and shows it.
  virtual void DrawScrollArea(CDC* pDC, CRect client);
  virtual void DrawFooter(CDC* pDC, CRect client);
  virtual void DrawBackground(CDC* pDC, CRect area, CPoint origin, CBrush* pBrush);
  // Set the offset and answer TRUE only when it moves down (up).
  virtual BOOL ScrollDownTo(int offset);
  virtual BOOL ScrollUpTo(int offset);
  virtual void DoLButtonDblClk(UINT flags, CPoint point) = 0;
  virtual void DoKeyDown(UINT key, UINT repeat, UINT flags) = 0;
  virtual void DoMouseMove(UINT flags, CPoint point) = 0;
  virtual void DoLButtonDown(UINT flags, CPoint point) = 0;
  virtual void DoLButtonUp(UINT flags, CPoint point) = 0;
  // Empties the layout rectangles and the total height; the next paint lays
  // the entries out again.
  virtual void DoSize(UINT type, int cx, int cy);

 protected:
  CQVScrollList();

  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The scroll bar's WM_USER_CHANGEPOS and WM_USER_CHANGEPAGE.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The entries were measured down to bottom (list coordinates): takes the
  // totals and, when they do not fit, creates the scroll bar's window (or
  // moves it along the strip), rescales the offset from the bar's position
  // by the change of the visible height (never past the last page) and gives
  // the bar its range, page and line sizes. Everything fits: offset 0.
  // TRUE when the entries do not fit.
  BOOL SetUpScrolling(int bottom, int lineSize);
  // Sets the scroll bar's position (reported at once) when the bar exists.
  void ScrollBarTo(int pos);
  // A rectangle in list coordinates as it shows in the client area.
  CRect Scrolled(const CRect& r) const {
    CRect s = r;
    s.OffsetRect(0, -m_nScrollOffset);
    return s;
  }
  // Takes the scroll bar's new position and repaints the content.
  void OnScrollChange();
  // Replaces the background brush by a solid one of that colour.
  void SetBkBrushColor(COLORREF cr);

  // ---- Fields shared by both controls ----
 public:
  int m_nMaxItemHeight = 0;
  CPtrArray m_arItems;  // the derived control's entries, owned by it
  CQVSkinScrollBar* m_pScrollBar = nullptr;  // owned
  CBrush* m_pBkBrush = nullptr;  // owned
  BOOL m_bNeedLayout = TRUE;
  CRect m_rcClient, m_rcContent, m_rcHeader, m_rcScroll, m_rcFooter;
  int m_nTotalHeight = 0;
  int m_nVisibleHeight = 0;
  int m_nScrollOffset = 0;
  int m_nCurSel = -1;
  CQVSkin* m_pSkin = nullptr;  // not owned
  BOOL m_bPressed = FALSE;
  CQVHtmlPager* m_pPager = nullptr;  // owned
};
