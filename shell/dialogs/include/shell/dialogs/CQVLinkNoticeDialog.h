#pragma once
// CQVLinkNoticeDialog: the warning before a web link opens (template 152).
// It stores nothing: the caller reads the do-not-show-again box afterwards
// and writes byte 2 of the preferences itself.

#include "shell/dialogs/CQVNoticeDialog.h"

class CQVLinkNoticeDialog : public CQVNoticeDialog {
 public:
  static constexpr UINT kTemplate = 152;

  explicit CQVLinkNoticeDialog(CWnd* pParent);
  CQVLinkNoticeDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent);
  ~CQVLinkNoticeDialog() override;

  // 1 for OK, else 2.
  INT_PTR DoModal() override;
};
