#pragma once
// CQVComboBox: the skinned drop-down list (the mode bar's): list items in
// the skin's control colours with an optional image, on a transparent edit
// background painted with the skin's control background. The owner creates
// the list owner-drawn.

#include "mfc/CComboBoxEx.h"
#include "mfc/CGdiObject.h"

class CQVSkin;
namespace qv::bars {
class Tip;
}

class CQVComboBox : public CComboBoxEx {
 public:
  CQVComboBox();
  ~CQVComboBox() override;

  void SetSkin(CQVSkin* skin);
  void SetTipText(const CString& text) { m_strTip = text; }
  HBRUSH GetBackgroundBrush() const { return static_cast<HBRUSH>(m_bkgBrush.GetSafeHandle()); }

 protected:
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  void OnTimer(UINT_PTR nIDEvent) override;

 private:
  CQVSkin* m_pSkin = nullptr;
  CBrush m_bkgBrush;
  CBrush m_nullBrush;
  qv::bars::Tip* m_pTip = nullptr;
  CString m_strTip;
};
