#pragma once
// CQVResultList: the skinned, owner-drawn list of markup entries used by the
// search panes, the associated documents, the popups, the light viewer's
// legend, the favourites manager and the skin chooser. Each entry is a
// CQVResultItem laid out by its own text engine. The list has its own skinned
// vertical scroll bar along its left edge (the entries always start 15 pixels
// from the left), an optional grouped display in which only one group of
// entries (between two kind-4 headers) is shown, and it double-buffers all
// painting. Entries are measured lazily, at the next paint after a change.
//
// The owner hears of clicks through WM_NOTIFY (wParam = control id, lParam =
// a QV_RESULTLIST_NOTIFY): NM_CLICK when an entry was selected by the mouse,
// Enter or SetCurSel(.., TRUE), NM_DBLCLK on a double-click when parent
// notification is on. Notifications go to the parent frame, or to the
// direct parent after EnableParentNotify. A double-click on a word of a
// kind-3 entry sends the registered WM_DOHYPERTEXT to the main window
// (lParam = BSTR* holding the word, valid during the call).

#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/CollectionArrays.h"
#include "mfc/afxwin.h"
#include "navcontrols/CQVResultItem.h"
#include "user/ownerdraw.h"

class CQVSkin;
class CQVSkinScrollBar;
class CQVToolTip;
class CQVHtmlPager;

// What every notification of the list points to (lParam of WM_NOTIFY).
struct QV_RESULTLIST_NOTIFY {
  NMHDR hdr;       // the list's window, control id, NM_CLICK or NM_DBLCLK
  int nSelection;  // the selected entry at the time of sending, -1 = none
  int nReserved;   // 0
};

class CQVResultList : public CWnd {
 public:
  static constexpr UINT kScrollBarId = 56000;
  static constexpr int kScrollWidth = 15;
  static constexpr int kLineSize = 15;
  static constexpr UINT_PTR kTipTimer = 5;
  static constexpr UINT kTipDelayMs = 500;
  static constexpr int kMinTipWidth = 145;

  // bNotifyParent: notifications go to the direct parent instead of the
  // parent frame, and a double-click is notified.
  explicit CQVResultList(BOOL bNotifyParent = FALSE);
  ~CQVResultList() override;
  CQVResultList(const CQVResultList&) = delete;
  CQVResultList& operator=(const CQVResultList&) = delete;

  // ---- Set-up ----
  void EnableParentNotify(BOOL bEnable = TRUE) { m_bNotifyParent = bEnable; }
  // Replaces the icon strip by the bitmap file's cx x cy images (key colour
  // transparent); a missing or unreadable file leaves the list without icons.
  void LoadImageList(CString path, COLORREF crKey, int cx, int cy);
  // Ignored for NULL. Keeps the skin (not owned), passes it to the scroll
  // bar, takes the colours and recolours every entry. Works before the
  // window exists.
  void SetSkin(CQVSkin* pSkin);
  CQVSkin* GetSkin() const { return m_pSkin; }
  // The colour of entries added later.
  void SetTextColor(COLORREF cr) { m_crText = cr; }
  COLORREF GetTextColor() const { return m_crText; }

  // ---- Entries ----
  void AddItem(CString text, int kind, int level, int icon, LPCSTR data);
  // Ignored unless 0 <= index < count.
  void DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(m_arItems.GetSize()); }
  // The caller keeps the index in range.
  CQVResultItem* GetItem(int index) const { return static_cast<CQVResultItem*>(m_arItems.GetAt(index)); }
  int GetCurSel() const { return m_nCurSel; }
  int GetHotItem() const { return m_nHotItem; }
  void Refresh();

  // ---- Grouping ----
  // Sets grouped display and opens the entries before the first header
  // (no repaint; the caller refreshes).
  void SetGrouped(BOOL bGrouped);
  BOOL IsGrouped() const { return m_bGrouped; }
  int GetOpenGroup() const { return m_nOpenGroup; }
  // Opens group (-1 = entries before the first header); clears selection,
  // hot entry and scrolling. A group the entries do not have is refused
  // (FALSE, nothing changes). The caller refreshes.
  BOOL SetOpenGroup(int group);
  // The number of kind-4 headers, that is of groups 0 to n - 1.
  int GetGroupCount() const;

  // ---- Geometry for owners ----
  void LayoutItems(CDC* pDC, CRect client);
  int GetContentHeight() const { return m_nTotalHeight; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  CQVSkinScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CRect GetContentRect() const { return m_rcContent; }

  // ---- Interaction ----
  // Hit test of a client point against the displayed entries: with bSelect
  // moves the selection, without it the hot entry (and arms the tooltip).
  // TRUE when an entry is selected afterwards.
  BOOL HotTrackItem(int x, int y, BOOL bSelect);
  // FALSE for an index outside the list or an entry of kind 4 or above;
  // else scrolls the entry into view and selects it (with bNotify also
  // marks it and sends NM_CLICK).
  BOOL SetCurSel(int index, BOOL bNotify);
  void NotifyParent(int code);
  // For owners' wheel handlers; screen coordinates. 30 pixels per notch.
  void HandleMouseWheel(UINT flags, short delta, int x, int y);
  // Highlights every whole-word occurrence in every entry; TRUE when at
  // least one entry could be searched.
  BOOL HighlightWord(CString word);
  // All entries as one markup text (for copying, the basket and printing).
  CString GetHtmlText();
  // Paginates markup for pages of cx x cy device units.
  void PreparePrint(int cx, int cy, int* pPageCount, CString markup);
  // Draws page page (from 1) of the last preparation; the last page ends it.
  void DrawPrintPage(HDC hdc, int page, int cx, int cy);
  BOOL HasPager() const { return m_pPager != nullptr; }
  CQVToolTip* GetToolTip() const { return m_pToolTip; }
  // The text of the pending tooltip; hovering a one-line entry replaces it
  // with that entry's full text (or nothing when the entry is not cut).
  void SetTipText(const CString& text) { m_strTip = text; }
  const CString& GetTipText() const { return m_strTip; }

  // ---- Virtual operations (the message handlers only call these) ----
  virtual void Paint(CDC* pDC, CRect client);
  virtual void CalcLayout(CDC* pDC, CRect client);
  virtual void DrawHeader(CDC* pDC, CRect client);
  virtual void DrawItems(CDC* pDC, CRect client);
  virtual void DrawScrollArea(CDC* pDC, CRect client);
  virtual void DrawFooter(CDC* pDC, CRect client);
  virtual void DrawBackground(CDC* pDC, CRect area, CPoint origin, CBrush* pBrush);
  // Set the offset and answer TRUE only when it moves down (up).
  virtual BOOL ScrollDownTo(int offset);
  virtual BOOL ScrollUpTo(int offset);
  virtual void DoLButtonDblClk(UINT flags, CPoint point);
  virtual void DoKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void DoMouseMove(UINT flags, CPoint point);
  virtual void DoLButtonDown(UINT flags, CPoint point);
  virtual void DoLButtonUp(UINT flags, CPoint point);
  virtual void DoSize(UINT type, int cx, int cy);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int OnCreate(LPCREATESTRUCT cs) override;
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
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(CWnd* pWnd) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // An entry is displayed: not a header in grouped display, and in the open
  // group. group runs the header count along the walk.
  BOOL IsDisplayed(const CQVResultItem* pItem, int& group) const;
  // The entry's rectangle on screen (client coordinates, scrolled).
  CRect ScreenRect(const CQVResultItem* pItem) const;
  void CloseToolTip();
  void StopTipTimer();
  void ArmToolTip(CQVResultItem* pItem, const CRect& rcItem);
  // Sets the scroll bar's position (reported at once) when it exists.
  void ScrollBarTo(int pos);
  void RecolorItem(CQVResultItem* pItem) const;
  void OnScrollChange();

  // ---- Fields (declaration order of the list) ----
 public:
  int m_nMaxItemHeight = 0;
  CPtrArray m_arItems;  // CQVResultItem*, owned
  BOOL m_bNotifyParent;
  BOOL m_bGrouped = FALSE;
  int m_nOpenGroup = -1;
  CQVSkinScrollBar* m_pScrollBar = nullptr;  // owned
  CFont m_font;
  CFont* m_pPrintFont = nullptr;  // owned
  COLORREF m_crText = 0x2F0A1F;
  COLORREF m_crHeaderText = 0x2F0A1F;
  COLORREF m_crSelText = 0xD0BFBF;
  COLORREF m_crSelBk = 0xFFC890;
  COLORREF m_crWordHighlight = 0xFFC890;
  CBrush* m_pBkBrush = nullptr;  // owned
  BOOL m_bNeedLayout = TRUE;
  CRect m_rcClient, m_rcContent, m_rcHeader, m_rcScroll, m_rcFooter;
  int m_nTotalHeight = 0;
  int m_nVisibleHeight = 0;
  int m_nScrollOffset = 0;
  int m_nCurSel = -1;
  int m_nHotItem = -1;
  CString m_strDataPath;
  CString m_strGuiPath;
  CQVSkin* m_pSkin = nullptr;  // not owned
  CImageList* m_pImageList = nullptr;  // owned
  BOOL m_bPressed = FALSE;
  CQVHtmlPager* m_pPager = nullptr;  // owned
  CQVToolTip* m_pToolTip = nullptr;  // owned
  CString m_strTip;
  CRect m_rcTip;
  CRect m_rcHot;

 private:
  // m_font's description, which every entry takes.
  LOGFONT m_lfFont{};
  BOOL m_bFontKnown = FALSE;
};
