// The main frame's option, tool and help commands: the preferences and the
// display options, the companion programs, the favourites manager and the
// links dialog, the credits and school tables, and HTML Help.

#include <vector>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVPopupFrame.h"
#include "kernel/processapi.h"
#include "kernel/shellapi.h"
#include "mfc/CMenu.h"
#include "registry/COXRegistry.h"
#include "shell/dialogs/CQVFavoritesDialog.h"
#include "shell/dialogs/CQVLinkDialog.h"
#include "shell/dialogs/CQVNoticeDialog.h"
#include "shell/dialogs/CQVPreferencesDialog.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"
#include "shell/common/QVRegistry.h"
#include "skinwindows/CQVMessageBox.h"
#include "user/htmlhelp.h"

namespace {
constexpr UINT kCaptionString = 3030;
constexpr UINT kNoTranslationString = 62109;
constexpr char kHelpFile[] = "QVExplorerVorna2.chm";

// Help context ids of worlds 0 to 7.
constexpr DWORD kWorldContexts[] = {50, 100, 150, 200, 250, 400, 300, 350};
constexpr DWORD kQuizContext = 450;
constexpr DWORD kNoWorldContext = 1300;

// Writes a DWORD option; FALSE when the key cannot be opened for writing.
BOOL WriteOption(LPCSTR name, DWORD value) {
  // The value is written only if the key opened, and a failed SetDWORDValue also gives FALSE.
  // Callers rely on this to leave the menu and the views alone when nothing was stored.
  COXRegistry key;
  return key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE) && key.SetDWORDValue(name, value);
}

// A key that cannot be opened reads as 0, so the toggles in OnOptionsCommand treat the option as
// off and try to turn it on.
DWORD ReadOption(LPCSTR name) {
  COXRegistry key;
  DWORD value = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ)) key.GetDWORDValue(name, value);
  return value;
}

// An OK box in the skin with a resource text and the viewer's caption.
void ShowMessage(UINT text, CQVSkin* skin) {
  CString message, caption;
  message.LoadString(text);
  caption.LoadString(kCaptionString);
  const CString slot = CQVMessageBox::CaptionPath(caption);
  CString found;
  CQVMessageBox box(message, &found, slot, slot, slot, QV_MSGBOX_OK, 0, skin);
  box.DoModal();
}
}  // namespace

// TRUE means the id belongs to this group, even when its action failed or had nothing to do. FALSE
// is kept for ids not listed here, so the caller can tell that the command is still unhandled.
BOOL CQVMainFrame::OnOptionsCommand(UINT id) {
  switch (id) {
    case 1016:
    case 57670: OnHelp(); return TRUE;
    case 57666: OnHelpIndex(); return TRUE;
    case 32730: OnPreferences(); return TRUE;
    case 32731:
    case 32737: {
      const LPCSTR name = id == 32731 ? QV_VAL_INFO_BULLE : QV_VAL_MEDIA;
      // The registry holds the state of the toggle, not the menu: a stored 0 becomes 1 and any
      // other value becomes 0.
      const DWORD value = ReadOption(name) ? 0 : 1;
      // Leaving here after a failed write keeps the check mark in step with what the registry
      // still holds.
      if (!WriteOption(name, value)) return TRUE;
      CheckMenuCommand(id, value == 1);
      // Only the media option is applied to open views at once; 32731 is just stored and checked.
      if (id == 32737) {
        m_wndViewContainer.GetHabView()->ApplyDisplayOptions();
        if (m_pLightViewer && m_pLightViewer->GetSafeHwnd()) m_pLightViewer->ApplyDisplayOptions();
      }
      return TRUE;
    }
    case 32733:
      ::WinExec(g_strBinPath + "VornaUpdate.exe", SW_SHOW);
      return TRUE;
    case 32734:
    case 32735:
    case 32736:
      // The three ids must stay consecutive, because the stored value is the distance from the
      // first: 32734 stores 0, 32735 stores 1 and 32736 stores 2. The loop below then checks the
      // chosen item and unchecks the other two.
      if (!WriteOption(QV_VAL_FONT, id - 32734)) return TRUE;
      for (UINT item = 32734; item <= 32736; ++item) CheckMenuCommand(item, item == id);
      m_wndViewContainer.GetHabView()->ApplyDisplayOptions();
      if (m_pLightViewer && m_pLightViewer->GetSafeHwnd()) m_pLightViewer->ApplyDisplayOptions();
      if (m_pPopupFrame && m_pPopupFrame->GetSafeHwnd()) m_pPopupFrame->ApplyDisplayOptions();
      return TRUE;
    case 32740:
      // A running talkboard is brought forward instead of being started a second time.
      if (::FindProgramWindow(QV_PROGRAM_TALKBOARD)) {
        ::ActivateRunningInstance(QV_PROGRAM_TALKBOARD);
      } else {
        ::ShellExecuteA(GetSafeHwnd(), nullptr, g_strBinPath + "QVTalkboard.exe", "/collect", nullptr,
                        SW_SHOWNORMAL);
      }
      return TRUE;
    case 32741: OnTranslationDictionary(); return TRUE;
    case 32743:
    case 32744:
    case 32745:
    case 32746:
    case 32747: {
      // The command id is also the id of the string resource that holds the target to open.
      CString target;
      // An item without its text opens nothing rather than the current folder.
      if (target.LoadString(id) && !target.IsEmpty())
        ::ShellExecuteA(GetSafeHwnd(), "open", target, nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    case 32753: {
      CQVFavoritesDialog dialog(CQVFavoritesDialog::kTemplate, &m_skin, this, m_favorites.GetFolder());
      dialog.DoModal();
      return TRUE;
    }
    case 32761: {
      CQVLinkDialog dialog(CQVLinkDialog::kTemplate, &m_skin, this);
      dialog.DoModal();
      return TRUE;
    }
    case 32762: OnCredits(); return TRUE;
    case 32775: m_wndViewContainer.GetHabView()->OpenTableFile(g_strGuiPath + "GE\\mot.html"); return TRUE;
    case 32776: m_wndViewContainer.GetHabView()->OpenTableFile(g_strGuiPath + "GE\\auteurs.html"); return TRUE;
    default: return FALSE;
  }
}

// The item may sit in a nested popup, so the menu that really holds it is looked up first. An id
// found in no menu is ignored.
void CQVMainFrame::CheckMenuCommand(UINT id, BOOL checked) {
  CMenu* menu = CMenu::FromHandle(m_wndMenuBar.GetMenuHandle());
  if (CMenu* holder = FindMenuContaining(menu, id))
    holder->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CQVMainFrame::OnPreferences() {
  if (m_pPreferencesDialog) {
    if (m_pPreferencesDialog->GetSafeHwnd()) m_pPreferencesDialog->DestroyWindow();
    delete m_pPreferencesDialog;
  }
  m_pPreferencesDialog = new CQVPreferencesDialog(CQVPreferencesDialog::kTemplate, &m_skin, this);
  if (m_pPreferencesDialog->DoModal() == 1) {
    // The choices are stored as one block of bytes whose layout matters elsewhere:
    // QuitWithConfirmation reads the byte at index 4 of this same value.
    CByteArray bytes;
    m_pPreferencesDialog->GetPreferences(bytes);
    COXRegistry key;
    if (key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE))
      key.SetBinaryValue(QV_VAL_PREFERENCES, bytes.GetData(), static_cast<DWORD>(bytes.GetSize()));
  }
  if (m_pPreferencesDialog->GetSafeHwnd()) m_pPreferencesDialog->DestroyWindow();
  delete m_pPreferencesDialog;
  // Cleared so that the next call does not destroy and delete the same dialog again.
  m_pPreferencesDialog = nullptr;
}

void CQVMainFrame::OnTranslationDictionary() {
  COXRegistry key;
  if (!key.Open(HKEY_LOCAL_MACHINE, QV_KEY_TRANSLATION, KEY_READ)) {
    // Nothing to start: the program is not installed.
    ShowMessage(kNoTranslationString, &m_skin);
    return;
  }
  std::string folder;
  key.GetStringValue(QV_VAL_BIN_PATH, folder);
  CString program(folder.c_str());
  // The file name is appended directly, so a folder without a final backslash gets one. An empty
  // folder stays empty: the program is then started by its bare name and without a working folder.
  if (!program.IsEmpty() && program[program.GetLength() - 1] != '\\') program += '\\';
  // The program runs in its own folder.
  ::ShellExecuteA(GetSafeHwnd(), nullptr, program + "Parlova.exe", nullptr,
                  program.IsEmpty() ? nullptr : static_cast<LPCSTR>(program), SW_SHOWNORMAL);
}

void CQVMainFrame::OnCredits() {
  CQVHabLight* viewer = NewLightViewer(TRUE);
  const CString page = g_strGuiPath + "GE\\credit.html";
  // The viewer is shown only once the page has loaded. Otherwise it is removed and the page goes
  // to the program the system associates with it.
  if (viewer && viewer->OpenTableFile(page)) {
    viewer->ShowWindow(SW_SHOW);
    return;
  }
  DestroyLightViewer();
  ::ShellExecuteA(GetSafeHwnd(), "open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void CQVMainFrame::OnHelp() {
  const int world = GetCurrentWorld();
  DWORD context = kNoWorldContext;
  // The quiz takes precedence over the world. The table is not in ascending order, so it must be
  // indexed by world: world 5 gives 400 and world 6 gives 300. World -1, or one above 7, gets the
  // general context 1300.
  if (IsQuizShown())
    context = kQuizContext;
  else if (world >= 0 && world <= 7)
    context = kWorldContexts[world];
  ::HtmlHelpA(GetSafeHwnd(), g_strBinPath + kHelpFile, HH_HELP_CONTEXT, context);
}

// Opens the table of contents, not the keyword index.
void CQVMainFrame::OnHelpIndex() { ::HtmlHelpA(GetSafeHwnd(), g_strBinPath + kHelpFile, HH_DISPLAY_TOC, 0); }

void CQVMainFrame::QuitWithConfirmation() {
  std::vector<BYTE> preferences;
  COXRegistry key;
  // The question is asked only if the stored block has at least five bytes and the one at index 4
  // is not zero. A missing key, a missing value or a shorter block quits without asking.
  if (key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ) && key.GetBinaryValue(QV_VAL_PREFERENCES, preferences) &&
      preferences.size() > 4 && preferences[4]) {
    CQVNoticeDialog notice(CQVNoticeDialog::kTemplate, &m_skin, this);
    // Any result other than 1 cancels the quit.
    if (notice.DoModal() != 1) return;
  }
  Quit();
}
