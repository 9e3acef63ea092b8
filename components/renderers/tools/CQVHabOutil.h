#pragma once
// The tool renderers' common part (the converter and the conjugation
// table): a plain child window the renderer paints (double-buffered) in
// the colours of the viewer's skin, which takes the keyboard focus on a
// click and hands typed characters, keys and clicks back to its renderer;
// one printed page, the window's drawing at the page's size on white.

#include "CQVHabilleur.h"
#include "mfc/CGdiObject.h"
#include "mfc/afxwin.h"

class CQVHabOutil;

class CQVHabOutilWnd : public CWnd {
 public:
  explicit CQVHabOutilWnd(CQVHabOutil* owner) : m_pOwner(owner) {}

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnChar(UINT key, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override;
  void OnSetFocus(CWnd* old) override;
  void OnKillFocus(CWnd* next) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  CQVHabOutil* m_pOwner;
};

class CQVHabOutil : public CQVHabilleur {
 public:
  // What a colour is for; each takes a skin colour, or a plain one
  // without a skin and on paper.
  enum Role { kBack, kText, kTitle, kLine, kSelBack, kSelText, kField };

  COLORREF Colour(Role role) const;
  // Draws the whole tool into rect (the window, or a printed page).
  virtual void Paint(HDC dc, const CRect& rect) = 0;
  virtual void OnClick(CPoint) {}
  virtual void OnKey(UINT) {}
  virtual void OnCharacter(char) {}
  // The window has the keyboard focus (the caret is drawn).
  BOOL HasFocus() const;
  void Redraw();

 protected:
  CQVHabOutil();
  ~CQVHabOutil() override;

  CWnd* NewWindow() override;
  HRESULT PageCount(LONG width, LONG height, LONG& count) override;
  HRESULT DrawOnePage(HDC dc, LONG page, LONG width, LONG height) override;
  void OnSkinChanged() override { Redraw(); }

  // Text helpers for Paint.
  static int TextWidth(HDC dc, const CString& text);
  static void Text(HDC dc, int x, int y, const CString& text, COLORREF colour);
  // Right-aligned on right.
  static void TextRight(HDC dc, int right, int y, const CString& text, COLORREF colour);
  static void Fill(HDC dc, const CRect& r, COLORREF colour);
  static void Frame(HDC dc, const CRect& r, COLORREF colour);
  // An input field with its text and, with focus, a caret after it.
  void DrawField(HDC dc, const CRect& r, const CString& text);

  CFont m_font;   // the texts
  CFont m_bold;   // headings
  CFont m_title;  // the tool's title line

 private:
  BOOL m_bPaper = FALSE;  // painting a printed page
};
