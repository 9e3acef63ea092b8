#pragma once
// CQVLinkDialog: the links dialog of the help menu: three hyperlink texts
// and OK, all laid out by template 100 (the statics' texts are their
// targets).

#include "bars/CQVStaticLink.h"
#include "basic/QVBitmapButton.h"
#include "skin/CQVSkinDialog.h"

class CQVLinkDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 100;
  static constexpr UINT kLinkIds[3] = {1056, 1055, 1057};

  explicit CQVLinkDialog(CWnd* pParent);
  CQVLinkDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent);
  ~CQVLinkDialog() override;

  // The frame's caption pictures and the OK button follow the skin.
  void SetSkin(CQVSkin* pSkin) override;

 protected:
  BOOL OnInitDialog() override;

  QVBitmapButton m_btnOK;
  CQVStaticLink m_links[3];
};
