#pragma once
// The skin chooser: lists every sub-folder of the skins folder (its name in
// bold, the description of its color.txt below), loads the picked folder into
// a skin of its own and applies it either at once (Apply or a double-click:
// the parent is sent WM_COMMAND with the registered WM_USER_CHANGESKIN as
// command id and this window as lParam) or when the dialog closes with OK.
//
// The main frame creates it from template 136 with its own skin, calls
// SetSkin with that skin and runs DoModal; when DoModal answers 1 it copies
// the chosen skin with GetSelectedSkin and applies it. On WM_USER_CHANGESKIN
// it copies the chosen skin the same way and calls SetSkin with its own skin.

#include "basic/QVBitmapButton.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "skin/CQVSkin.h"
#include "skin/CQVSkinDialog.h"

class CQVResultList;

class CQVSkinChooserDialog : public CQVSkinDialog {
 public:
  // Controls of the template besides IDOK and IDCANCEL.
  static constexpr UINT kApplyId = 1025;
  static constexpr UINT kListId = 100;

  CQVSkinChooserDialog(UINT nIDTemplate, CQVSkin* skin, CWnd* parent);
  ~CQVSkinChooserDialog() override;

  // 1 when OK closed the dialog and nothing was applied since it opened (the
  // caller then applies the chosen skin); 2 otherwise, so a skin applied
  // with Apply is not applied a second time.
  INT_PTR DoModal() override;

  // out = the chosen skin.
  void GetSelectedSkin(CQVSkin& out) const { out = m_skinChosen; }

  // The dialog's frame, its three buttons and the list take the skin.
  void SetSkin(CQVSkin* skin) override;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnDestroy() override;

  // One list entry per sub-folder of folder.
  void FillSkinList(const CString& folder);
  // Makes folder (no trailing "\") the chosen skin.
  void SelectSkinFolder(const CString& folder);
  // Applies the chosen skin at once (Apply, or a double-click).
  void OnApply();
  // Reloads the three buttons' pictures from the dialog's skin.
  void UpdateButtons();
  static void UpdateButton(QVBitmapButton& button);
  void DeleteList();

  CString m_strSkinsFolder;
  CQVSkin m_skinChosen;
  CString m_strAppliedFolder;  // with its trailing "\"
  int m_nAppliedIndex = -1;
  int m_bNotApplied = 1;
  QVBitmapButton m_btnApply;
  QVBitmapButton m_btnCancel;
  QVBitmapButton m_btnOK;
  CFont m_fontList;
  CQVResultList* m_pList = nullptr;  // owned
  CRect m_rcList;
};
