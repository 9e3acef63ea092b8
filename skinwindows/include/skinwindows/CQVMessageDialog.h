#pragma once
// First layer of the message box: its text, its two fonts and the brush
// every control is given; on creation it comes to the top, stays topmost
// and starts the once-a-second timer of the candidate-path poll.

#include "mfc/CGdiObject.h"
#include "skin/CQVTemplateDialog.h"

class CQVMessageDialog : public CQVTemplateDialog {
 public:
  CQVMessageDialog();
  ~CQVMessageDialog() override;

  // The message markup; one space is appended.
  void SetText(const CString& text);
  // The message as the box shows it.
  CString GetText() const { return m_strText; }

  BOOL OnInitDialog() override;

 protected:
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  CString m_strText;
  CFont m_fontNormal;
  CFont m_fontBold;
  CBrush m_brBackground;
};
