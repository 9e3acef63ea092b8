#pragma once
// CQVStaticLink: a static text that acts as a hyperlink: underlined, blue
// until followed and purple afterwards, a hand cursor over it, and a click
// that opens its target (the window text when none was set) with the shell.

#include "mfc/CGdiObject.h"
#include "mfc/CStatic.h"

class CQVStaticLink : public CStatic {
  DECLARE_DYNAMIC(CQVStaticLink)

 public:
  CQVStaticLink() = default;
  ~CQVStaticLink() override = default;

  void SetTarget(const CString& target) { m_strTarget = target; }
  CString GetTarget() const { return m_strTarget; }
  BOOL IsVisited() const { return m_bVisited; }

  COLORREF m_crLink = 0x00FF0000;
  COLORREF m_crVisited = 0x00800080;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  // Opens the target; the shell's result (32 or less: failure).
  virtual INT_PTR OpenTarget(const CString& target);

 private:
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  void OnClicked();
  void SetLinkCursor();

  BOOL m_bVisited = FALSE;
  CString m_strTarget;
  CFont m_underline;
};
