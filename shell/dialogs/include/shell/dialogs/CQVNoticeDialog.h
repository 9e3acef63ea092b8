#pragma once
// CQVNoticeDialog: the notice shown before the viewer closes (template
// 151), with a box (1031) that asks not to show it again. OK with the box
// ticked clears byte 4 of the stored preferences. CQVLinkNoticeDialog, the
// web-link notice, shares its layout.

#include "basic/QVBitmapButton.h"
#include "skin/CQVSkinDialog.h"

class CQVNoticeDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 151;
  static constexpr UINT kDontShowBox = 1031;
  // The byte of the stored preferences the quit notice clears.
  static constexpr int kQuitByte = 4;

  explicit CQVNoticeDialog(CWnd* pParent);
  CQVNoticeDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent);
  ~CQVNoticeDialog() override;

  // 1 for OK (with the box ticked, byte 4 of a stored value of at least
  // five bytes is cleared), else 2.
  INT_PTR DoModal() override;
  int IsDontShowChecked() const { return m_bDontShow; }

  void SetSkin(CQVSkin* pSkin) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The dialog's own run: 1 for OK, else 2.
  INT_PTR RunNotice();

  int m_bDontShow = 0;
  QVBitmapButton m_btnOK;
  QVBitmapButton m_btnCancel;
};
