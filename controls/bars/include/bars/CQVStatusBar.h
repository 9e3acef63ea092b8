#pragma once
// CQVStatusBar: the main frame's status bar. The bar paints its panes
// itself, double-buffered, each after its CQVStatusPane record. Pane 0 is
// also a slider: a click on its thumb toggles it between 0 and the last
// non-zero position, a double-click sets 0 or 200, and every change goes to
// the parent as WM_NOTIFY (code QV_SBN_POSCHANGED, a QV_NMSTATUSPOS).

#include <vector>

#include "bars/CQVStatusPane.h"
#include "mfc/afxext.h"

class CQVSkin;
namespace qv::bars {
class Tip;
}

#define QV_SBN_POSCHANGED 1000

// lParam of the slider notification.
struct QV_NMSTATUSPOS {
  NMHDR hdr;
  int position;
  int reserved;  // 0
};

class CQVStatusBar : public CStatusBar {
 public:
  CQVStatusBar();
  ~CQVStatusBar() override;

  using CStatusBar::Create;
  // Creates the bar along the parent's bottom edge with the indicators;
  // pane 0 then takes pane0Style. Tells the user and answers FALSE when the
  // bar cannot be made.
  BOOL Create(CWnd* parent, const UINT* ids, int count, UINT pane0Style);
  virtual BOOL SetIndicators(const UINT* ids, int count);
  // Null for a pane outside the records.
  CQVStatusPane* GetPaneRecord(int pane);
  // The same record (the name the frame uses); the platform style of a pane
  // is GetPaneStyleBits.
  CQVStatusPane* GetPaneStyle(int pane) { return GetPaneRecord(pane); }
  void SetPaneText(int pane, const char* text, const char* disabledText);
  UINT ChangePaneStyle(int pane, UINT style);
  int SetPaneWidth(int pane, int width);
  UINT GetPaneStyleBits(int pane) const;
  int GetPaneWidth(int pane) const;
  UINT GetPaneId(int pane) const;
  void SetSkin(CQVSkin* skin);
  // -1: the last non-zero position.
  void SetPosition(int pos, BOOL silent);
  int GetPosition() const { return m_nPosition; }
  int HitTest(POINT* pt);
  COLORREF GetBackground() const { return m_crBkg; }
  void SetTipText(const CString& text) { m_strTip = text; }

 protected:
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnPaint() override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;

 private:
  bool InThumb(int x) const { return m_nPosition - 8 < x && x < m_nPosition + 12; }
  bool InPane0(CPoint point) const;
  void HideTip();
  void PaintPane(HDC dc, int index, const CRect& r);

  COLORREF m_crBkg;
  int m_nPosition = 0;
  int m_nLastPosition = 200;
  std::vector<CQVStatusPane> m_panes;
  BYTE m_bEnabled = 1;
  CWnd* m_pParent = nullptr;
  CQVSkin* m_pSkin = nullptr;
  qv::bars::Tip* m_pTip = nullptr;
  CString m_strTip;
};
