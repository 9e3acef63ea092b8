#pragma once
// CQVNameDialog: asks the name under which the current view is saved as a
// favourite (template 145: the edit 1026, OK and Cancel). An empty caption
// keeps the template's title.

#include "basic/QVBitmapButton.h"
#include "skin/CQVSkinDialog.h"

class CQVNameDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 145;
  static constexpr UINT kNameEdit = 1026;

  explicit CQVNameDialog(CWnd* pParent);
  ~CQVNameDialog() override;

  void SetCaption(const CString& strCaption) { m_strCaption = strCaption; }
  void SetName(const CString& strName) { m_strName = strName; }
  // After OK: the edit's text.
  CString GetName() const { return m_strName; }

  void SetSkin(CQVSkin* pSkin) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  QVBitmapButton m_btnOK;
  QVBitmapButton m_btnCancel;
  CString m_strCaption;
  CString m_strName;
};
