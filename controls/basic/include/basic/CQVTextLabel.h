#pragma once
// A small framed label that shows one line of tagged text through the
// text-drawing component QVText, or plain text with GDI when the component
// cannot be made. It is a hidden child of the desktop (the owner shows it),
// never leaves the screen, and passes its mouse clicks on to its owner.

#include "basic/CQVToolTip.h"
#include "mfc/CWnd.h"

struct IQVtexte;

class CQVTextLabel : public CWnd {
 public:
  CQVTextLabel();
  // (x, y): the anchor on the screen; height: the line height the label is
  // made for. makeRenderer non-zero creates the text-drawing component (a
  // failure is silent: the label then draws with GDI).
  CQVTextLabel(int x, int y, int height, const CString& text, CWnd* pOwner, BOOL makeRenderer, int verticalMargin,
               int horizontalMargin, COLORREF background, COLORREF textColour, COLORREF frame);
  ~CQVTextLabel() override;

  // Measures the text and creates the (hidden) window; non-zero on success.
  virtual BOOL CreateLabel();
  // Kept for the slot it has always had; does nothing.
  virtual void Reserved() {}
  // The label's font (not owned), also handed to the component.
  virtual void SetFont(CFont* pFont);
  virtual void Draw(CDC* pDC);

  CSize GetLabelSize() const { return m_size; }
  BOOL HasRenderer() const { return m_pRenderer != nullptr; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint() override;
  void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;

  int m_x = 0, m_y = 0;
  int m_nHeight = 0;
  int m_nMarginX = 0;
  int m_nMarginY = 0;
  CString m_strText;
  CWnd* m_pOwner = nullptr;
  CPen m_pen;
  CBrush m_brush;
  CFont* m_pFont = nullptr;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;
  CSize m_size;
  IQVtexte* m_pRenderer = nullptr;
  int m_nTextOffset = 0;

 private:
  // Half the label's height: room left and right of the text.
  int HalfHeight() const { return (m_nHeight + 2 * m_nMarginY) / 2; }
};
