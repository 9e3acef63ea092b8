#pragma once
// CQVResultList: the skinned, owner-drawn list of markup entries used by the
// search panes, the associated documents, the popups, the light viewer's
// legend, the favourites manager and the skin chooser. Each entry is a
// CQVResultItem laid out by its own text engine. Layout, scrolling and the
// scroll bar along the left edge are CQVScrollList's; the list adds an
// optional grouped display in which only one group of entries (between two
// kind-4 headers) is shown, the hot entry, the delayed tooltip of cut
// one-line entries, word highlighting and its own markup export.
//
// The owner hears of clicks through WM_NOTIFY (wParam = control id, lParam =
// a QV_RESULTLIST_NOTIFY): NM_CLICK when an entry was selected by the mouse,
// Enter or SetCurSel(.., TRUE), NM_DBLCLK on a double-click when parent
// notification is on. Notifications go to the parent frame, or to the
// direct parent after EnableParentNotify. A double-click on a word of a
// kind-3 entry sends the registered WM_DOHYPERTEXT to the main window
// (lParam = BSTR* holding the word, valid during the call).

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/CollectionArrays.h"
#include "mfc/afxwin.h"
#include "navcontrols/CQVResultItem.h"
#include "navcontrols/CQVScrollList.h"
#include "user/ownerdraw.h"

class CQVSkin;
class CQVToolTip;

// What every notification of the list points to (lParam of WM_NOTIFY).
struct QV_RESULTLIST_NOTIFY {
  NMHDR hdr;       // the list's window, control id, NM_CLICK or NM_DBLCLK
  int nSelection;  // the selected entry at the time of sending, -1 = none
  int nReserved;   // 0
};

class CQVResultList : public CQVScrollList {
 public:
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
  // The colour of entries added later.
  void SetTextColor(COLORREF cr) { m_crText = cr; }
  COLORREF GetTextColor() const { return m_crText; }

  // ---- Entries ----
  void AddItem(CString text, int kind, int level, int icon, LPCSTR data);
  // Ignored unless 0 <= index < count.
  void DeleteItem(int index);
  void DeleteAllItems();
  // For an owner that fills the list again and again with entries that
  // come back (the associated documents' group titles): DeleteAllItems keeps
  // the laid-out engines of the entries it deletes, and an entry added with
  // the same text, font and colours takes its engine back, laid out. Those
  // not taken back go at the next layout of a list with entries.
  void KeepEngines(BOOL bKeep);
  // The caller keeps the index in range.
  CQVResultItem* GetItem(int index) const { return static_cast<CQVResultItem*>(m_arItems.GetAt(index)); }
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

  // ---- Interaction ----
  // Hit test of a client point against the displayed entries: with bSelect
  // moves the selection, without it the hot entry (and arms the tooltip).
  // TRUE when an entry is selected afterwards.
  BOOL HotTrackItem(int x, int y, BOOL bSelect);
  // FALSE for an index outside the list or an entry of kind 4 or above;
  // else scrolls the entry into view and selects it (with bNotify also
  // marks it and sends NM_CLICK).
  BOOL SetCurSel(int index, BOOL bNotify);
  int GetCurSel() const { return m_nCurSel; }
  void NotifyParent(int code);
  // Highlights every whole-word occurrence in every entry; TRUE when at
  // least one entry could be searched.
  BOOL HighlightWord(CString word);
  // All entries as one markup text (for copying, the basket and printing).
  CString GetHtmlText();
  // Paginates markup for pages of cx x cy device units.
  void PreparePrint(int cx, int cy, int* pPageCount, CString markup);
  CQVToolTip* GetToolTip() const { return m_pToolTip; }
  // The text of the pending tooltip; hovering a one-line entry replaces it
  // with that entry's full text (or nothing when the entry is not cut).
  void SetTipText(const CString& text) { m_strTip = text; }
  const CString& GetTipText() const { return m_strTip; }

  // ---- Virtual operations (CQVScrollList's row) ----
  void Paint(CDC* pDC, CRect client) override;
  void DrawItems(CDC* pDC, CRect client) override;
  void DoLButtonDblClk(UINT flags, CPoint point) override;
  void DoKeyDown(UINT key, UINT repeat, UINT flags) override;
  void DoMouseMove(UINT flags, CPoint point) override;
  void DoLButtonDown(UINT flags, CPoint point) override;
  void DoLButtonUp(UINT flags, CPoint point) override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(CWnd* pWnd) override;

  // An entry is displayed: not a header in grouped display, and in the open
  // group. group runs the header count along the walk.
  BOOL IsDisplayed(const CQVResultItem* pItem, int& group) const {
    if (!m_bGrouped) return TRUE;
    if (pItem->GetKind() == 4) {
      ++group;
      return FALSE;
    }
    return group == m_nOpenGroup;
  }
  // A walk whose header count is past the open group meets no displayed
  // entry any more: a list of many groups stops there.
  BOOL IsPastOpenGroup(int group) const { return m_bGrouped && group > m_nOpenGroup; }
  // The entry's rectangle on screen (client coordinates, scrolled).
  CRect ScreenRect(const CQVResultItem* pItem) const { return Scrolled(pItem->GetRect()); }
  void CloseToolTip();
  void StopTipTimer();
  void ArmToolTip(CQVResultItem* pItem, const CRect& rcItem);
  void RecolorItem(CQVResultItem* pItem) const;
  // The engine the one-line entries are drawn with (null without a data
  // folder): making one per entry costs more than drawing its line.
  CQVTextEngine* LineEngine();

  // ---- Fields of the list (CQVScrollList holds the entries, layout,
  // scrolling, selection, skin, press flag and pager) ----
 public:
  BOOL m_bNotifyParent;
  BOOL m_bGrouped = FALSE;
  int m_nOpenGroup = -1;
  CFont m_font;
  CFont* m_pPrintFont = nullptr;  // owned
  COLORREF m_crText = 0x2F0A1F;
  COLORREF m_crHeaderText = 0x2F0A1F;
  COLORREF m_crSelText = 0xD0BFBF;
  COLORREF m_crSelBk = 0xFFC890;
  COLORREF m_crWordHighlight = 0xFFC890;
  int m_nHotItem = -1;
  CString m_strDataPath;
  CString m_strGuiPath;
  CImageList* m_pImageList = nullptr;  // owned
  CQVToolTip* m_pToolTip = nullptr;  // owned
  CString m_strTip;
  CRect m_rcTip;
  CRect m_rcHot;

 private:
  // m_font's description, which every entry takes.
  LOGFONT m_lfFont{};
  BOOL m_bFontKnown = FALSE;
  std::unique_ptr<CQVTextEngine> m_pLineEngine;
  CQVResultItem::LineLook m_lineLook;  // what m_pLineEngine was last given
  int m_nLinesBottom = 0;              // the bottom of the entries the last paint showed
  // Engines of the entries last deleted, while KeepEngines is on.
  BOOL m_bKeepEngines = FALSE;
  struct KeptEngine {
    CQVResultItem::EngineKey key;
    std::unique_ptr<CQVTextEngine> engine;
  };
  // By markup (a view of the key's own text, which the node keeps in place):
  // a list of hundreds of entries finds each one's engine at once.
  std::unordered_multimap<std::string_view, KeptEngine> m_keptEngines;
};
