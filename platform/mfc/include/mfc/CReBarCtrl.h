#pragma once
// CReBarCtrl: the "ReBarWindow32" control.

#include "commctrl/commctrl.h"
#include "mfc/CWnd.h"

class CReBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CReBarCtrl)

 public:
  CReBarCtrl() = default;
  using CWnd::Create;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetBandCount() const { return static_cast<UINT>(SendMessage(RB_GETBANDCOUNT)); }
  BOOL GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const {
    return static_cast<BOOL>(SendMessage(RB_GETBANDINFO, uBand, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL SetBandInfo(UINT uBand, REBARBANDINFO* prbbi) {
    return static_cast<BOOL>(SendMessage(RB_SETBANDINFO, uBand, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL InsertBand(UINT uIndex, REBARBANDINFO* prbbi) {
    return static_cast<BOOL>(SendMessage(RB_INSERTBAND, uIndex, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL DeleteBand(UINT uBand) { return static_cast<BOOL>(SendMessage(RB_DELETEBAND, uBand)); }
  BOOL GetRect(UINT uBand, LPRECT prc) const {
    return static_cast<BOOL>(SendMessage(RB_GETRECT, uBand, reinterpret_cast<LPARAM>(prc)));
  }
  UINT GetRowCount() const { return static_cast<UINT>(SendMessage(RB_GETROWCOUNT)); }
  UINT GetRowHeight(UINT uRow) const { return static_cast<UINT>(SendMessage(RB_GETROWHEIGHT, uRow)); }
  UINT GetBarHeight() const { return static_cast<UINT>(SendMessage(RB_GETBARHEIGHT)); }
  BOOL GetBarInfo(REBARINFO* prbi) const { return static_cast<BOOL>(SendMessage(RB_GETBARINFO, 0, reinterpret_cast<LPARAM>(prbi))); }
  BOOL SetBarInfo(REBARINFO* prbi) { return static_cast<BOOL>(SendMessage(RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(prbi))); }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(RB_GETBKCOLOR)); }
  COLORREF SetBkColor(COLORREF clr) { return static_cast<COLORREF>(SendMessage(RB_SETBKCOLOR, 0, static_cast<LPARAM>(clr))); }
  COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(RB_GETTEXTCOLOR)); }
  COLORREF SetTextColor(COLORREF clr) { return static_cast<COLORREF>(SendMessage(RB_SETTEXTCOLOR, 0, static_cast<LPARAM>(clr))); }
  int IDToIndex(UINT uBandID) const { return static_cast<int>(SendMessage(RB_IDTOINDEX, uBandID)); }
  void MaximizeBand(UINT uBand) { SendMessage(RB_MAXIMIZEBAND, uBand); }
  void MinimizeBand(UINT uBand) { SendMessage(RB_MINIMIZEBAND, uBand); }
  void GetBandBorders(int nBand, LPRECT prc) const {
    SendMessage(RB_GETBANDBORDERS, static_cast<WPARAM>(nBand), reinterpret_cast<LPARAM>(prc));
  }
  BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return static_cast<BOOL>(SendMessage(RB_SHOWBAND, uBand, fShow)); }
  int HitTest(RBHITTESTINFO* prbht) { return static_cast<int>(SendMessage(RB_HITTEST, 0, reinterpret_cast<LPARAM>(prbht))); }
};
