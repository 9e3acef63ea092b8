/*
 * Lets the user choose which of four parts to print, with an extra box that switches them
 * together. Each box has a flag that holds the same state and is what remains of the choice.
 * OnInitDialog starts with everything chosen and then takes out the parts that have no content.
 * Later clicks arrive in OnCommand, which changes flag and box together.
 */
#include "shell/dialogs/CQVPrintOptionsDialog.h"

#include <initializer_list>

#include "display/CQVHabView.h"
#include "display/CQVViewContainer.h"
#include "interfaces/IQVHabilleur.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "shell/dialogs/QVDialogButtons.h"

namespace {
// An outline of fewer items holds no part worth printing.
constexpr int kOutlineMinItems = 3;
}  // namespace

CQVPrintOptionsDialog::CQVPrintOptionsDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent,
                                             CQVViewContainer* pViewContainer)
    : CQVSkinDialog(nIDTemplate, pSkin, pParent), m_pViewContainer(pViewContainer) {}

CQVPrintOptionsDialog::~CQVPrintOptionsDialog() = default;

void CQVPrintOptionsDialog::DoDataExchange(CDataExchange* pDX) {
  CQVSkinDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kBoxDocument, m_chkDocument);
  DDX_Control(pDX, kBoxResults, m_chkResults);
  DDX_Control(pDX, kBoxPath, m_chkPath);
  DDX_Control(pDX, kBoxOutline, m_chkOutline);
  DDX_Control(pDX, kBoxAll, m_chkAll);
}

BOOL CQVPrintOptionsDialog::OnInitDialog() {
  qv::shell::AttachSkinButton(m_btnCancel, IDCANCEL, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnOK, IDOK, this, m_pSkin);
  // The base has to run before the boxes are used, because its data exchange attaches the check
  // box members to their windows.
  CQVSkinDialog::OnInitDialog();
  for (CButton* box : {&m_chkDocument, &m_chkResults, &m_chkPath, &m_chkOutline, &m_chkAll}) box->SetCheck(BST_CHECKED);
  m_bAll = m_bDocument = m_bPath = m_bResults = m_bOutline = 1;
  // Without a container there is nothing to test, so all boxes stay enabled and checked.
  if (!m_pViewContainer) return TRUE;

  int disabled = 0;
  // A renderer that answers one page at 10 x 10 cannot paginate.
  IQVHabilleur* renderer = m_pViewContainer->GetHabView()->GetRenderer();
  // Starting from 0 keeps the document part available if the renderer leaves the count unset, as
  // only an answer of exactly 1 disables it.
  LONG pages = 0;
  if (renderer) renderer->GetPageCount(10, 10, &pages);
  if (!renderer || pages == 1) {
    DisablePart(m_chkDocument, m_bDocument);
    ++disabled;
  }
  CQVNavPanes* panes = m_pViewContainer->GetNavPanes();
  const CQVResultList* results = panes->GetResultsList();
  // Search mode 1 rules out the results even when the list has entries.
  if (m_nSearchMode == 1 || !results || results->GetItemCount() == 0) {
    DisablePart(m_chkResults, m_bResults);
    ++disabled;
  }
  const CQVResultList* path = panes->GetMapDocList();
  if (!path || path->GetItemCount() == 0) {
    DisablePart(m_chkPath, m_bPath);
    ++disabled;
  }
  const CQVOutline* outline = panes->GetOutline();
  // Two items are too few, three are enough.
  if (!outline || outline->GetItemCount() < kOutlineMinItems) {
    DisablePart(m_chkOutline, m_bOutline);
    ++disabled;
  }
  // With three or four parts gone, at most one is left and a common switch has no use. With two
  // gone it stays, and stands for the two that remain.
  if (disabled > 2) DisablePart(m_chkAll, m_bAll);
  return TRUE;
}

// Box and flag are cleared together, so a disabled part can never be reported as chosen. The
// disabled state also keeps OnAllClicked from switching it on again.
void CQVPrintOptionsDialog::DisablePart(CButton& box, int& flag) {
  box.SetCheck(BST_UNCHECKED);
  box.EnableWindow(FALSE);
  flag = 0;
}

BOOL CQVPrintOptionsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kBoxDocument: OnPartClicked(m_chkDocument, m_bDocument); return TRUE;
      case kBoxResults: OnPartClicked(m_chkResults, m_bResults); return TRUE;
      case kBoxPath: OnPartClicked(m_chkPath, m_bPath); return TRUE;
      case kBoxOutline: OnPartClicked(m_chkOutline, m_bOutline); return TRUE;
      case kBoxAll: OnAllClicked(); return TRUE;
      default: break;
    }
  }
  return CQVSkinDialog::OnCommand(wParam, lParam);
}

// Switching a part off also takes back the common box, since not everything is chosen any more.
// Switching one on leaves the common box as it is, even if it was the last one missing.
void CQVPrintOptionsDialog::OnPartClicked(CButton& box, int& flag) {
  flag = !flag;
  // The box follows the flag, whoever sent the click.
  box.SetCheck(flag ? BST_CHECKED : BST_UNCHECKED);
  if (!flag) {
    m_bAll = 0;
    m_chkAll.SetCheck(BST_UNCHECKED);
  }
}

// Switching off clears all parts; switching on reaches only the enabled ones. With the results
// disabled, two clicks take the flags for document, results, path and outline from 1, 0, 1, 1 to
// all 0 and back to 1, 0, 1, 1.
void CQVPrintOptionsDialog::OnAllClicked() {
  struct Part {
    CButton& box;
    int& flag;
  };
  // The entries are references, so the loop below writes to the dialog's own boxes and flags.
  const Part parts[] = {{m_chkDocument, m_bDocument}, {m_chkResults, m_bResults}, {m_chkPath, m_bPath},
                        {m_chkOutline, m_bOutline}};
  m_bAll = !m_bAll;
  m_chkAll.SetCheck(m_bAll ? BST_CHECKED : BST_UNCHECKED);
  for (const Part& part : parts) {
    if (!m_bAll) {
      part.box.SetCheck(BST_UNCHECKED);
      part.flag = 0;
    } else if (part.box.IsWindowEnabled()) {
      part.box.SetCheck(BST_CHECKED);
      part.flag = 1;
    }
  }
}

void CQVPrintOptionsDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  m_btnOK.SetSkin(pSkin);
  m_btnCancel.SetSkin(pSkin);
}
