#pragma once
// The viewer's tooltip: a small borderless window that shows a short text in
// the tagged-text markup, placed just below the mouse pointer (above it when
// there is no room), sliding into view, and closing itself after 5 seconds
// unless it was made to stay. The owner makes it with new, calls Create, and
// destroys it (DestroyWindow, then delete) when the pointer leaves; after
// the hide timer destroyed the window the owner still deletes the object.

#include "mfc/CWnd.h"
#include "textengine/CQVTextEngine.h"

// Control id of the tooltip and label windows, children of the desktop.
#define QV_TIP_CONTROL_ID 1888
// The window style that makes a child of the desktop (a top-level window
// without a caption), and the menu argument that carries its control id.
#define QV_DESKTOP_CHILD_STYLE WS_POPUP
HMENU QVDesktopChildId();

class CQVToolTip : public CWnd, public CQVTextEngine {
 public:
  // stays non-zero: no automatic hiding.
  explicit CQVToolTip(int stays = 0);
  ~CQVToolTip() override;

  using CWnd::Create;
  // Creates the window with the text, unless the text is empty or the
  // window exists; starts the 5000 ms hide timer unless it stays. A non-null
  // bounding window replaces the desktop as the window whose rectangle the
  // tooltip must stay inside. TRUE when the window was created.
  BOOL Create(CString text, CWnd* pBounding = nullptr);
  // The base font of the text (a copy is kept); nothing for a font without
  // a handle.
  void SetFont(CFont* pFont);
  // Text colour of the markup; the frame keeps its colour.
  void SetTextColor(COLORREF cr);
  void SetBkColor(COLORREF cr);
  // Ignored when empty; no repaint.
  void SetText(CString text);
  // Width of the window before the text is measured (200 by default);
  // callers set it before Create.
  void SetMaxWidth(int nWidth) { m_nMaxWidth = nWidth; }

  const CString& GetTipText() const { return m_strText; }
  // The box's frame in client coordinates (it moves while sliding in).
  CRect GetDrawRect() const { return m_rcDraw; }
  // The box was placed above the pointer.
  BOOL IsAbove() const { return m_nStep < 0; }

 protected:
  void OnDestroy() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR nIDEvent) override;

 private:
  void Place(HDC hdc);

  CFont m_font;
  BYTE m_bPlacePending = 0;
  int m_nStep = 0;
  int m_nSlideTimer = 2;
  int m_nHideTimer = 1;
  int m_nMaxWidth = 200;
  CString m_strText;
  CRect m_rcWindow;
  CRect m_rcDraw;
  COLORREF m_crFrame;
  COLORREF m_crBack;
  // The bounding window, kept by handle: a temporary CWnd (the desktop's)
  // would not outlive the idle processing.
  HWND m_hBounding = nullptr;
  int m_bStays;
};
