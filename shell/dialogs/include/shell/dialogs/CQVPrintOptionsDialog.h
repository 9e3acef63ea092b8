#pragma once
// CQVPrintOptionsDialog: which parts of the shown document the print
// command prints (template 161): the document, its outline, the path list,
// the search results, or all of them. Parts with nothing to print are
// disabled and unchecked when the dialog opens; with more than two of them
// "all" is disabled too.

#include "basic/QVBitmapButton.h"
#include "mfc/CButton.h"
#include "skin/CQVSkinDialog.h"

class CQVViewContainer;

class CQVPrintOptionsDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 161;
  enum : UINT { kBoxDocument = 1042, kBoxResults = 1043, kBoxPath = 1044, kBoxOutline = 1045, kBoxAll = 1050 };

  // pViewContainer: the container whose view and panes are inspected; null
  // leaves every part enabled and checked.
  CQVPrintOptionsDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent, CQVViewContainer* pViewContainer);
  ~CQVPrintOptionsDialog() override;

  void SetSkin(CQVSkin* pSkin) override;
  // The mode bar's search mode (1: no results list to print).
  void SetSearchMode(int nMode) { m_nSearchMode = nMode; }

  // The reader's choice, valid after DoModal.
  BOOL GetPrintAll() const { return m_bAll; }
  BOOL GetPrintDocument() const { return m_bDocument; }
  BOOL GetPrintPath() const { return m_bPath; }
  BOOL GetPrintResults() const { return m_bResults; }
  BOOL GetPrintOutline() const { return m_bOutline; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Unchecks and disables a part that has nothing to print.
  void DisablePart(CButton& box, int& flag);
  void OnPartClicked(CButton& box, int& flag);
  void OnAllClicked();

  CButton m_chkDocument;
  CButton m_chkResults;
  CButton m_chkPath;
  CButton m_chkOutline;
  CButton m_chkAll;
  QVBitmapButton m_btnOK;
  QVBitmapButton m_btnCancel;
  int m_nSearchMode = 0;
  int m_bAll = 0;
  int m_bDocument = 0;
  int m_bPath = 0;
  int m_bResults = 0;
  int m_bOutline = 0;
  CQVViewContainer* m_pViewContainer;
};
