#pragma once
// CQVTipEdit: the mode bar's search field: an edit box with a delayed
// tooltip (when help bubbles are on) that also passes Enter, Tab and F1 to
// F5 on to its parent.

#include "mfc/CEdit.h"

namespace qv::bars {
class Tip;
}

class CQVTipEdit : public CEdit {
 public:
  CQVTipEdit();
  ~CQVTipEdit() override;

  void SetTipText(const CString& text) { m_strTip = text; }
  CString GetTipText() const { return m_strTip; }

 protected:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  UINT OnGetDlgCode() override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;

 private:
  void HideTip();

  qv::bars::Tip* m_pTip = nullptr;
  CString m_strTip;
};
