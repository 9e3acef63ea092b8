#include "skinchooser/CQVSkinChooserDialog.h"

#include "commctrl/commctrl.h"
#include "kernel/winbase.h"
#include "mfc/CFileFind.h"
#include "mfc/CPaintDC.h"
#include "navcontrols/CQVResultItem.h"
#include "navcontrols/CQVResultList.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

// Arguments of QVBitmapButton::UpdateSkin that take the colours and the
// default pictures of the skin.
constexpr COLORREF kSkinHot = 0;
constexpr COLORREF kSkinDisabledText = 0x797979;
constexpr COLORREF kNormalText = 0;

// Where the skins are looked for when the registry has no GUI_PATH.
const char kFallbackSkinsFolder[] = "c:\\skins";
const char kSkinsFolder[] = "skins\\";
// Profile values are read into buffers of this size.
constexpr DWORD kValueSize = 255;

// List entries of kind 1 (wrapped text), not bold by level, without icon.
constexpr int kEntryKind = 1;
constexpr int kEntryLevel = 0;
constexpr int kEntryIcon = -1;

bool EndsWithSeparator(const CString& s) {
  if (s.IsEmpty()) return false;
  char last = s[s.GetLength() - 1];
  return last == '\\' || last == '/';
}

CString WithoutTrailingSeparator(CString s) {
  if (EndsWithSeparator(s)) s = s.Left(s.GetLength() - 1);
  return s;
}

// folder + name with one separator between them: the fallback skins folder
// and a GUI_PATH may lack their own.
CString Join(const CString& folder, const CString& name) {
  return EndsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

}  // namespace

CQVSkinChooserDialog::CQVSkinChooserDialog(UINT nIDTemplate, CQVSkin* skin, CWnd* parent)
    : CQVSkinDialog(nIDTemplate, skin, parent), m_pList(new CQVResultList(FALSE)) {
  COXRegistry registry;
  CString gui;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) registry.GetStringValue(QV_VAL_GUI_PATH, gui);
  m_strSkinsFolder = gui.IsEmpty() ? CString(kFallbackSkinsFolder) : Join(gui, kSkinsFolder);
  if (skin) m_strAppliedFolder = skin->GetFolder();
}

// The list goes with the window's WM_DESTROY, or here when the window never
// ran one.
CQVSkinChooserDialog::~CQVSkinChooserDialog() { DeleteList(); }

void CQVSkinChooserDialog::DeleteList() {
  if (!m_pList) return;
  // Destroyed while the object is whole, so its own WM_DESTROY handler runs.
  if (m_pList->GetSafeHwnd()) m_pList->DestroyWindow();
  delete m_pList;
  m_pList = nullptr;
}

INT_PTR CQVSkinChooserDialog::DoModal() {
  INT_PTR result = CQVSkinDialog::DoModal();
  if (result == IDOK && m_bNotApplied == 1) {
    SetSkin(&m_skinChosen);
    return IDOK;
  }
  return IDCANCEL;
}

void CQVSkinChooserDialog::SetSkin(CQVSkin* skin) {
  CQVSkinDialog::SetSkin(skin);
  m_btnApply.SetSkin(skin);
  m_btnCancel.SetSkin(skin);
  m_btnOK.SetSkin(skin);
  if (m_pList) m_pList->SetSkin(skin);
}

BOOL CQVSkinChooserDialog::OnInitDialog() {
  CQVSkinDialog::OnInitDialog();

  // A second DoModal of the same object finds its list deleted by the
  // first one's WM_DESTROY.
  if (!m_pList) m_pList = new CQVResultList(FALSE);
  m_rcList.SetRect(20, 20, 250, 150);
  m_pList->Create(nullptr, "Skin", WS_CHILD | WS_VISIBLE, m_rcList, this, kListId);

  m_fontList.DeleteObject();
  m_fontList.CreateFont(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  m_pList->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontList.GetSafeHandle()), TRUE);
  m_pList->SetSkin(m_pSkin);
  m_pList->EnableParentNotify();

  FillSkinList(m_strSkinsFolder);

  m_btnApply.SubclassDlgItem(kApplyId, this);
  m_btnCancel.SubclassDlgItem(IDCANCEL, this);
  m_btnOK.SubclassDlgItem(IDOK, this);
  // The buttons read the skin SetSkin gave them.
  m_btnApply.SetSkin(m_pSkin);
  m_btnCancel.SetSkin(m_pSkin);
  m_btnOK.SetSkin(m_pSkin);
  UpdateButtons();
  return TRUE;
}

void CQVSkinChooserDialog::FillSkinList(const CString& folder) {
  if (!m_pList) return;
  CFileFind finder;
  BOOL more = finder.FindFile(Join(folder, "*.*"));
  while (more) {
    more = finder.FindNextFile();
    if (!finder.IsDirectory() || finder.IsDots()) continue;
    CString path = finder.GetFilePath();
    int slash = path.ReverseFind('\\');
    if (slash < 0) continue;

    char description[kValueSize];
    GetPrivateProfileString("Title", "Description", "nom du skin", description, kValueSize, path + "\\color.txt");
    CString name = path.Mid(slash + 1);
    m_pList->AddItem("<B>" + name + "</B><BR>" + description, kEntryKind, kEntryLevel, kEntryIcon, nullptr);
  }
  m_nAppliedIndex = m_pList->GetCurSel();
}

void CQVSkinChooserDialog::SelectSkinFolder(const CString& folder) {
  // Whatever was picked last becomes the chosen skin, the skin in use
  // included; a fresh object, so a folder without color.txt does not keep
  // the colours of the previous pick.
  if (folder != WithoutTrailingSeparator(m_skinChosen.GetFolder())) m_skinChosen = CQVSkin(folder);
}

BOOL CQVSkinChooserDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_pList) {
    const int sel = m_pList->GetCurSel();
    if (m_btnApply.GetSafeHwnd()) {
      const BOOL enabled = m_btnApply.IsWindowEnabled();
      if (!enabled && sel != m_nAppliedIndex) {
        UpdateButton(m_btnApply);
        m_btnApply.EnableWindow(TRUE);
      } else if (enabled && sel == m_nAppliedIndex) {
        UpdateButton(m_btnApply);
        m_btnApply.EnableWindow(FALSE);
      }
    }

    if (sel >= 0 && sel < m_pList->GetItemCount()) {
      // The entry reads "<B>name</B><BR>description".
      CString text;
      m_pList->GetItem(sel)->GetPlainText(text);
      text.Replace("<B>", "");
      text.Replace("</B>", "");
      text.Replace("<BR", "");
      int end = text.Find('>');
      CString name = end < 0 ? text : text.Left(end);
      SelectSkinFolder(Join(m_strSkinsFolder, name));
    }

    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == static_cast<UINT>(NM_DBLCLK)) OnApply();
  }
  return CQVSkinDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CQVSkinChooserDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kApplyId && HIWORD(wParam) == BN_CLICKED) {
    OnApply();
    return TRUE;
  }
  return CQVSkinDialog::OnCommand(wParam, lParam);
}

void CQVSkinChooserDialog::OnApply() {
  if (m_skinChosen.GetFolder() == m_strAppliedFolder) return;
  CWnd* parent = GetParent();
  if (!parent) return;

  m_strAppliedFolder = m_skinChosen.GetFolder();
  m_btnOK.SetWindowText("Fermer");
  m_bNotApplied = 0;
  m_nAppliedIndex = m_pList ? m_pList->GetCurSel() : -1;

  // The main frame copies the chosen skin into its own and gives it back
  // to this dialog with SetSkin.
  parent->SendMessage(WM_COMMAND, WM_USER_CHANGESKIN, reinterpret_cast<LPARAM>(m_hWnd));

  // After an Apply only OK, now reading "Fermer", closes the dialog.
  UpdateButtons();
  m_btnApply.EnableWindow(FALSE);
  m_btnCancel.EnableWindow(FALSE);
}

void CQVSkinChooserDialog::OnCancel() {
  CString current = m_pSkin ? m_pSkin->GetFolder() : CString();
  if (m_strAppliedFolder != current && !m_strAppliedFolder.IsEmpty()) {
    // Back to the skin applied last.
    m_skinChosen = CQVSkin(m_strAppliedFolder.Left(m_strAppliedFolder.GetLength() - 1));
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_COMMAND, WM_USER_CHANGESKIN, reinterpret_cast<LPARAM>(m_hWnd));
  }
  CQVSkinDialog::OnCancel();
}

void CQVSkinChooserDialog::OnPaint() {
  // Background in colour 44, and the frame when it is due.
  CQVSkinDialog::OnPaint();
  if (!m_pSkin) return;

  // A sunken double edge around the list; the list window covers its own
  // rectangle, so both edges lie outside it.
  CClientDC dc(this);
  CRect edge = m_rcList;
  edge.InflateRect(1, 1);
  dc.Draw3dRect(&edge, m_pSkin->GetColor(SKIN_BORDER3_COLOR), m_pSkin->GetColor(SKIN_BORDER1_COLOR));
  edge.InflateRect(1, 1);
  dc.Draw3dRect(&edge, m_pSkin->GetColor(SKIN_BORDER4_COLOR), m_pSkin->GetColor(SKIN_BORDER2_COLOR));
}

void CQVSkinChooserDialog::OnDestroy() {
  DeleteList();
  CQVSkinDialog::OnDestroy();
}

void CQVSkinChooserDialog::UpdateButton(QVBitmapButton& button) {
  button.UpdateSkin(kSkinHot, "", "", "", "", kSkinDisabledText, kNormalText);
}

void CQVSkinChooserDialog::UpdateButtons() {
  UpdateButton(m_btnApply);
  UpdateButton(m_btnCancel);
  UpdateButton(m_btnOK);
}
