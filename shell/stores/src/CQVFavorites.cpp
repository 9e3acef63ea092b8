/*
 * Keeps favourites as copies of the last history file, and lists, opens and links to them.
 * AddFavorite asks for a name, copies the file named by g_strLastHistoryFile, then points the
 * store at the copy so that the renderer's state is saved there. CreateDesktopShortcut uses the
 * same path, but its copy starts with "_", which keeps it out of the menu. FillMenu rebuilds
 * m_arNames and OpenFavoriteAt indexes it, so the menu has to be filled first.
 */
#include "shell/stores/CQVFavorites.h"

#include "base/codepage.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "com/shlobj.h"
#include "dialogs/menu.h"
#include "kernel/winbase.h"
#include "mfc/CMenu.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "shell/stores/CQVHistory.h"
#include "shell/dialogs/CQVNameDialog.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "shell/stores/QVStoreFiles.h"
#include "skinwindows/CQVMessageBox.h"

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
constexpr UINT kShortcutDescription = 62106;
constexpr char kProgramName[] = "QVExplorerVorna2.exe";
// The shortcut icons of the interface folder's GE\, worlds 0 to 7.
constexpr const char* kWorldIcons[] = {"raccourciEncyclo", "raccourciMedia",  "raccourciAtlas", "raccourciStat",
                                       "raccourciChrono",  "raccourciCita",   "raccourciReso",  "raccourciSites"};

CString RegistryText(HKEY root, LPCSTR key, LPCSTR value) {
  CString text;
  COXRegistry reg;
  if (reg.Open(root, key, KEY_READ)) reg.GetStringValue(value, text);
  return text;
}

// An empty folder stays empty, so a missing registry value does not become a path from the drive's
// root.
CString WithSeparator(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == '\\' || folder[folder.GetLength() - 1] == '/')
    return folder;
  return folder + "\\";
}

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

// Returns 1 with the new file's name, without folder, in strFile. Returns 0 when there is no
// history entry, the dialog is cancelled, the name is empty or the copy fails; strFile may be
// filled in by then, so its text alone does not mean success.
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
    // The mark makes ListEntryNames skip the file for the menu. It goes on before the cut, so it
    // uses one of the 50 characters.
    if (nCaption == kShortcutCaption) name = "_" + name;
    name = name.Left(kMaxNameLength);
    // From a history file "Paris.0.3.vnx" the last five characters are "3.vnx", so a favourite
    // named Rome becomes "Rome.3.vnx". The try digit is left behind.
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
    // FALSE lets the copy overwrite a temporary file left from earlier. An existing favourite
    // stays as it was if the copy fails, since only the rename touches it.
    if (!CopyFileA(g_strLastHistoryFile, temp, FALSE) || !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileA(temp);
      m_bAdded = 0;
      return 0;
    }
    // SaveRendererState writes to the store's current file, so the store has to point at the copy
    // first.
    SetFile(path);
    m_bAdded = 1;
    SaveRendererState();
    return 1;
  }
}

int CQVFavorites::CreateDesktopShortcut() {
  const HRESULT init = CoInitialize(nullptr);
  if (FAILED(init)) return 0;
  // Declared before the COM pointers below and so destroyed after them: both interfaces are
  // released before CoUninitialize runs, whichever return is taken.
  struct Uninit {
    ~Uninit() { CoUninitialize(); }
  } uninit;
  const CString program =
      WithSeparator(RegistryText(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, QV_VAL_BIN_PATH)) + kProgramName;
  const CString icons = WithSeparator(RegistryText(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, QV_VAL_GUI_PATH)) + "GE\\";
  const CString desktop = RegistryText(HKEY_CURRENT_USER, QV_KEY_SHELL_FOLDERS, QV_VAL_DESKTOP);
  // Without its desktop folder the link would go to the drive's root.
  if (desktop.IsEmpty() || GetFileAttributesA(desktop) == INVALID_FILE_ATTRIBUTES) return 0;

  CString file;
  AddFavorite(file, kShortcutCaption);
  if (!m_bAdded) return 0;
  qv::com::ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())))
    return 0;
  link->SetPath(program);
  link->SetArguments(" -f" + file);
  link->SetDescription(LoadText(kShortcutDescription));
  // The digit after the first "." is the world + 2.
  const int dot = file.Find('.');
  // In "_Rome.3.vnx" the dot is at 5 and the digit 3 gives world 1, hence raccourciMedia. A
  // missing digit or a result outside 0 to 7 takes the first icon.
  int k = dot >= 0 && dot + 1 < file.GetLength() ? file[dot + 1] - '0' - 2 : 0;
  if (k < 0 || k > 7) k = 0;
  if (FAILED(link->SetIconLocation(icons + kWorldIcons[k] + ".ico", 0))) return 0;

  // Leaves out the "_" and all from the first dot: "_Rome.3.vnx" gives "Rome". If "Rome.lnk" is
  // taken, "Rome2.lnk" is tried, then "Rome3.lnk".
  const CString base = WithSeparator(desktop) + file.Mid(1, (dot >= 0 ? dot : file.GetLength()) - 1);
  CString path = base + ".lnk";
  for (int n = 2; GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; ++n)
    path.Format("%s%d.lnk", static_cast<LPCSTR>(base), n);
  if (path.GetLength() >= MAX_PATH) return 0;
  qv::com::ComPtr<IPersistFile> persist;
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void()))) return 0;
  const std::u16string wide = qv::cp1252_to_utf16(static_cast<LPCSTR>(path));
  return SUCCEEDED(persist->Save(reinterpret_cast<LPCOLESTR>(wide.c_str()), TRUE)) ? 1 : 0;
}

// The list is emptied before the menu is checked, so without a menu OpenFavoriteAt refuses any
// index. Names and commands share one order: entry j has command kFirstCommand + j.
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
  // Cut after sorting, so the names kept are the first in order, not the first found.
  if (m_arNames.GetSize() > kMaxMenuItems) m_arNames.SetSize(kMaxMenuItems);

  for (INT_PTR j = 0; j < m_arNames.GetSize(); ++j) {
    const UINT command = kFirstCommand + static_cast<UINT>(j);
    pMenu->AppendMenu(MF_STRING, command, NameLabel(m_arNames[j]));
    // A favourite has its world number after the first dot: "Rome.3" gives 3. The number itself
    // travels as the bitmap handle.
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

// Takes a whole file name with its extension, as CreateDesktopShortcut puts it after "-f";
// OpenFavoriteAt adds the extension itself.
int CQVFavorites::OpenFavorite(const CString& strFile) {
  // The name comes from a command line: a file of the folder, nothing else.
  if (strFile.IsEmpty() || strFile.FindOneOf("\\/:") >= 0 || strFile.Find("..") == 0) return -1;
  return RestoreViewState(m_strFolder + strFile, TRUE);
}
