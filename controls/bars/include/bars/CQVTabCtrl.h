#pragma once
// CQVTabCtrl: the skinned row of tabs. Each tab is drawn from the nine
// pieces of the skin's tab picture (edges and middle of a normal, selected
// and hot tab), its caption in tagged text by the text-drawing object (GDI
// text when there is none), with hot tracking, per-tab tooltips, disabled
// tabs and a scroll button at the right end when the tabs are wider than
// the strip. Selecting a tab sends QV_WM_TABSELECTED (wParam the index) to
// the parent.

#include <vector>

#include "mfc/CArray.h"
#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/CWnd.h"

class CQVSkin;
struct IQVtexte;

namespace qv::bars {
class TabText;
class Tip;
}  // namespace qv::bars

// Sent to the parent when a tab becomes the selection.
#define QV_WM_TABSELECTED 1801

class CQVTabCtrl : public CWnd {
 public:
  // renderer may be null (GDI text); the fonts are not owned and must live
  // as long as the strip. tabBitmap is a file name in the skin folder.
  CQVTabCtrl(IQVtexte* renderer, CFont* normal, CFont* bold, CString tabBitmap);
  ~CQVTabCtrl() override;

  using CWnd::Create;
  BOOL Create(CWnd* parent, const RECT& rect);
  void AddTab(const CString& text, CString tooltip);
  // Ignored for an index outside the tabs.
  void SetTabText(const CString& text, int index, CString tooltip);
  void EnableTab(int index, WORD enabled, BOOL redraw);
  void SetCurSel(int index);
  int GetCurSel() const { return m_nSel; }
  int GetTabCount() const { return static_cast<int>(m_captions.size()); }
  CString GetTabText(int index) const;
  // FALSE for a disabled tab or an index outside the tabs.
  BOOL IsTabEnabled(int index) const {
    return index >= 0 && index < static_cast<int>(m_enabled.size()) && m_enabled[static_cast<size_t>(index)] != 0;
  }
  void SetSkin(CQVSkin* skin);
  void SetTabBitmap(CString name);
  void SetLayoutDirty(int dirty) { m_bLayoutDirty = dirty; }
  void SetScrollOffset(int offset);
  int GetScrollOffset() const { return m_nScrollOffset; }
  int GetTabHeight() const { return m_rcStrip.Height(); }
  // The last drawn place of a tab (empty before the first paint).
  CRect GetTabRect(int index) const;
  BOOL IsScrollShown() const { return m_bScrollShown; }
  CRect GetScrollArea() const { return m_rcScroll; }
  int GetPieceWidth() const { return m_nPieceWidth; }
  int GetPieceHeight() const { return m_nPieceHeight; }
  // The tab under a client point, -1 for none.
  int HitTest(CPoint point) const;

 protected:
  void OnPaint() override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnCaptureChanged(CWnd* pWnd) override;

 private:
  // A painted strip kept with everything its pixels depend on; a paint in
  // the same state copies it. Two are kept: panels shuttle between their
  // empty and their filled look.
  struct Look {
    int width = 0, height = 0, sel = 0, scrollOffset = 0, scrollDirection = 0, scrollPressed = 0, scrollHot = 0;
    std::vector<WORD> enabled;
    std::vector<BYTE> hot;
    std::vector<CString> captions;
    std::vector<WORD> normalWidths, boldWidths;
    LOGFONT normal{}, bold{};
    HBITMAP bitmap = nullptr;
    std::vector<CRect> tabRects;  // what the paint left
    int tabsRight = 0;
    unsigned used = 0;
  };
  // What the last layout measured from.
  struct LaidOut {
    std::vector<CString> captions;
    LOGFONT normal{}, bold{};
    int pieceWidth = -1;
  };
  bool SameLook(const Look& look, int width, int height, const LOGFONT& normal, const LOGFONT& bold) const;
  void DropLooks();
  void LoadTabPictures();
  void Layout(HDC dc);
  void PaintStrip(HDC dc);
  void PaintBaseLine(HDC dc, const CRect& client);
  void RepaintScrollArea();
  void RepaintTab(int index);
  void HideTip();
  CString Trimmed(int index) const;

  CQVSkin* m_pSkin = nullptr;
  int m_nTabsRight = 0;
  qv::bars::TabText* m_pText = nullptr;  // the renderer (it holds a reference), or GDI text without one
  int m_nNormalTextHeight = 0;
  int m_nBoldTextHeight = 0;
  std::vector<WORD> m_enabled;
  int m_nSel = 0;
  std::vector<CString> m_captions;
  std::vector<CString> m_tooltips;
  std::vector<CRect> m_tabRects;
  std::vector<WORD> m_normalWidths;
  std::vector<WORD> m_boldWidths;
  COLORREF m_crText = 0, m_crDisabledText = RGB(128, 128, 128), m_crLine = 0, m_crSelectedText = 0;
  std::vector<BYTE> m_hot;
  COLORREF m_crControlBkg = RGB(255, 255, 255), m_crTabBkg = RGB(255, 255, 255), m_crOtherTabBkg = RGB(212, 208, 200);
  CFont* m_pNormalFont = nullptr;
  CFont* m_pBoldFont = nullptr;
  int m_bLayoutDirty = 1;
  int m_bScrollShown = 0;
  int m_bPressed = 0;
  int m_bScrollPressed = 0;
  int m_bScrollHot = 0;
  int m_bHoverCheck = 0;
  int m_bLastScrollHot = 0;
  int m_nScrollDirection = 0;
  int m_nTotalWidth = 0;
  CRect m_rcStrip;
  CRect m_rcScroll;
  int m_nScrollOffset = 0;
  CImageList* m_pScrollImages = nullptr;
  CImageList* m_pTabImages = nullptr;
  CString m_strSkinFolder;
  HBITMAP m_hBrushBitmap = nullptr;
  CString m_strTabBitmap;
  CBitmap m_tabBitmap;
  int m_nPieceWidth = 0;
  int m_nPieceHeight = 0;
  int m_nTabImageWidth = 0;
  qv::bars::Tip* m_pTip = nullptr;
  CRect m_rcTip;
  CRect m_rcLastHovered;
  CString m_strTip;
  std::vector<Look> m_looks;
  unsigned m_nLookClock = 0;
  HDC m_hLookDC = nullptr;
  LaidOut m_laidOut;
};
