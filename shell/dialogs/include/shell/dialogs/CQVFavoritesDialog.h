#pragma once
// CQVFavoritesDialog: the favourites manager (template 170): lists the
// favourites of the store's folder by name (not the hidden ones of the
// desktop shortcuts, whose names start with "_") and deletes one (1058) or
// all (1059) of them at once, without confirmation.

#include "basic/QVBitmapButton.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "mfc/afxcoll.h"
#include "skin/CQVSkinDialog.h"

class CQVFavoritesList;

class CQVFavoritesDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 170;
  static constexpr UINT kListId = 1053;
  static constexpr UINT kDeleteId = 1058;
  static constexpr UINT kDeleteAllId = 1059;

  // folder: the favourites store's folder (ends with "\").
  CQVFavoritesDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent, const CString& strFolder);
  ~CQVFavoritesDialog() override;

  void SetSkin(CQVSkin* pSkin) override;

  CQVFavoritesList* GetList() const { return m_pList; }
  const CStringArray& GetNames() const { return m_arNames; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnDestroy() override;

  void OnDelete();
  void OnDeleteAll();
  void DeleteList();
  void DisableDeleteButtons();

  CQVFavoritesList* m_pList = nullptr;  // owned
  CString m_strFolder;
  CRect m_rcList{20, 20, 215, 185};
  CStringArray m_arNames;  // file names with ".vnx", in list order
  CFont m_fontList;
  QVBitmapButton m_btnDelete;
  QVBitmapButton m_btnDeleteAll;
  QVBitmapButton m_btnClose;
};
