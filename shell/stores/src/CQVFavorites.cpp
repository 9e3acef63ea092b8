#include "shell/CQVFavorites.h"

#include "dialogs/menu.h"
#include "kernel/winbase.h"
#include "mfc/CMenu.h"
#include "shell/CQVHistory.h"
#include "shell/CQVNameDialog.h"
#include "shell/IQVViewStoreHost.h"
#include "shell/QVStoreFiles.h"
#include "skin/CQVMessageBox.h"

namespace {

constexpr char kSubFolder[] = "Favoris\\";
constexpr char kExtension[] = ".vnx";
// No history entry yet; an empty name; a favourite of that name exists.
constexpr UINT kNoEntryString = 62105;
constexpr UINT kEmptyNameString = 62104;
constexpr UINT kReplaceString = 62107;
constexpr UINT kCaptionString = 3030;
// The last history file's world digit and extension.
constexpr int kWorldSuffix = 5;
constexpr int kMaxNameLength = 50;

CString LoadText(UINT id) {
  CString text;
  if (id) text.LoadString(id);
  return text;
}

// The caption goes where the box looks for files, as the viewer's other
// prompts pass it; a caption no file name can match is never found there.
int Message(UINT id, UINT captionId, int kind, CQVSkin* skin) {
  const CString slot = captionId ? CQVMessageBox::CaptionPath(LoadText(captionId)) : CString();
  CString found;
  CQVMessageBox box(LoadText(id), &found, slot, slot, slot, kind, 0, skin);
  return static_cast<int>(box.DoModal());
}

}  // namespace

using namespace qv::stores;

CQVFavorites::CQVFavorites() = default;
CQVFavorites::~CQVFavorites() = default;

void CQVFavorites::Init(IQVViewStoreHost* pHost) {
  Attach(pHost);
  m_strFolder = StoreFolder(kSubFolder);
  MakeFolder(m_strFolder);
}

int CQVFavorites::AddToFavorites() {
  CString file;
  return AddFavorite(file, kAddCaption);
}

int CQVFavorites::AddFavorite(CString& strFile, UINT nCaption) {
  CQVSkin* skin = m_pHost ? m_pHost->GetSkin() : nullptr;
  if (g_strLastHistoryFile.IsEmpty() || !m_pHost) {
    Message(kNoEntryString, 0, QV_MSGBOX_OK, skin);
    return 0;
  }
  CString proposed = m_pHost->GetTitleBandTitle();
  MakePlainTitle(proposed);
  for (;;) {
    CQVNameDialog dialog(m_pHost->GetWindow());
    dialog.SetCaption(LoadText(nCaption));
    dialog.SetSkin(skin);
    dialog.SetName(proposed);
    if (dialog.DoModal() != IDOK) {
      m_bAdded = 0;
      return 0;
    }
    CString name = MakeFileName(dialog.GetName());
    if (name.IsEmpty()) {
      Message(kEmptyNameString, kCaptionString, QV_MSGBOX_OK, skin);
      m_bAdded = 0;
      return 0;
    }
    if (nCaption == kShortcutCaption) name = "_" + name;
    name = name.Left(kMaxNameLength);
    strFile = name + "." + g_strLastHistoryFile.Right(kWorldSuffix);
    const CString path = m_strFolder + strFile;
    // Another favourite of that name is replaced only when the reader says
    // so; else the name is asked again.
    if (FileExists(path) && Message(kReplaceString, 0, QV_MSGBOX_YESNO, skin) != IDOK) {
      proposed = dialog.GetName();
      continue;
    }
    // Copied whole under a temporary name, then renamed into place.
    const CString temp = path + "~";
    if (!CopyFileA(g_strLastHistoryFile, temp, FALSE) || !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileA(temp);
      m_bAdded = 0;
      return 0;
    }
    SetFile(path);
    m_bAdded = 1;
    SaveRendererState();
    return 1;
  }
}

void CQVFavorites::FillMenu(CMenu* pMenu) {
  m_arNames.RemoveAll();
  if (!pMenu || !pMenu->GetSafeHmenu()) return;
  while (static_cast<int>(pMenu->GetMenuItemCount()) > kFixedItems) pMenu->DeleteMenu(kFixedItems, MF_BYPOSITION);

  CStringArray found;
  ListEntryNames(m_strFolder, TRUE, found);
  for (INT_PTR i = 0; i < found.GetSize(); ++i) {
    // Sorted without regard to case, a new name after its equals.
    INT_PTR at = m_arNames.GetSize();
    for (INT_PTR j = 0; j < m_arNames.GetSize(); ++j)
      if (found[i].CompareNoCase(m_arNames[j]) < 0) {
        at = j;
        break;
      }
    m_arNames.InsertAt(at, found[i]);
  }
  if (m_arNames.GetSize() > kMaxMenuItems) m_arNames.SetSize(kMaxMenuItems);

  for (INT_PTR j = 0; j < m_arNames.GetSize(); ++j) {
    const UINT command = kFirstCommand + static_cast<UINT>(j);
    pMenu->AppendMenu(MF_STRING, command, NameLabel(m_arNames[j]));
    const int w = NameNumber(m_arNames[j], 1);
    if (w >= 0) {
      HBITMAP mark = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(w));
      ::SetMenuItemBitmaps(pMenu->GetSafeHmenu(), command, MF_BYCOMMAND, mark, mark);
    }
  }
}

int CQVFavorites::OpenFavoriteAt(int i) {
  if (i < 0 || i >= m_arNames.GetSize()) return -1;
  return RestoreViewState(m_strFolder + m_arNames[i] + kExtension, TRUE);
}

int CQVFavorites::OpenFavorite(const CString& strFile) {
  // The name comes from a command line: a file of the folder, nothing else.
  if (strFile.IsEmpty() || strFile.FindOneOf("\\/:") >= 0 || strFile.Find("..") == 0) return -1;
  return RestoreViewState(m_strFolder + strFile, TRUE);
}
