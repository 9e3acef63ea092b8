/*
 * Shows the files of one folder as a list of labels and deletes the selected one or all of them.
 * OnInitDialog fills m_arNames with the full file names and the list with the shortened labels, in
 * the same order, so one index serves both. Each deletion therefore goes through three steps: the
 * file on disk, then its name, then its row. OnNotify keeps the Delete button in step with the
 * selection. The list window is owned by the dialog and is built again when the dialog is
 * initialised after a destroy.
 */
#include "shell/dialogs/CQVFavoritesDialog.h"

#include <algorithm>

#include "kernel/winbase.h"
#include "mfc/CPaintDC.h"
#include "shell/dialogs/CQVFavoritesList.h"
#include "shell/dialogs/QVDialogButtons.h"
#include "shell/stores/QVStoreFiles.h"
#include "skin/CQVSkin.h"

namespace {

// Colour roles of the frame around the list (see the table of CQVSkin).
constexpr int kEdgeInnerBottomRight = 0;
constexpr int kEdgeOuterBottomRight = 1;
constexpr int kEdgeInnerTopLeft = 2;
constexpr int kEdgeOuterTopLeft = 3;
// What a favourite's file name ends with after its label: the dot, the
// world digit and ".vnx".
constexpr int kFileSuffix = 6;
// Plain wrapped entries, no level, no icon.
constexpr int kEntryKind = 1;

}  // namespace

CQVFavoritesDialog::CQVFavoritesDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent, const CString& strFolder)
    : CQVSkinDialog(nIDTemplate, pSkin, pParent), m_pList(new CQVFavoritesList), m_strFolder(strFolder) {}

CQVFavoritesDialog::~CQVFavoritesDialog() { DeleteList(); }

// Runs from both OnDestroy and the destructor. The pointer is cleared at the end, so the second
// call finds nothing to do, and the window is destroyed before its object is deleted.
void CQVFavoritesDialog::DeleteList() {
  if (!m_pList) return;
  if (m_pList->GetSafeHwnd()) m_pList->DestroyWindow();
  delete m_pList;
  m_pList = nullptr;
}

BOOL CQVFavoritesDialog::OnInitDialog() {
  CQVSkinDialog::OnInitDialog();
  // OnDestroy has deleted the list if the dialog was shown before, so a further run needs a new
  // one.
  if (!m_pList) m_pList = new CQVFavoritesList;
  m_pList->Create(nullptr, "Skin", WS_CHILD | WS_VISIBLE, m_rcList, this, kListId);
  // A font left from an earlier run must go first, as CreateFont attaches its handle to an empty
  // object. WM_SETFONT does not hand over ownership, so the font is a member that has to outlive
  // its use by the list.
  m_fontList.DeleteObject();
  m_fontList.CreateFont(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  m_pList->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontList.GetSafeHandle()), TRUE);
  m_pList->SetSkin(m_pSkin);
  m_pList->EnableParentNotify();

  qv::shell::AttachSkinButton(m_btnClose, IDOK, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnDelete, kDeleteId, this, m_pSkin);
  qv::shell::AttachSkinButton(m_btnDeleteAll, kDeleteAllId, this, m_pSkin);

  m_arNames.RemoveAll();
  CStringArray names;
  qv::stores::ListEntryNames(m_strFolder, TRUE, names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    m_arNames.Add(names[i] + ".vnx");
    // The label: the name without its world digit (a name too short for
    // one is shown whole).
    const CString& file = m_arNames[i];
    // "Coeur.w.vnx" has 11 characters, and 11 - 6 = 5 leaves the label "Coeur". The full name
    // stays in m_arNames, because the label alone no longer identifies the file.
    const int length = std::max(0, file.GetLength() - kFileSuffix);
    m_pList->AddItem(file.Left(length), kEntryKind, 0, -1, nullptr);
  }
  if (m_arNames.GetSize() > 0) m_btnDeleteAll.EnableWindow(TRUE);
  return TRUE;
}

// The selection is looked at again on every notification, whatever its code, before the base gets
// it. The handle test covers notifications that arrive before OnInitDialog has attached the Delete
// button.
BOOL CQVFavoritesDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_pList && m_btnDelete.GetSafeHwnd()) {
    m_btnDelete.EnableWindow(m_pList->GetCurSel() >= 0);
    qv::shell::UpdateSkinButton(m_btnDelete);
  }
  return CQVSkinDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CQVFavoritesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kDeleteId) {
      OnDelete();
      return TRUE;
    }
    if (LOWORD(wParam) == kDeleteAllId) {
      OnDeleteAll();
      return TRUE;
    }
  }
  return CQVSkinDialog::OnCommand(wParam, lParam);
}

// Deletes the file first: if that fails, name and row both stay and the list still matches the
// folder. Afterwards the entry that moved up into the same index is selected, or the new last one.
// With three entries, deleting index 0 selects 0 again, while deleting index 2 leaves two and
// selects 1.
void CQVFavoritesDialog::OnDelete() {
  if (!m_pList) return;
  const int index = m_pList->GetCurSel();
  if (index < 0 || index >= m_arNames.GetSize()) return;
  // Folder and name are joined as they are, so m_strFolder has to end with a separator.
  if (!DeleteFileA(m_strFolder + m_arNames[index])) return;
  m_arNames.RemoveAt(index);
  m_pList->DeleteItem(index);
  const int count = m_pList->GetItemCount();
  if (index < count)
    m_pList->SetCurSel(index, FALSE);
  else if (count > 0)
    m_pList->SetCurSel(index - 1, FALSE);
  else
    DisableDeleteButtons();
}

void CQVFavoritesDialog::OnDeleteAll() {
  if (!m_pList) return;
  // The count is taken before the loop because m_arNames shrinks with each round, which is also
  // why index 0 is used throughout. The first file that cannot be deleted ends the loop, and it
  // and those after it stay listed.
  const INT_PTR rounds = m_arNames.GetSize();
  for (INT_PTR i = 0; i < rounds; ++i) {
    if (!DeleteFileA(m_strFolder + m_arNames[0])) break;
    m_arNames.RemoveAt(0);
    m_pList->DeleteItem(0);
  }
  if (m_arNames.GetSize() == 0) DisableDeleteButtons();
}

void CQVFavoritesDialog::DisableDeleteButtons() {
  m_btnDelete.EnableWindow(FALSE);
  m_btnDeleteAll.EnableWindow(FALSE);
}

void CQVFavoritesDialog::OnPaint() {
  // Background in colour 44, and the frame when it is due.
  CQVSkinDialog::OnPaint();
  if (!m_pSkin) return;
  // The edges lie outside the list's rectangle, the inner one a pixel out and the outer one two.
  // They are drawn after the base so that its background does not cover them.
  CClientDC dc(this);
  CRect edge = m_rcList;
  edge.InflateRect(1, 1);
  dc.Draw3dRect(&edge, m_pSkin->GetColor(kEdgeInnerTopLeft), m_pSkin->GetColor(kEdgeInnerBottomRight));
  edge.InflateRect(1, 1);
  dc.Draw3dRect(&edge, m_pSkin->GetColor(kEdgeOuterTopLeft), m_pSkin->GetColor(kEdgeOuterBottomRight));
}

void CQVFavoritesDialog::OnDestroy() {
  DeleteList();
  CQVSkinDialog::OnDestroy();
}

void CQVFavoritesDialog::SetSkin(CQVSkin* pSkin) {
  CQVSkinDialog::SetSkin(pSkin);
  m_btnClose.SetSkin(pSkin);
  m_btnDelete.SetSkin(pSkin);
  if (m_pList) m_pList->SetSkin(pSkin);
}
