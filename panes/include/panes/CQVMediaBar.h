#pragma once
// CQVMediaBar: the vertical strip of picture thumbnails beside the list of
// documents associated with the displayed article. One framed 129 x 129 slot
// per picture, as many slots as the window's height allows (134 pixels each,
// 36 for the caps), two arrow buttons (CQVRepeatButton, ids 1 and 2) that
// move the strip one slot at a time and repeat while held, a tooltip with the
// picture's caption, and a notification to the parent when the reader clicks
// a thumbnail: WM_NOTIFY sent with wParam = the strip's control id and an
// NMHDR whose code is the picture's id.
//
// The owner constructs the strip, sets its colour and paths, adds the items
// (AddItem, then SetItem or AddThumbnail for each), creates the window
// (WS_CHILD, control id 1234), shows it and calls ShowButtons. Items whose
// caption stayed empty and all but the last item of an id are dropped before
// the first layout. A strip with no item left, or too low for one slot,
// shows its background only and disables and hides both buttons.
//
// Only the vertical strip in the given order is built: a strip constructed
// horizontal or in random order refuses to create its window.

#include "mfc/CArray.h"
#include "mfc/CGdiObject.h"
#include "mfc/CollectionArrays.h"
#include <memory>

#include "mfc/afxwin.h"
#include "panes/CQVMediaItem.h"
#include "panes/CQVRepeatButton.h"
#include "panes/QVKeptBitmaps.h"
#include "skin/CQVSkin.h"

struct IQVViewerAutomation;
class CQVTextLabel;

class CQVMediaBar : public CWnd {
 public:
  static constexpr UINT kControlId = 1234;
  static constexpr UINT kPrevId = 1;
  static constexpr UINT kNextId = 2;
  static constexpr int kThumb = 129;   // a slot's side
  static constexpr int kStep = 134;    // a slot and its 5-pixel separator
  static constexpr int kTop = 30;      // the top cap
  static constexpr int kCaps = 36;     // room the caps take from the height
  static constexpr int kWidth = 158;   // the strip's width with its rails
  static constexpr UINT_PTR kTipTimer = 15;
  static constexpr UINT kTipDelayMs = 50;
  static constexpr UINT kHandCursor = 166;

  CQVMediaBar(BOOL bVertical, BOOL bRandomOrder);
  ~CQVMediaBar() override;
  CQVMediaBar(const CQVMediaBar&) = delete;
  CQVMediaBar& operator=(const CQVMediaBar&) = delete;

  void SetBkColor(COLORREF cr) { m_crBk = cr; }
  // Data, interface and skin folders (each ending with "\"): the strip's
  // own skin comes from that folder (read when a tooltip first needs its
  // colours), "V" follows the skin folder of a vertical strip for the
  // strip's pictures, and the frame "me\mecarre.bmp" of the interface folder
  // is read.
  void SetPaths(const CString& dataFolder, const CString& interfaceFolder, const CString& skinFolder);
  // The set the strip and its buttons read their skin bitmaps through (the
  // strip's own by default); set before SetPaths.
  void ShareBitmaps(std::shared_ptr<QVKeptBitmaps> bitmaps);

  // ---- Items ----
  // Appends an item with that id and no texts yet.
  void AddItem(int id);
  // Sets the path, caption and type of the item at index when it has that id.
  void SetItem(const CString& path, const CString& caption, int type, int id, int index);
  // An associated picture as the panel adds it: its caption is the text the
  // automation object's GetThumbnail gives (which also writes the picture
  // into the cache) up to its first "|" (empty without the object or when the
  // call fails), its path the cached "~vignette<id>.jpg" of the data folder.
  void AddThumbnail(IQVViewerAutomation* pAutomation, int id, int index);
  int GetItemCount() const { return static_cast<int>(m_arItems.GetSize()); }
  // -1 for an invalid index.
  int GetItemId(int index) const;
  // The caller keeps the index in range.
  CQVMediaItem* GetItem(int index) const { return static_cast<CQVMediaItem*>(m_arItems.GetAt(index)); }

  // Disables the previous button, enables the next one when there are more
  // items than slots, and shows both (while a slot shows).
  void ShowButtons();

  // ---- State for owners and tests ----
  int GetSlotCount() const { return m_nSlots; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  int GetCentring() const { return m_nCentring; }
  // Item k's rectangle as laid out last (client coordinates).
  CRect GetItemRect(int k) const { return k >= 0 && k < m_arRects.GetSize() ? m_arRects[k] : CRect(); }
  // Slot k's place (client coordinates).
  CRect GetSlotRect(int k) const;
  CQVRepeatButton& GetPrevButton() { return m_btnPrev; }
  CQVRepeatButton& GetNextButton() { return m_btnNext; }
  CQVTextLabel* GetToolTip() const { return m_pTip; }
  const CString& GetSkinFolder() const { return m_strSkinFolder; }
  // The strip's own skin (the tooltip's colours), read now when not yet.
  CQVSkin& GetOwnSkin();

  // Cleans the items once, then places the slots, the items and the buttons
  // for the client rectangle (run before every paint).
  void Layout(const CRect& client);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) override;

  // Drops items without caption and earlier duplicates of an id.
  void CleanItems();
  void PlaceItems();
  void Draw(CDC* pDC, const CRect& client);
  // What Draw's pixels depend on for the client rectangle (the pictures
  // that show loaded); FALSE when it cannot be told.
  BOOL GetLook(const CRect& client, QVKeptBitmaps::StripLook& look);
  void DrawThumbnail(CDC* pDC, CQVMediaItem* pItem, const CRect& r);
  // The strip's length: slots and the separators between them.
  int StripLength() const { return kThumb * m_nSlots + 5 * (m_nSlots - 1); }
  // The area the thumbnails show in (empty without a slot).
  CRect StripRect() const;
  void CloseToolTip();
  void UpdateButtons();
  // Decoration k of the skin folder, read once through the set (null when
  // missing).
  HBITMAP Decoration(int k);

  // ---- Fields ----
 public:
  BOOL m_bCleaned = FALSE;
  BOOL m_bVertical;
  CString m_strFrameFile;  // the thumbnails' frame
  int m_nScrollOffset = 0;
  int m_nSlots = 0;
  int m_nCentring = 0;
  BOOL m_bKeepOrder;
  CString m_strDataPath, m_strGuiPath, m_strSkinFolder;
  COLORREF m_crBk = 0;
  CArray<CRect, const CRect&> m_arRects;
  CPtrArray m_arItems;  // CQVMediaItem*, owned
  CQVRepeatButton m_btnPrev, m_btnNext;
  BOOL m_bHandCursor = FALSE;
  CQVTextLabel* m_pTip = nullptr;  // owned
  BOOL m_bTipTimer = FALSE;
  CPoint m_ptTip;
  CFont m_font;
  // Made on first use: reading a skin costs more than filling the strip.
  std::unique_ptr<CQVSkin> m_pOwnSkin;

 private:
  CString m_strOwnSkinFolder;  // as SetPaths got it
  CPoint m_ptLastMove{-1, -1};
  BOOL m_bButtonsShown = FALSE;
  std::shared_ptr<QVKeptBitmaps> m_pBitmaps = std::make_shared<QVKeptBitmaps>();
};
